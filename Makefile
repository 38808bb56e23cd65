# The README's two commands: `make test` builds and passes every test, `make run` builds and starts Pexo.
.PHONY: all deps build test test-unit test-asan test-e2e fuzz-smoke run bench clean

JOBS ?= $(shell nproc)
export QT_QPA_PLATFORM ?= offscreen

all: build

deps:
	scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test-unit: build
	ctest --preset release -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Builds the libFuzzer targets and runs each for about 30 s; fails on any crash.
fuzz-smoke: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz 30

# The end-to-end tests alone (ctest --preset release runs them too, after the unit tests).
test-e2e: build
	ctest --preset release -L e2e -j $(JOBS)

test: test-unit test-asan fuzz-smoke

bench: build
	bench/run-all.sh

# Starts Pexo: on a desktop in the current folder; without a display in a virtual X session on a
# sample catalogue, with a screenshot of the window (see scripts/run-pexo).
run: build
	scripts/run-pexo

clean:
	rm -rf build
