# Thin front over CMake. `make run` starts the calculator in this terminal;
# `make test` installs what is missing, builds and runs every test twice:
# in the normal build and under AddressSanitizer + UndefinedBehaviorSanitizer,
# then builds and tests the cross builds for other CPUs (`make cross`).
JOBS ?= $(shell nproc)
BUILD := build
ASAN := build-asan

.PHONY: all deps configure build run test test-normal test-asan long bench clean cross

all: build

deps:
	@bash tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/torvanex

# Each stage of `make test` in turn, with the time it took.
TEST_STAGES := build test-normal test-asan cross
test:
	@for stage in $(TEST_STAGES); do start=$$(date +%s); \
	  $(MAKE) --no-print-directory $$stage || exit 1; \
	  echo "== make $$stage: $$(( $$(date +%s) - start )) s"; done

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE long

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_COMPILER=clang++ -DTORVANEX_SANITIZE=ON

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE long

# Cross builds for other CPUs in build-ARCH/ (see tools/cross/cross.sh): the
# program, numconv and the unit tests, run under qemu-user (i686 natively), and
# their outputs compared byte for byte with the x86-64 build's.
CROSS_TARGETS := aarch64 s390x i686
cross: $(addprefix cross-,$(CROSS_TARGETS))

cross-%: build
	@JOBS=$(JOBS) bash tools/cross/cross.sh $* $(BUILD)

# The long sweeps (10 million operations per kind, the large corpora).
long: build
	cd $(BUILD) && ctest --output-on-failure -L long

bench: build
	$(BUILD)/benchmarks

clean:
	rm -rf $(BUILD) $(ASAN) $(addprefix build-,$(CROSS_TARGETS))
