# The two commands of the README, and the builds behind them.
#   make test   installs the dependencies, builds under the sanitizers and runs every test
#   make release-build  builds every target optimised, warnings as errors
#   make bench  builds optimised and runs the benchmarks
#   make run    builds the updater optimised and runs a silent update of the simulated KD25 with the sample image
#   make fuzz   builds the fuzzers with clang and runs each for a fixed seed and run count
#   make bootwell BOOTWELL_REDIST_32=... BOOTWELL_REDIST_64=... BOOTWELL_MSI32=... BOOTWELL_MSI64=...
#               builds the setup launcher optimised, carrying the files named (none when none is named)
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DOV_WERROR=ON

.PHONY: test deps asan-test tsan-test release-build bench run fuzz bootwell clean

# ctest in a build folder with further options, then the list of the cases it skipped, with ctest's exit status,
# or 1 when ctest skipped an entry that the list does not explain. Finding no tests is an error: a lost label
# would pass silently.
run_ctest = rm -rf $(1)/skipped-cases; status=0; \
	ctest --test-dir $(1) --output-on-failure --no-tests=error -j $(JOBS) --timeout 300 -O $(1)/ctest.log $(2) \
		|| status=$$?; \
	scripts/skipped-cases $(1)/skipped-cases $(1)/ctest.log || [ $$status -ne 0 ] || status=1; exit $$status

test: deps asan-test tsan-test

deps:
	scripts/install-deps

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	cmake -S . -B build/asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=address,undefined,float-cast-overflow
	cmake --build build/asan -j $(JOBS)
	$(call run_ctest,build/asan)

# The tests of threaded code again under ThreadSanitizer.
tsan-test: deps
	cmake -S . -B build/tsan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=thread
	cmake --build build/tsan -j $(JOBS) --target threaded_tests
	$(call run_ctest,build/tsan,-L threads)

# Every target optimised, warnings as errors: g++ 12 warns at -O3 where the sanitized builds' -O1 does not. It is no
# part of `make test`, where it would double the time on two cores. (The unoptimised builds compile what the sanitized
# build compiles its tests with, and link the same: no library names a symbol that only a program defines, which the
# tests hold.) `make bench`, `make run` and `make bootwell` build here.
release-build: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

bench: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target benchmarks
	for b in build/release/bench/bench_*; do "$$b"; done

# The simulated keyboard (1.0.0.5, normal mode) checks that what it receives is the sample image.
FLASHWELL_FOLDER = build/release/bin
run: deps
	cmake -S . -B build/release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target flashwell
	@status=0; silent=; test -n "$$DISPLAY" || silent=-SILENT; \
	FLASHWELL_MIDI=simulated FLASHWELL_SIM_KEYBOARD=normal:1.0.0.5,expect=$(CURDIR)/$(FLASHWELL_FOLDER)/KDSeries49.led \
		$(FLASHWELL_FOLDER)/flashwell $$silent || status=$$?; \
	case $$status in \
		1) echo "flashwell: exit code 1: the update ran to its end (or none was needed)" ;; \
		2) echo "flashwell: exit code 2: the firmware was not updated" ;; \
		*) echo "flashwell: exit code $$status" ;; \
	esac; \
	test $$status -eq 1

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

# The fuzzers of the skin and string-table documents and of the font files' name tables under clang's libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are not errors here: g++ is the gate). Seeds are
# the program's documents in every form it reads, and synthetic font files; what a run finds stays in build/fuzz,
# and an input that fails is written there as crash-* (keep it in fuzz/corpus/string-tables, fuzz/corpus/skins or
# fuzz/corpus/font-names).
FUZZ_RUNS ?= 10000
FUZZ_SEED ?= 1
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_ASM_COMPILER=clang \
		-DOV_FUZZ=ON -DOV_SANITIZE=fuzzer-no-link,address,undefined
	cmake --build build/fuzz -j $(JOBS) --target fuzz_documents fuzz_font_names font_name_seeds panel_documents
	rm -rf build/fuzz/corpus build/fuzz/seeds
	mkdir -p build/fuzz/corpus/documents build/fuzz/seeds/documents build/fuzz/corpus/font-names \
		build/fuzz/seeds/font-names
	build/fuzz/fuzz/font_name_seeds build/fuzz/seeds/font-names
	for f in StringTables FrameworkStrings; do \
		cp FirmwareUpdater/Panel/$$f.xml build/fuzz/seeds/documents/$$f.utf8.xml; \
		cp build/fuzz/FirmwareUpdater/Panel/$$f.xml build/fuzz/seeds/documents/$$f.utf16.xml; \
	done
	cp FirmwareUpdater/Panel/Skins.xml build/fuzz/seeds/documents/Skins.xml
	build/fuzz/fuzz/fuzz_documents -seed=$(FUZZ_SEED) -runs=$(FUZZ_RUNS) -dict=fuzz/documents.dict \
		-close_fd_mask=2 -artifact_prefix=build/fuzz/ \
		build/fuzz/corpus/documents build/fuzz/seeds/documents fuzz/corpus/string-tables fuzz/corpus/skins
	build/fuzz/fuzz/fuzz_font_names -seed=$(FUZZ_SEED) -runs=$(FUZZ_RUNS) -close_fd_mask=2 \
		-artifact_prefix=build/fuzz/ build/fuzz/corpus/font-names build/fuzz/seeds/font-names fuzz/corpus/font-names

clean:
	rm -rf build
