# The everyday commands: `make run`, `make check` and `make test`. Each installs what is missing
# first.
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Most end-to-end cases spend their time waiting (on the three-second pause, on a window
# manager), not computing: the tests run in twice as many slots as there are cores. Those that
# time something run alone (RUN_SERIAL); the package checks, which compile, take two slots.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
CMAKE_FLAGS ?=
# Read by the recipes from the environment, so that quotes in it need no escaping there.
export CMAKE_FLAGS
# libFuzzer runs per target in `make fuzz`.
FUZZ_RUNS ?= 1000000

# Any sanitizer report ends the process that made it with an abort, and is also written to a
# file, so that a report from a program that a test started (and whose status it may not look
# at) still fails the run. Leaks: the program itself ends through _exit(0), where LeakSanitizer
# never runs; the test programs end normally, Qt tidies up after itself there, and so any leak
# reported is ours: no suppressions. The sanitizer runtime's watch on dynamic TLS
# (__tls_get_addr) is off: with Debian 12's glibc it can record a bogus block that crashes the
# leak check's own tracer at exit ("Tracer caught signal 11"), a failure with no fault of ours.
SANITIZER_LOGS = $(abspath $(ASAN_BUILD))/sanitizer-reports
SANITIZER_ENV = \
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0:log_path=$(SANITIZER_LOGS)/asan \
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$(SANITIZER_LOGS)/ubsan

.PHONY: all deps configure build run check test package screenshots bench fuzz clean FORCE

all: build

deps:
	@bash scripts/install-deps

# Ninja, which CMake takes from the environment for a new tree: a build with nothing to do takes
# a moment, where Make's would look at every target's generated files again.
export CMAKE_GENERATOR = Ninja

# Each tree keeps the generator and CMAKE_FLAGS of its last configure in a stamp, rewritten only
# when they differ, so that a change of either configures the tree again. Configure runs at NOTICE
# level: its warnings show, its status lines do not.
%/.cmake-flags: FORCE
	@mkdir -p $(@D)
	@if [ ! -f $@ ] || [ "$$(cat $@)" != "$$CMAKE_GENERATOR $$CMAKE_FLAGS" ]; then \
	  printf '%s\n' "$$CMAKE_GENERATOR $$CMAKE_FLAGS" >$@; fi

# A tree made with another generator is configured afresh.
forget-other-generator = if [ -f $(1)/CMakeCache.txt ] && \
  ! grep -qx 'CMAKE_GENERATOR:INTERNAL=$(CMAKE_GENERATOR)' $(1)/CMakeCache.txt; then \
  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi

# `make test` runs every test: the end-to-end ones are on in every tree configured here.
$(BUILD)/CMakeCache.txt: $(BUILD)/.cmake-flags
	@$(call forget-other-generator,$(BUILD))
	@cmake -S . -B $(BUILD) --log-level=NOTICE $(CMAKE_FLAGS) -DKOJIBAN_E2E_TESTS=ON
	@touch $@

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program alone: no test, tool or benchmark is built for it.
run:
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "kojiban needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; exit 1; fi
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target kojiban
	@$(BUILD)/kojiban

# The sanitizer tree is there to run the code: it compiles each folder's files together (a unity
# build), which takes a quarter less time; the first tree compiles each file alone.
$(ASAN_BUILD)/CMakeCache.txt: $(ASAN_BUILD)/.cmake-flags
	@$(call forget-other-generator,$(ASAN_BUILD))
	@cmake -S . -B $(ASAN_BUILD) --log-level=NOTICE $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug \
	  -DKOJIBAN_SANITIZE=ON -DKOJIBAN_E2E_TESTS=ON -DCMAKE_UNITY_BUILD=ON
	@touch $@

# The fast tests alone (CTest label `fast`): rules, services, windows offscreen, layers, layout.
check: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) -L fast

# Every test, in the normal build and again under AddressSanitizer and UBSan. The sanitizer tree
# leaves out the checks that run none of our code (label `nosan`): they cannot
# find a memory fault, and the first run has already made them.
# The sanitizer tree builds at the lowest priority while the first tree's tests run: most of them
# wait on the pause, a window manager or a bus, and leave the processors idle; a test that needs
# the processor gets it first. Its output is shown only when it fails.
test: build
	@$(MAKE) --no-print-directory $(ASAN_BUILD)/CMakeCache.txt
	@log=$(abspath $(ASAN_BUILD))/build.log; \
	  nice -n 19 cmake --build $(ASAN_BUILD) -j $(JOBS) >"$$log" 2>&1 & asan=$$!; \
	  (cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS)); \
	  status=$$?; \
	  if ! wait $$asan; then cat "$$log" >&2; echo "The sanitizer tree did not build." >&2; exit 1; fi; \
	  exit $$status
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) -LE nosan; \
	  status=$$?; \
	  if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then \
	    echo "Sanitizer reports:" >&2; cat $(SANITIZER_LOGS)/* >&2; status=1; fi; \
	  exit $$status

# Start-up, memory, the pause and a soak, against a bare Qt window; not part of `make test`.
bench: deps
	@$(call forget-other-generator,$(BENCH_BUILD))
	@cmake -S . -B $(BENCH_BUILD) --log-level=NOTICE $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  -DKOJIBAN_SANITIZE=OFF
	@cmake --build $(BENCH_BUILD) -j $(JOBS) --target kojiban kojiban_bench_baseline kojiban_bench_soak \
	  kojiban_layout
	@python3 bench/run-bench.py $(BENCH_BUILD)

# Each libFuzzer target for $(FUZZ_RUNS) runs, from the seed corpus in fuzz/corpus/.
fuzz: deps
	@$(call forget-other-generator,$(FUZZ_BUILD))
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKOJIBAN_SANITIZE=ON -DKOJIBAN_FUZZ=ON --log-level=NOTICE
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kojiban_fuzz_targets
	@bash fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_RUNS)

# Builds what the package holds and nothing more, then packs it: $(BUILD)/kojiban_*.deb.
package: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kojiban_package_files
	@bash packaging/make-package.sh $(BUILD) $(BUILD)

# Retakes the README's pictures in docs/ from the program as it is now.
screenshots: build
	@bash scripts/make-screenshots.sh $(BUILD)/kojiban docs

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
