# The two commands of the README, and the builds behind them.
#   make test   installs the dependencies, builds under the sanitizers and runs every test
#   make bench  builds optimised and runs the benchmarks
#   make bootwell BOOTWELL_REDIST_32=... BOOTWELL_REDIST_64=... BOOTWELL_MSI32=... BOOTWELL_MSI64=...
#               builds the setup launcher optimised, carrying the files named (none when none is named)
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DOV_WERROR=ON

.PHONY: test deps asan-test tsan-test bench bootwell clean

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

# A packager's file as an absolute path, or nothing.
packaged = $(if $(1),$(abspath $(1)))

# Every option is passed, empty when not named, so that a file named in an earlier run is not carried silently.
bootwell: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release \
		-DBOOTWELL_REDIST_32:FILEPATH="$(call packaged,$(BOOTWELL_REDIST_32))" \
		-DBOOTWELL_REDIST_64:FILEPATH="$(call packaged,$(BOOTWELL_REDIST_64))" \
		-DBOOTWELL_MSI32:FILEPATH="$(call packaged,$(BOOTWELL_MSI32))" \
		-DBOOTWELL_MSI64:FILEPATH="$(call packaged,$(BOOTWELL_MSI64))"
	cmake --build build/release -j $(JOBS) --target bootwell
	@echo "bootwell: build/release/Launcher/bootwell"

clean:
	rm -rf build
