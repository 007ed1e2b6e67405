# The short way in: each target first installs the Debian packages it needs and the machine lacks
# (tools/setup/install-deps, which reads tools/debian-packages.txt), then runs the CMake workflow of the same
# name. Once set up, the CMake presets are the way to work (see README.md); this file only chains the two.
#
#   make demo           build and play the demo transcript
#   make test           build and run every test (g++ 12, debug)
#   make asan           every test under AddressSanitizer + UBSan
#   make clang          clang 14 build and every test
#   make windows        Windows x64 build (mingw-w64) and its tests under wine (docs/platforms.md)
#   make bench          release build and the benchmarks
#   make package        release build, then a .tar.gz and a .deb of the bench (build/release/packages/), and
#                       a .zip of the Windows build (build/windows-release/packages/)
#   make lint           formatting and clang-tidy on the project's code (tools/lint)
#   make coverage       every test of a coverage build, then line and branch figures (docs/coverage.md)
#   make install-deps   only the packages

# The targets whose tests drive a browser: only they install the browser's npm packages (`npm ci` in each of
# NPM_FOLDERS, folders with a package-lock.json). Each target installs only the Debian packages it needs
# (install-deps --for, from the "@target" words of tools/debian-packages.txt).
BROWSER_TARGETS = test asan clang coverage
NPM_FOLDERS ?= tests/browser

# ctest runs as many tests at once as this machine has processors: the test presets leave the count to
# CTEST_PARALLEL_LEVEL, which a caller may set lower (CTEST_PARALLEL_LEVEL=2 make test).
CTEST_PARALLEL_LEVEL ?= $(shell nproc)
export CTEST_PARALLEL_LEVEL

NPM_OPTIONS = $(foreach folder,$(NPM_FOLDERS),--npm $(folder))
WORKFLOWS = demo test asan clang windows bench lint coverage

.PHONY: help install-deps package $(WORKFLOWS)
help:
	@sed -n '5,15s/^# \{0,1\}//p' Makefile

install-deps:
	@tools/setup/install-deps $(NPM_OPTIONS)

$(WORKFLOWS):
	@tools/setup/install-deps --for $@$(if $(filter $@,$(BROWSER_TARGETS)), $(NPM_OPTIONS))
	cmake --workflow --preset $@

# The Linux packages and the Windows .zip.
package:
	@tools/setup/install-deps --for package
	cmake --workflow --preset package
	cmake --workflow --preset package-windows
