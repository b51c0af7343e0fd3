# Entry points: `make demo` and `make test` do all set-up on a fresh Debian machine.
#   setup  install the missing Debian packages (as root; one apt-get update first)
#   demo   Release build of what the examples run, then run them and list the files they wrote
#   test   Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, then every test
#   bench  Release build with the benchmarks, then run them
#   fuzz   install clang-14 when missing, build the libFuzzer targets, run each FUZZ_SECONDS
#   format format every C++ source of the tree with clang-format (.clang-format)
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 600

.PHONY: all setup build demo test bench fuzz format clean

all: build

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# What examples/run-demo.sh runs, and nothing more (no test programs).
DEMO_TARGETS := xmf_demo quillhost calvex querrin kuvsql brisca vexlist plainda render

demo: setup
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target $(DEMO_TARGETS)
	examples/run-demo.sh $(RELEASE_DIR)

test: setup
	cmake -S . -B $(DEBUG_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=ON
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*; do echo "== $$b"; "$$b" || exit 1; done

fuzz: setup
	@tools/setup.sh tools/fuzz-packages.txt
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUILL_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@for f in $(FUZZ_DIR)/fuzz/*; do echo "== $$f"; mkdir -p $(FUZZ_DIR)/corpus-$$(basename $$f); \
		"$$f" -max_total_time=$(FUZZ_SECONDS) $(FUZZ_DIR)/corpus-$$(basename $$f) || exit 1; done

format: setup
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf build
