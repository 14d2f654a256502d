# Thin front over CMake. `make run` builds the program alone and starts it in
# this terminal; `make test` installs what is missing, builds everything and runs
# every test twice: in the normal build and under AddressSanitizer +
# UndefinedBehaviorSanitizer, then builds and tests the cross builds for other
# CPUs (`make cross`), then the browser edition (`make test-web`).
# The job count: nproc where it exists (GNU), else POSIX getconf, else the BSDs' sysctl.
JOBS ?= $(shell nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || \
                sysctl -n hw.ncpu 2>/dev/null || echo 2)
BUILD := build
ASAN := build-asan
PREFIX ?= /usr/local
DESTDIR ?=
# The packages each target needs, installed when missing on Debian and Ubuntu
# (tools/install-deps.sh); elsewhere it says what to install, and DEPS=no skips it.
DEPS ?= yes
INSTALL_DEPS := $(if $(filter no,$(DEPS)),: skipped:,bash tools/install-deps.sh)
# What the test builds add to the program; tools/install-deps.sh brings their packages.
TEST_OPTIONS := -DTORVANEX_TESTS=ON -DTORVANEX_BENCH=ON
SANITIZE_OPTIONS := -DTORVANEX_TESTS=ON -DTORVANEX_FUZZ=ON

.PHONY: all help deps deps-test program build run test test-normal test-asan long bench \
        compare install uninstall package clean cross fuzz web

all: program

# `make help` prints the lines that start with "## ": each target's own line
# sits above its rule.
## Targets (GNU make; `gmake` on the BSDs), JOBS=N for the job count, DEPS=no to install nothing:
help:
	@sed -n 's/^## //p' $(MAKEFILE_LIST)

## make deps          install the packages the program needs (tools/install-deps.sh)

deps:
	@$(INSTALL_DEPS) build

