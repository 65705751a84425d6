# The way in. Each target installs the Debian packages that it lacks, then builds with CMake.

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 1800
FUZZ ?= run
FUZZ_CORPUS ?= build/fuzz/corpus$(if $(filter-out run,$(FUZZ)),-$(FUZZ))

BUILD_PACKAGES = g++ cmake ninja-build r-base-dev r-cran-cpp11 libfmt-dev
TEST_PACKAGES = $(BUILD_PACKAGES) libgtest-dev libgmock-dev
FUZZ_PACKAGES = clang libclang-rt-dev llvm cmake ninja-build libfmt-dev r-base-dev r-cran-cpp11
SOURCES = $(shell find $(wildcard src include tests bench) -name '*.cpp' -o -name '*.h' -o -name '*.c')

.PHONY: all example test sanitize fuzz-target fuzz fuzz-replay bench tidy format check-format clean

all:
	@tools/need-packages $(BUILD_PACKAGES)
	cmake --preset release -DLUMIVO_TESTS=OFF -DLUMIVO_LTO_JOBS=$(JOBS) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

example: all
	Rscript --vanilla examples/speciation.R

# The tests have a build folder of their own, without link-time optimisation, so that a change rebuilds
# them in seconds and build/ keeps the optimised library and console.
test:
	@tools/need-packages $(TEST_PACKAGES)
	cmake --preset tests $(CMAKE_FLAGS)
	cmake --build build/check -j $(JOBS)
	ctest --test-dir build/check -j $(JOBS) --output-on-failure

sanitize:
	@tools/need-packages $(TEST_PACKAGES)
	cmake --preset sanitize $(CMAKE_FLAGS)
	cmake --build build/sanitize -j $(JOBS)
	ctest --test-dir build/sanitize -j $(JOBS) --output-on-failure

fuzz-target:
	@tools/need-packages $(FUZZ_PACKAGES)
	cmake --preset fuzz $(CMAKE_FLAGS)
	cmake --build build/fuzz -j $(JOBS)

fuzz: fuzz-target
	tests/fuzz/run search $(FUZZ_SECONDS) $(JOBS) $(abspath $(FUZZ_CORPUS)) $(FUZZ)

fuzz-replay: fuzz-target
	tests/fuzz/run replay

bench:
	@tools/need-packages $(BUILD_PACKAGES) libbenchmark-dev
	cmake --preset release -DLUMIVO_BENCH=ON -DLUMIVO_LTO_JOBS=$(JOBS) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target lumivo_bench
	build/bench/lumivo_bench --benchmark_time_unit=ms $(BENCH_FLAGS)

tidy:
	@tools/need-packages $(BUILD_PACKAGES) clang-tidy
	cmake --preset release -B build/tidy -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF
	run-clang-tidy -quiet -j $(JOBS) -p build/tidy

format:
	@tools/need-packages clang-format
	@clang-format -i $(SOURCES)

check-format:
	@tools/need-packages clang-format
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
