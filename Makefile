# Nivra: `make run` starts the app, `make test` runs every test.
# Both install what is missing first and are quick when nothing is.

MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
# The native tests again under sanitizers, each build in a folder of its own.
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
BUILD_TYPE ?= Release
JOBS ?= 2
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
ifneq ($(CI),)
CMAKE_FLAGS += -DNIVRA_WERROR=ON
endif

.PHONY: all setup page configure native build run check test soak bench lint format clean package sanitizers fuzz

all: build

setup:
	@scripts/setup.sh

page: setup
	@scripts/build-page.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

native: page configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build: native

run: build
	@scripts/run.sh $(BUILD_DIR)/src/main/nivra

# The Debian package, with a screenshot of the real window for its metainfo.
package: build
	@cmake --build $(BUILD_DIR) --target nivra_screenshots
	@cd $(BUILD_DIR) && cpack >/dev/null && ls -1 $(CURDIR)/$(BUILD_DIR)/*.deb

# Only tests are built there, never the program or the package: all of them
# under AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzz targets,
# which replay their corpora), and the ones whose code runs on several threads
# (bridge, event channel, worker pool, store thread) under ThreadSanitizer.
sanitizers: page
	@cmake -S . -B $(ASAN_DIR) -DNIVRA_SANITIZE=address,undefined >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cmake -S . -B $(TSAN_DIR) -DNIVRA_SANITIZE=thread >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target host_tests app_tests workers_tests \
		nivra_store_crash_tests

# ESLint with the folder rules, tsc and clang-format; part of `make test`.
check: setup
	@scripts/check.sh

# The checks, the builds and every test, each phase timed (scripts/make-test.sh).
test: setup
	@BUILD_DIR=$(BUILD_DIR) ASAN_DIR=$(ASAN_DIR) TSAN_DIR=$(TSAN_DIR) scripts/make-test.sh

# Long runs that `make test` keeps short: 100 kills of an autosaving window.
soak: build
	@NIVRA_KILL_ROUNDS=100 NIVRA_BINARY=$(abspath $(BUILD_DIR))/src/main/nivra scripts/in-session.sh \
	  bash -c 'cd ui && npx vitest run --config vitest.e2e.config.ts e2e/webkit/killedAutosave.e2e.test.ts'

# Each fuzz target for FUZZ_SECONDS (default 600), one after another.
fuzz: setup
	@scripts/fuzz.sh run

bench: build
	@scripts/bench.sh $(BUILD_DIR)

# The checks of `make test`, and clang-tidy (it reads the compile commands of
# a configured build) with its findings as errors.
lint: configure
	@scripts/lint.sh $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) build-fuzz ui/dist