## make deps-test     the packages of every test stage
deps-test:
	@$(INSTALL_DEPS) build test bench cross web browser windows

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program and its manual page, nothing else (whatever the build folder was
# configured with).
## make program       the program and its manual page (the default)
program: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target torvanex documents

## make run           build the program and start it in this terminal
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target torvanex
	@$(BUILD)/torvanex

# Everything: the program, the tools, the tests and the benchmarks.
## make build         the program, the tools, the tests and the benchmarks in build/
build: deps-test $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) $(TEST_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

# Each stage of `make test` in turn, its output in build/test-logs/STAGE.log;
# a failing stage shows its failing tests, and the last line is the verdict
# with each stage's time. A new stage is one more word here.
TEST_STAGES := build test-normal test-asan cross test-web test-windows
## make test          every stage below in turn, then one line: passed or not, each stage's time
test:
	@MAKE='$(MAKE)' bash tools/test-stages.sh $(BUILD)/test-logs $(TEST_STAGES)

## make test-normal   the normal build's tests (ctest -LE long in build/)
test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_COMPILER=clang++ -DTORVANEX_SANITIZE=ON $(SANITIZE_OPTIONS)

## make test-asan     the sanitizer build (build-asan/, clang) and its tests, the fuzzers briefly
test-asan: deps-test $(ASAN)/build.ninja
	cmake -S . -B $(ASAN) $(SANITIZE_OPTIONS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE long

# Cross builds for other CPUs in build-ARCH/ (see tools/cross/cross.sh): the
# program, numconv and the unit tests, run under qemu-user (i686 natively), and
# their outputs compared byte for byte with the x86-64 build's.
CROSS_TARGETS := aarch64 s390x i686
## make cross         the aarch64, s390x and i686 builds, their tests under qemu (cross-ARCH: one)
cross: $(addprefix cross-,$(CROSS_TARGETS))

cross-%: build
	@JOBS=$(JOBS) bash tools/cross/cross.sh $* $(BUILD)

# The web edition in headless Chromium, screen by screen against the same
# runs on the in-memory platform (build/web_reference). npm installs only the
# pinned driver (playwright-core); the browser is Debian's.
# `make bench-web` measures its figures (bench/web_figures.mjs).
.PHONY: test-web bench-web web-driver
web-driver:
	@$(INSTALL_DEPS) browser
	@! grep -q '"resolved": "http' tests/web/package-lock.json || \
	  { echo "tests/web/package-lock.json records a registry address"; exit 1; }
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund

## make test-web      the browser edition in headless Chromium
test-web: web build web-driver
	cd tests/web && node --test --test-concurrency=1 run_web_tests.mjs

## make bench-web     the browser edition's figures
bench-web: web build web-driver
	node bench/web_figures.mjs

# The long sweeps (10 million operations per kind, the large corpora).
## make long          the long sweeps (ctest -L long)
long: build
	cd $(BUILD) && ctest --output-on-failure -L long

# Every fuzzer for 10 million executions or 20 minutes, at once, in the
# sanitizer build; the kept corpora in tests/fuzz/corpus/ take in what is new.
## make fuzz          every fuzzer for 20 minutes, the kept corpora updated
fuzz: deps-test $(ASAN)/build.ninja
	cmake -S . -B $(ASAN) $(SANITIZE_OPTIONS)
	cmake --build $(ASAN) -j $(JOBS)
	bash tools/fuzz.sh $(ASAN)

## make bench         the benchmarks
bench: deps $(BUILD)/build.ninja
	@$(INSTALL_DEPS) bench
	cmake -S . -B $(BUILD) -DTORVANEX_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/benchmarks

# make install [PREFIX=/usr/local] [DESTDIR=...]: the stripped program, its
# manual page and the README; make uninstall with the same PREFIX and DESTDIR
# removes them.
## make install       install under PREFIX (/usr/local), DESTDIR for a staging folder
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

## make uninstall     remove what make install put there (same PREFIX and DESTDIR)
uninstall: $(BUILD)/build.ninja
	DESTDIR="$(DESTDIR)" cmake -D PREFIX="$(PREFIX)" -D FILES=$(BUILD)/installed_files.txt \
	  -P packaging/uninstall.cmake

# torvanex_VERSION_ARCH.deb in the build folder.
## make package       the Debian package in build/
package: program
	@$(INSTALL_DEPS) package
	cd $(BUILD) && cpack

# The browser edition: the static site in build-web/, built with Debian's
# emscripten (its tools need Debian's Node.js modules on NODE_PATH).
WEB := build-web
WEB_BUILD := build-emscripten
WEB_NODE_PATH := $(firstword $(wildcard /usr/share/nodejs /usr/lib/nodejs))

## make web           the browser edition's static site in build-web/
web: deps $(BUILD)/build.ninja
	@$(INSTALL_DEPS) web
	cmake -S . -B $(BUILD) -DTORVANEX_TOOLS=ON
	cmake --build $(BUILD) -j $(JOBS) --target web_font
	NODE_PATH=$(WEB_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DTORVANEX_WEB_SITE=$(abspath $(WEB)) \
	  -DTORVANEX_WEB_FONT_TOOL=$(abspath $(BUILD))/web_font
	NODE_PATH=$(WEB_NODE_PATH) cmake --build $(WEB_BUILD) -j $(JOBS)

# Every figure beside its anchor in one run: the table of the figures page
# (bench/README.md), the web edition's rows included.
## make compare       every figure beside its anchor (bench/README.md)
compare: build web web-driver
	bash bench/compare.sh $(BUILD)

# The Windows console edition in build-windows/, with Debian's mingw-w64 (the
# POSIX-threads variant), statically linked: torvanex.exe, numconv.exe, the
# tests that run under wine, and the zip to hand out.
WINDOWS := build-windows
.PHONY: windows test-windows
## make windows       the Windows console edition in build-windows/ (torvanex.exe and its zip)
windows:
	@$(INSTALL_DEPS) build windows
	@[ -f $(WINDOWS)/build.ninja ] || cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath tools/windows/toolchain.cmake) -DTORVANEX_TESTS=ON
	cmake --build $(WINDOWS) -j $(JOBS)

# Under wine (tools/windows/test.sh): the unit tests, numconv and transcripts
# against build/, the program on wine's console against build/web_reference.
## make test-windows  the Windows edition's tests under wine
test-windows: windows build
	bash tools/windows/test.sh $(WINDOWS) $(BUILD)

## make clean         remove every build folder
clean:
	rm -rf $(BUILD) $(ASAN) $(WEB) $(WEB_BUILD) $(WINDOWS) $(addprefix build-,$(CROSS_TARGETS))
