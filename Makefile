# The two commands of the README, and the builds behind them.
#   make test   installs the dependencies, builds under the sanitizers and runs every test
#   make bench  builds optimised and runs the benchmarks
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DOV_WERROR=ON

.PHONY: test deps asan-test tsan-test bench clean

test: deps asan-test tsan-test

deps:
	scripts/install-deps

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B build/asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=address,undefined,float-cast-overflow
	cmake --build build/asan -j $(JOBS)
	ctest --test-dir build/asan --output-on-failure -j $(JOBS) --timeout 300

# The tests of threaded code again under ThreadSanitizer.
tsan-test: deps
	cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=thread
	cmake --build build/tsan -j $(JOBS) --target threaded_tests
	ctest --test-dir build/tsan --output-on-failure -j $(JOBS) --timeout 300 -L threads

bench: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target benchmarks
	for b in build/release/bench/bench_*; do "$$b"; done

clean:
	rm -rf build
