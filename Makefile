# The two entry points: `make run` builds the release program and runs it,
# `make test` builds everything with warnings as errors and runs every test.
JOBS := $(shell nproc)
RUN_DIR := build/release
TEST_DIR := build/test

.PHONY: run test setup build

setup:
	@scripts/setup.sh

build: setup
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF
	cmake --build $(RUN_DIR) -j$(JOBS) --target tarnwick

run: build
	@if [ -n "$$DISPLAY" ]; then $(RUN_DIR)/tarnwick; else xvfb-run -a $(RUN_DIR)/tarnwick; fi

test: setup
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_WERROR=ON
	cmake --build $(TEST_DIR) -j$(JOBS)
	cd $(TEST_DIR) && ctest -j$(JOBS) --output-on-failure --timeout 600
