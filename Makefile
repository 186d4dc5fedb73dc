# The two set-up commands of the README:
#   make run   installs what is missing, builds and starts Kelvor in a window
#   make test  installs what is missing, builds with AddressSanitizer + UBSan, runs every test
# Extra program options: make run ARGS="--size 1920x1080"

BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run build test bench deps clean

deps:
	@./scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@ninja -C $(BUILD_DIR) kelvor kelvor-server

run: build
	./$(BUILD_DIR)/src/app/kelvor $(ARGS)

test: deps
	@cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF >/dev/null
	@ninja -C $(TEST_BUILD_DIR)
	cd $(TEST_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@ninja -C build-bench

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) build-bench
