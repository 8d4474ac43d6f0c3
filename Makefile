# Two entry points for a fresh Debian 12 machine:
#   make run   installs what is missing, builds the game and starts it
#   make test  installs what is missing, builds everything and runs every test
# Both build on JOBS parallel jobs (all cores unless given: make run JOBS=2).
# and the fuzzers (clang, libFuzzer, ASan, UBSan):
#   make fuzz  builds the fuzzer FUZZ_TARGET names in FUZZ_DIR and runs it
#              for FUZZ_SECONDS on FUZZ_JOBS workers: packet (the default,
#              the LAN layer's packet decoder) or settings (the settings
#              file's text, read and saved as the game does); a list
#              (FUZZ_TARGET="packet settings") runs each in turn; FUZZ_ARGS
#              adds libFuzzer options (FUZZ_ARGS="-fork=4 -ignore_crashes=1"
#              goes on past a crash, each kept in FUZZ_DIR)
# and the pictures of the README:
#   make pictures      renders the title, a battle, the result screen and a
#                      Japanese battle with the game's own screens into
#                      docs/pictures
# and the second run of the tests that CI makes:
#   make test-asan     every test under AddressSanitizer and UBSan, built
#                      by clang in a folder of its own
# and one that CI does not make (see the README for its time):
#   make test-tsan     every test under ThreadSanitizer, in a folder of its own
# Each test program runs whole with its tests shuffled (tools/run-test-program);
# the run ends with the counts and the ten slowest tests (tools/test-report).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DMAREVANE_WERROR=ON -DMAREVANE_DEBUG_LINES=ON -DMAREVANE_BENCH=ON
endif

.PHONY: all deps configure build test test-asan test-tsan run clean fuzz pictures

all: build

deps:
	@tools/install-deps

# Qt's moc keeps no watch on its list of headers: when a configure changed a
# target's list, its last moc run is dropped so new QObject headers get moc'ed.
configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null
	@for info in $$(find $(BUILD_DIR) -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json'); do \
		dir=$$(dirname "$$info"); stamp="$$(dirname "$$(dirname "$$dir")")/$$(basename "$$dir" .dir)/timestamp"; \
		if [ -f "$$stamp" ] && [ "$$info" -nt "$$stamp" ]; then rm -f "$$stamp"; fi; \
	done

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Tests labelled "xvfb" get an X server each, with OpenGL; the rest run
# offscreen. Longest first (the times ctest kept from the last run), so the
# slow programs do not start last on a machine with few cores.
test: build
	@rm -rf $(BUILD_DIR)/test-results
	@cd $(BUILD_DIR) && status=0; \
		QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
			--output-junit test-results/ctest.xml || status=$$?; \
		$(CURDIR)/tools/test-report test-results || status=1; \
		exit $$status

# The README's pictures: a test of the battle flow drives the screens as a
# player does and writes what they show.
pictures: build
	@MAREVANE_PICTURE_DIR=$(CURDIR)/docs/pictures QT_QPA_PLATFORM=offscreen \
		$(BUILD_DIR)/tests/screens/battleflow/marevane_battleflow_tests \
		--gtest_filter='Language/ReadmePicturesTest.*'

# The options are set for the build too: it runs the test programs to list
# their tests. Clang builds it: with the sanitizers' instrumentation GCC took
# twice as long to compile, the larger half of CI's time on two cores.
ASAN_CXX ?= clang++-14
test-asan:
	@tools/install-deps --asan
	@options=$$(CXX=$(ASAN_CXX) tools/sanitizer-options) && export ASAN_OPTIONS="$$options" \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		LSAN_OPTIONS="suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0" && \
	echo "sanitizer options: $$ASAN_OPTIONS" && \
	$(MAKE) --no-print-directory test BUILD_DIR=$(ASAN_DIR) \
		CMAKE_FLAGS="$(CMAKE_FLAGS) -DMAREVANE_ASAN=ON -DCMAKE_CXX_COMPILER=$(ASAN_CXX)"

# The suppressions name only libraries we do not build (tools/tsan.supp); the
# options are set for the build too, whose picture generator draws with Qt's
# pooled threads. A report fails the program that made it (exit code 66).
test-tsan: deps
	@export TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp:second_deadlock_stack=1" && \
	echo "sanitizer options: $$TSAN_OPTIONS" && \
	$(MAKE) --no-print-directory test BUILD_DIR=$(TSAN_DIR) CMAKE_FLAGS="$(CMAKE_FLAGS) -DMAREVANE_TSAN=ON"

# Only the game, the terminal battle and the files they read at run time
# (target "game"); the test programs wait for `make build` or `make test`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target game
	@tools/run-game $(BUILD_DIR)

FUZZ_DIR ?= build-fuzz
FUZZ_TARGET ?= packet
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
FUZZ_ARGS ?=
FUZZ_FLAGS = -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer
# Each target's committed seeds, the folder of FUZZ_DIR its new inputs land
# in, and its options. The settings fuzzer looks for leaks where
# LeakSanitizer works on the machine (tools/sanitizer-options tells), takes
# inputs up to the largest file a load reads, and counts a text that takes
# a minute as a finding: the game reads it before its window shows.
FUZZ_SEEDS_packet = tests/fuzz/corpus
FUZZ_CORPUS_packet = corpus
FUZZ_OPTIONS_packet = -detect_leaks=0
FUZZ_SEEDS_settings = tests/fuzz/settings-corpus
FUZZ_CORPUS_settings = settings-corpus
FUZZ_OPTIONS_settings = -detect_leaks=$$leaks -dict=$(CURDIR)/tests/fuzz/settings.dict -max_len=65536 -timeout=60
fuzz_run = mkdir -p $(FUZZ_DIR)/$(FUZZ_CORPUS_$(1)) && cd $(FUZZ_DIR) && \
	ASAN_OPTIONS=quarantine_size_mb=32:max_malloc_fill_size=0 ./tests/fuzz/marevane-fuzz-$(1) \
	-max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_OPTIONS_$(1)) $(FUZZ_ARGS) \
	$(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS)) \
	$(FUZZ_CORPUS_$(1)) $(CURDIR)/$(FUZZ_SEEDS_$(1))

# New inputs land in FUZZ_DIR; the committed seeds are only read.
fuzz:
	@for target in $(FUZZ_TARGET); do case "$$target" in packet | settings) ;; \
		*) echo "make fuzz: FUZZ_TARGET takes packet and settings, not $$target" >&2; exit 2 ;; esac; done
	@tools/install-deps --fuzz
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DMAREVANE_FUZZ=ON -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) $(foreach t,$(FUZZ_TARGET),--target marevane-fuzz-$(t))
	@leaks=$$(CXX=clang++-14 tools/sanitizer-options | sed -n 's/^detect_leaks=\([01]\).*/\1/p') && \
		$(foreach t,$(FUZZ_TARGET),($(call fuzz_run,$(t))) &&) true

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
