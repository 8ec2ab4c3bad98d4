# Thin wrappers around CMake and CTest.
#   make demo    set up, build, install the plug-ins for this user, render the demo
#   make check   every test: make test, then test-asan and test-tsan (what CI runs)
#   make test    set up, build everything, run every test once, unsanitized
#   make bench   build and run the benchmarks
#   make package a Debian package of the install, checked by lintian
#   make fuzz    build the state and preset fuzzers with clang and run each (FUZZ_SECONDS, default 300)
#   make test-asan  the tests again under AddressSanitizer and UBSan
#   make test-tsan  the tests again under ThreadSanitizer

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ARTEFACTS = $(BUILD_DIR)/source/plugin/Vuvezed_artefacts/Release
RENDERER = $(BUILD_DIR)/source/render/vuvezed-render
BIN_DIR = $(HOME)/.local/bin

.PHONY: all setup configure build check test test-asan test-tsan install demo package bench fuzz clean

all: build

setup:
	scripts/setup-debian

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

check: test test-asan test-tsan

test: setup
	$(MAKE) build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# The engine, plug-in, preset and editor tests under AddressSanitizer with
# UndefinedBehaviorSanitizer; any report fails the run.
SANITIZED_TESTS = engine_tests plugin_tests presets_tests editor_tests
test-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUVEZED_SANITIZE=address
	cmake --build build-asan -j$(JOBS) --target $(SANITIZED_TESTS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest -R '^(engine|plugin|presets|editor)\.' --output-on-failure -j$(JOBS)

# The same tests under ThreadSanitizer, the three-thread stress test among them.
test-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUVEZED_SANITIZE=thread
	cmake --build build-tsan -j$(JOBS) --target $(SANITIZED_TESTS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest -R '^(engine|plugin|presets|editor)\.' --output-on-failure -j$(JOBS)

install: build
	mkdir -p "$(HOME)/.vst3" "$(HOME)/.lv2" "$(BIN_DIR)"
	rm -rf "$(HOME)/.vst3/TAMSEL Vuvezed.vst3" "$(HOME)/.lv2/TAMSEL Vuvezed.lv2"
	cp -R "$(ARTEFACTS)/VST3/TAMSEL Vuvezed.vst3" "$(HOME)/.vst3/"
	cp -R "$(ARTEFACTS)/LV2/TAMSEL Vuvezed.lv2" "$(HOME)/.lv2/"
	install -m 755 "$(ARTEFACTS)/Standalone/TAMSEL Vuvezed" "$(BIN_DIR)/tamsel-vuvezed"
	install -m 755 "$(RENDERER)" "$(BIN_DIR)/vuvezed-render"
	@echo "installed: ~/.vst3/TAMSEL Vuvezed.vst3, ~/.lv2/TAMSEL Vuvezed.lv2, $(BIN_DIR)/tamsel-vuvezed, $(BIN_DIR)/vuvezed-render"

demo: setup
	$(MAKE) install
	scripts/render-demo "$(BIN_DIR)/vuvezed-render" "$(BUILD_DIR)/source/render/vuvezed-demo-mix" "$(BUILD_DIR)/demo"

# $(BUILD_DIR)/package/tamsel-vuvezed_VERSION_ARCH.deb, with what
# `cmake --install --prefix /usr` lays out; an error from lintian fails it.
package: setup
	$(MAKE) build
	rm -f $(BUILD_DIR)/package/*.deb
	cd $(BUILD_DIR) && cpack
	lintian --fail-on error $(BUILD_DIR)/package/*.deb
	@ls $(BUILD_DIR)/package/*.deb

# Medians of repeated runs; the machine should be otherwise idle. The
# repetitions of all the cases run interleaved in random order, so a slow spell
# of a shared machine falls a little on many cases instead of wholly on one
# (which would also skew the ratios between cases).
bench: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target vuvezed_bench
	$(BUILD_DIR)/bench/vuvezed_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
		--benchmark_enable_random_interleaving=true

# libFuzzer on setStateInformation and on the user preset reader, each for
# FUZZ_SECONDS whatever the other finds (FUZZ_JOBS processes each); every
# finding is listed at the end and makes the target fail. New inputs collect
# in build-fuzz/state-corpus and build-fuzz/preset-corpus, findings in
# build-fuzz/findings; fuzz/corpus and fuzz/preset-corpus hold the committed seeds.
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 1
fuzz:
	scripts/setup-debian clang
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUVEZED_FUZZ=ON -DVUVEZED_TESTS=OFF
	cmake --build build-fuzz -j$(JOBS) --target state_fuzzer preset_fuzzer
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzzers

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-fuzz
