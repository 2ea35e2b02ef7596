# The two entry points: `make run` builds the release program and runs it,
# `make test` builds everything with warnings as errors and runs every test:
# the release suite, the address/undefined and thread sanitizer runs, the bounded
# fuzz runs and the Windows cross build checked under Wine.
JOBS := $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test
ASAN_DIR := build/asan
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
CTEST := ctest -j$(JOBS) --output-on-failure --timeout 600

.PHONY: run test build test-release test-asan test-tsan test-fuzz test-windows

build:
	@scripts/setup.sh
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF
	cmake --build $(RUN_DIR) -j$(JOBS) --target tarnwick

run: build
	@if [ -n "$$DISPLAY" ]; then $(RUN_DIR)/tarnwick; else xvfb-run -a $(RUN_DIR)/tarnwick; fi

test:
	@scripts/setup.sh test
	$(MAKE) --no-print-directory test-release test-asan test-tsan test-fuzz test-windows

test-release:
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WERROR=ON
	cmake --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && $(CTEST)

# The unit and start-up suites under the sanitizers; a report fails the run.
test-asan:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=address \
	  -DTARNWICK_WERROR=ON
	cmake --build $(ASAN_DIR) -j$(JOBS) --target tarnwick_unit_tests startup_tests
	cd $(ASAN_DIR) && ASAN_OPTIONS=abort_on_error=1 $(CTEST) -L 'unit|startup'

test-tsan:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=thread \
	  -DTARNWICK_WERROR=ON
	cmake --build $(TSAN_DIR) -j$(JOBS) --target tarnwick_unit_tests startup_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L 'unit|startup'

test-fuzz:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTARNWICK_FUZZ=ON -DTARNWICK_TESTS=OFF -DTARNWICK_WERROR=ON
	cmake --build $(FUZZ_DIR) -j$(JOBS)
	tests/fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

test-windows:
	tests/windows/run.sh build/windows build/windows-host
