# fanjian: make run builds and starts the window; make test builds and runs every test.
# Each build folder comes from a preset of CMakePresets.json and is configured
# anew at every make with the flags given (CMAKE_FLAGS), so that a flag from
# an earlier run never stays behind.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ASAN_BUILD ?= $(BUILD)-asan
FUZZ_BUILD ?= $(BUILD)-fuzz
WINDOWS_BUILD ?= $(BUILD)-windows
# make fuzz runs each fuzz target this long; make test runs each for FUZZ_SMOKE_SECONDS.
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20

# Any sanitizer report fails the run. Leaks are looked for everywhere; those
# inside Qt, fontconfig and the X libraries are suppressed.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0

.PHONY: all deps test-deps programs build test run bench bench-engine fuzz clean asan-test fuzz-build fuzz-smoke deb windows windows-test known-flaky

all: build

# What building and running need (make run, make deb); the tests' packages
# come with make test.
deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --test

# The programs and their data alone, without the tests (make run, make deb).
programs: deps
	cmake --preset release -B $(BUILD) -DFANJIAN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs and their tests.
build: test-deps
	cmake --preset release -B $(BUILD) -DFANJIAN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Release build and its tests, the same tests built with the sanitizers, a
# short run of every fuzz target, and the Windows build's tests under Wine.
test: build
	@$(MAKE) --no-print-directory known-flaky
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) --no-print-directory asan-test fuzz-smoke windows-test

# The Windows programs, cross-built with MinGW-w64 (no Qt, no ICU), and
# dist/fanjian-windows-x64.zip, which CPack's ZIP generator makes from their
# install rules: one folder fanjian-<version>-windows-x64/ with fanjian.exe,
# fanjian-convert.exe, a starter Big5_GB.txt, README.txt and the licences.
WINDOWS_ZIP = dist/fanjian-windows-x64.zip
windows:
	scripts/install-deps --windows
	cmake --preset windows -B $(WINDOWS_BUILD) -DFANJIAN_DRAG_SOURCE=$(CURDIR)/$(BUILD)/tests/qt/drag_source $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	rm -rf $(WINDOWS_BUILD)/dist && cd $(WINDOWS_BUILD) && cpack -G ZIP > /dev/null
	mkdir -p dist && cp $(WINDOWS_BUILD)/dist/fanjian-*-windows-x64.zip $(WINDOWS_ZIP)
	@echo "make windows: $(WINDOWS_ZIP)"

# Their tests under Wine, in a Wine prefix that the run makes and removes.
# The window's test drags files from the Linux build's drag source. Each
# test runs once: one that fails fails the run.
windows-test: build windows
	@$(MAKE) --no-print-directory known-flaky
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --timeout 600
	scripts/compare-code-pages $(BUILD) $(WINDOWS_BUILD)

# The tests known to fail now and then (tests/known-flaky.txt), for the log.
known-flaky:
	@echo "Known flaky tests (tests/known-flaky.txt):"
	@awk '!/^#/ && NF { print "  " $$0; n++ } END { if (!n) print "  none" }' tests/known-flaky.txt

asan-test: test-deps
	cmake --preset asan -B $(ASAN_BUILD) $(CMAKE_FLAGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

fuzz-build: test-deps
	cmake --preset fuzz -B $(FUZZ_BUILD)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-smoke: fuzz-build
	fuzz/run-fuzzers $(FUZZ_SMOKE_SECONDS) $(FUZZ_BUILD)

fuzz: fuzz-build
	fuzz/run-fuzzers $(FUZZ_SECONDS) $(FUZZ_BUILD)

# The first run makes a starter table next to the window, where Ctrl+T reads it.
run: programs
	@if [ ! -e $(BUILD)/src/qt/Big5_GB.txt ]; then \
	  echo "make run: no Big5_GB.txt next to fanjian; making a starter table with src/tools/fanjian-make-table"; \
	  src/tools/fanjian-make-table $(BUILD)/src/qt/Big5_GB.txt; \
	fi
	$(BUILD)/src/qt/fanjian

# The Debian package, from the release build: $(BUILD)/fanjian_<version>_amd64.deb.
deb: programs
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/fanjian_*.deb

# fanjian-convert side by side with cat (the floor), opencc and iconv, each
# figure against its aim; BENCH_QUICK=1 for a run of a minute or two.
bench:
	scripts/install-deps --bench
	cmake --preset bench -B $(BUILD)-bench
	cmake --build $(BUILD)-bench -j $(JOBS) --target fanjian-convert
	bench/side-by-side $(BUILD)-bench/src/tools/fanjian-convert

# The Google Benchmark programs of the engine and the window, the tables
# against OpenCC's conversions, and Ctrl+T in fanjian.exe under Wine.
bench-engine:
	scripts/install-deps --bench
	cmake --preset bench -B $(BUILD)-bench
	cmake --build $(BUILD)-bench -j $(JOBS)
	@if [ ! -e $(BUILD)-bench/bench/Big5_GB.txt ]; then src/tools/fanjian-make-table $(BUILD)-bench/bench/Big5_GB.txt; fi
	bench/make-large-table $(BUILD)-bench/bench/Big5_GB.txt $(BUILD)-bench/bench/Big5_GB-large.txt
	$(BUILD)-bench/bench/conversion_bench
	$(BUILD)-bench/bench/drop_bench
	$(BUILD)-bench/bench/window_bench
	bench/table-quality.sh $(BUILD)-bench/src/tools/fanjian-convert
	$(MAKE) --no-print-directory windows
	scripts/time-windows-ctrl-t $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-asan $(BUILD)-fuzz $(WINDOWS_BUILD) dist
