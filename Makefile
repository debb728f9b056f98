# Front door of the project. `make run` and `make test` do everything on a fresh Debian machine.
BUILD     ?= build
HOST_DIR  := $(BUILD)/host
FW_DIR    := $(BUILD)/firmware
TGT_DIR   := $(BUILD)/targets
BENCH_DIR := $(BUILD)/bench
ASAN_DIR  := $(BUILD)/asan
COVERAGE_DIR := $(BUILD)/coverage
FUZZ_DIR  := $(BUILD)/fuzz
# Seconds each fuzz target runs, and how many run at once.
FUZZ_TIME ?= 600
FUZZ_JOBS ?= 5
# Runs of each emulator behind every figure `make bench` prints: it prints their median.
BENCH_PAIRS ?= 5
PREFIX    ?= /usr/local
JOBS      ?= $(shell nproc)
ARGS      ?=
TOOLCHAIN := $(CURDIR)/cmake/arm-none-eabi.cmake
# Build steps print nothing unless they fail; then their output, the compiler's errors, shows.
# The whole output of the last run of each step stays in a log beside its build tree.
LOGGED    := scripts/logged

.PHONY: all bootstrap firmware targets sim host test coverage sanitize fuzz bench soak run install clean format

all: firmware host

bootstrap:
	@scripts/bootstrap

$(FW_DIR)/build.ninja: | bootstrap
	@$(LOGGED) $(FW_DIR)/configure.log \
	  cmake -S firmware -B $(FW_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN)

$(TGT_DIR)/build.ninja: | bootstrap
	@$(LOGGED) $(TGT_DIR)/configure.log \
	  cmake -S tests/targets -B $(TGT_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN)

$(HOST_DIR)/build.ninja: | bootstrap
	@$(LOGGED) $(HOST_DIR)/configure.log \
	  cmake -S . -B $(HOST_DIR) -G Ninja -DFIRMWARE_BUILD_DIR=$(abspath $(FW_DIR)) \
	  -DTARGETS_BUILD_DIR=$(abspath $(TGT_DIR))

# The shipped image, with its size.
firmware: $(FW_DIR)/build.ninja
	@$(LOGGED) $(FW_DIR)/build.log cmake --build $(FW_DIR) -j $(JOBS)
	@arm-none-eabi-size $(FW_DIR)/Korlithtest.elf
	@scripts/merge_compile_commands compile_commands.json $(HOST_DIR) $(FW_DIR)

# The small cross-built programs the emulator's tests run.
targets: $(TGT_DIR)/build.ninja
	@$(LOGGED) $(TGT_DIR)/build.log cmake --build $(TGT_DIR) -j $(JOBS)

# Everything on the host: the emulator library, velmor-sim and the test programs.
host: $(HOST_DIR)/build.ninja
	@$(LOGGED) $(HOST_DIR)/build.log cmake --build $(HOST_DIR) -j $(JOBS)
	@scripts/merge_compile_commands compile_commands.json $(HOST_DIR) $(FW_DIR)

sim: $(HOST_DIR)/build.ninja
	@$(LOGGED) $(HOST_DIR)/build.log cmake --build $(HOST_DIR) -j $(JOBS) --target velmor-sim

test: firmware targets host
	@ctest --test-dir $(HOST_DIR) --output-on-failure -j $(JOBS)

# What the tests run of the shipped image, from the emulator's own count: the shipped
# scenarios and the command-line suite's runs, merged with lcov into build/coverage/index.html.
coverage: firmware targets host
	@scripts/coverage $(HOST_DIR) $(COVERAGE_DIR) $(JOBS)

# The same suites under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: firmware targets bootstrap
	@$(LOGGED) $(ASAN_DIR)/configure.log \
	  cmake -S . -B $(ASAN_DIR) -G Ninja -DVELMOR_SANITIZE=ON -DFIRMWARE_BUILD_DIR=$(abspath $(FW_DIR)) \
	  -DTARGETS_BUILD_DIR=$(abspath $(TGT_DIR))
	@$(LOGGED) $(ASAN_DIR)/build.log cmake --build $(ASAN_DIR) -j $(JOBS)
	@ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer over what the emulator reads:
# `make fuzz FUZZ_TIME=60` for a short round. Findings land in build/fuzz/findings.
fuzz: firmware targets
	@scripts/bootstrap fuzz
	@CC=clang-14 CXX=clang++-14 $(LOGGED) $(FUZZ_DIR)/configure.log \
	  cmake -S . -B $(FUZZ_DIR) -G Ninja -DVELMOR_FUZZ=ON \
	  -DFIRMWARE_BUILD_DIR=$(abspath $(FW_DIR)) -DTARGETS_BUILD_DIR=$(abspath $(TGT_DIR))
	@$(LOGGED) $(FUZZ_DIR)/build.log cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@scripts/run_fuzzers $(FUZZ_DIR) $(FUZZ_TIME) $(FUZZ_JOBS)

$(BENCH_DIR)/build.ninja: | bootstrap
	@$(LOGGED) $(BENCH_DIR)/configure.log \
	  cmake -S bench/programs -B $(BENCH_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN)

# The emulator's speed and memory, beside QEMU's Cortex-M3 on the same images: real library
# code and a compute loop.
bench: firmware targets host $(BENCH_DIR)/build.ninja
	@$(LOGGED) $(BENCH_DIR)/build.log cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(HOST_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done
	@bench/compare_with_qemu.py --pairs $(BENCH_PAIRS) $(HOST_DIR)/velmor-sim $(FW_DIR)/Korlithtest.elf $(BENCH_DIR)

# The reliability campaigns and the core's lockstep test against Unicorn in their long form,
# each suite in a process of its own (so that its peak memory is its own), printing their
# figures; `make test` runs their short form.
SOAK_TESTS := $(HOST_DIR)/tests/reliability_tests $(HOST_DIR)/tests/cpu_oracle_tests
soak: firmware targets host
	@for tests in $(SOAK_TESTS); do \
	  for suite in $$($$tests --gtest_list_tests | grep -E '^[A-Za-z0-9_/]+\.$$'); do \
	    VELMOR_SOAK=1 $$tests --gtest_filter="$$suite*" --gtest_brief=1 || exit 1; done; done

# Runs the shipped image on the emulated board: `make run ARGS="--lines 20"`.
run: firmware sim
	@$(HOST_DIR)/velmor-sim $(FW_DIR)/Korlithtest.elf $(ARGS)

install: sim
	@cmake --install $(HOST_DIR) --prefix $(PREFIX)

format:
	@git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) compile_commands.json
