# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands: `make test` builds and passes every test, `make run` builds and starts Pexo.
.PHONY: all deps build test test-unit test-asan test-e2e fuzz-smoke run package bench clean

JOBS ?= $(shell nproc)
export QT_QPA_PLATFORM ?= offscreen

all: build

# Every package set: what the tests, the checks and the fuzz targets need (scripts/install-deps).
deps:
	scripts/install-deps all

# The release build (warnings are not errors there: a newer compiler must not break a user's build).
build:
	scripts/install-deps build
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test-unit: deps build
	ctest --preset release -j $(JOBS)

# The sanitizer and fuzz presets are developer presets: there warnings are errors.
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
test-e2e: deps build
	ctest --preset release -L e2e -j $(JOBS)

test: test-unit test-asan fuzz-smoke

bench: deps build
	bench/run-all.sh

# Starts Pexo: on a desktop in the current folder; without a display in a virtual X session on a
# sample catalogue, with a screenshot of the window (see scripts/run-pexo). Installs only what building
# and running need (and the virtual X session when no display answers), and builds only the program,
# the sample catalogue's maker and the screenshot helper.
run:
	scripts/install-deps build run
	scripts/install-deps --if-no-display x-session
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target pexo_programs sample_catalogue screenshot
	scripts/run-pexo

# The Debian package, build/package/pexo_<version>_<arch>.deb (CPack; see packaging/CMakeLists.txt).
package:
	scripts/install-deps build package
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target pexo_programs pexo_package_files
	cpack --config build/release/CPackConfig.cmake -B build/package

clean:
	rm -rf build
