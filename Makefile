# Thin front over CMake. `make run` starts the calculator in this terminal;
# `make test` installs what is missing, builds and runs every test twice:
# in the normal build and under AddressSanitizer + UndefinedBehaviorSanitizer.
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan

.PHONY: all deps configure build run test test-normal test-asan long bench clean web

all: build

deps:
	@bash tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/torvanex

test: test-normal test-asan test-web

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_COMPILER=clang++ -DTORVANEX_SANITIZE=ON

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE long

# The web edition in headless Chromium, screen by screen against the same
# runs on the in-memory platform (build/web_reference). npm installs only the
# pinned driver (playwright-core); the browser is Debian's.
# `make bench-web` measures its figures (bench/web_figures.mjs).
.PHONY: test-web bench-web web-driver
web-driver:
	@! grep -q '"resolved": "http' tests/web/package-lock.json || \
	  { echo "tests/web/package-lock.json records a registry address"; exit 1; }
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund

test-web: web build web-driver
	cd tests/web && node --test --test-concurrency=1 run_web_tests.mjs

bench-web: web build web-driver
	node bench/web_figures.mjs

# The long sweeps (10 million operations per kind, the large corpora).
long: build
	cd $(BUILD) && ctest --output-on-failure -L long

bench: build
	$(BUILD)/benchmarks

# The browser edition: the static site in build-web/, built with Debian's
# emscripten (its tools need Debian's Node.js modules on NODE_PATH).
WEB := build-web
WEB_BUILD := build-emscripten
WEB_NODE_PATH := $(firstword $(wildcard /usr/share/nodejs /usr/lib/nodejs))

web: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target web_font
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DTORVANEX_WEB_SITE=$(abspath $(WEB)) \
	  -DTORVANEX_WEB_FONT_TOOL=$(abspath $(BUILD))/web_font
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN) $(WEB) $(WEB_BUILD)
