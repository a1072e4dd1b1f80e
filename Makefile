# Thin driver around CMake. `make play` and `make test` set everything up first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MAKEFLAGS += --no-print-directory

FUZZ_DIR ?= build-fuzz
SOAK_DIR ?= build-soak
TSAN_DIR ?= build-tsan
SOAK_SECONDS ?= 600
SOAK_SEED ?= 1
SOAK_MAX_GROWTH_MB ?= 64
FUZZ_SECONDS ?= 60

.PHONY: play test bench build configure deps package clean fuzz soak tsan stages stage-report

deps:
	@scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || echo "Configuring the build in $(BUILD_DIR)/ (first time only; log in $(BUILD_DIR).configure.log)"
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game and its resource store (with the two content tools that make it).
play: configure
	@test -x $(BUILD_DIR)/sunnyside || echo "First build: compiling the game and making its resource store with $(JOBS) jobs (a few minutes; later builds redo only what changed)"
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target sunnyside
	@$(BUILD_DIR)/sunnyside $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every benchmark, the whole-process timings, then the goals table beside them.
bench: build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target sunnyside_bench
	@$(BUILD_DIR)/sunnyside_bench --benchmark_out=$(BUILD_DIR)/bench.json --benchmark_out_format=json $(BENCH_ARGS)
	@bench/whole_process.py --build $(BUILD_DIR) --json $(BUILD_DIR)/bench-process.json
	@bench/goals.py --bench-json $(BUILD_DIR)/bench.json --process-json $(BUILD_DIR)/bench-process.json

# Every stage solved again and measured, in one pass over the stages side by
# side: a kept script that still wins fairly stays, any other stage is searched
# (tests/data/stages/Stage<N>.input), then each is measured into
# docs/stages.json. STAGES=A-B for a few; SOLVE_FLAGS for solve_stage's own
# flags (--fresh, --fair R, --budget N). Lists the stages that are unsolved,
# unfair, won by the drop alone or lost under a variant, and fails then.
STAGES ?= 1-205
SOLVE_FLAGS ?=
stages: build
	@nice $(BUILD_DIR)/solve_stage --stages $(STAGES) --jobs $(JOBS) --and-measure $(SOLVE_FLAGS)

# docs/stages.md from docs/stages.json: the contact sheet and the difficulty plot.
stage-report: build
	@scripts/install-deps.sh --report
	@tools/stage_report.py --build $(BUILD_DIR)

# The Debian package, from the game, its store, menu entry, icons and man page.
package: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target sunnyside sunnyside_desktop_files
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/sunnyside_*.deb

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (niced, three at
# a time; FUZZ_RUNS=N stops a target after N executions if that comes first) on a corpus
# seeded from the shipped files; see scripts/fuzz.sh.
fuzz:
	@scripts/install-deps.sh --fuzz
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNNYSIDE_FUZZ=ON > $(FUZZ_DIR).configure.log 2>&1 || { cat $(FUZZ_DIR).configure.log; exit 1; }
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target sunnyside_fuzz
	@FUZZ_RUNS=$(FUZZ_RUNS) scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Runs the address and undefined-behaviour sanitizer build on random input for
# SOAK_SECONDS of game time; see scripts/soak.sh.
soak: deps
	@cmake -S . -B $(SOAK_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNNYSIDE_SANITIZE=ON > $(SOAK_DIR).configure.log 2>&1 || { cat $(SOAK_DIR).configure.log; exit 1; }
	@cmake --build $(SOAK_DIR) -j $(JOBS) --target sunnyside sunnyside_assets
	@scripts/soak.sh $(SOAK_DIR) $(SOAK_SECONDS) $(SOAK_SEED) $(SOAK_MAX_GROWTH_MB)

# Builds the thread-sanitizer build and runs the drawing threads under it (the drawing
# tests on 2 to 4 threads, screenshots, windowed runs); see scripts/tsan.sh.
tsan: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUNNYSIDE_TSAN=ON > $(TSAN_DIR).configure.log 2>&1 || { cat $(TSAN_DIR).configure.log; exit 1; }
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target sunnyside sunnyside_assets sunnyside_tests
	@scripts/tsan.sh $(TSAN_DIR)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR).configure.log $(FUZZ_DIR) $(FUZZ_DIR).configure.log $(SOAK_DIR) $(SOAK_DIR).configure.log \
	  $(TSAN_DIR) $(TSAN_DIR).configure.log
