# The short way in: each target first installs the Debian packages the build lacks (tools/setup/install-deps,
# which reads tools/debian-packages.txt), then runs the CMake workflow of the same name. Once set up, the CMake
# presets are the way to work (see README.md); this file only chains the two steps.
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

# Folders with a package-lock.json whose npm packages the tests need; install-deps runs `npm ci` in each.
NPM_FOLDERS ?= tests/browser

INSTALL_DEPS = tools/setup/install-deps $(foreach folder,$(NPM_FOLDERS),--npm $(folder))
WORKFLOWS = demo test asan clang windows bench lint coverage

.PHONY: help install-deps package $(WORKFLOWS)
help:
	@sed -n '5,16s/^# \{0,1\}//p' Makefile

install-deps:
	@$(INSTALL_DEPS)

$(WORKFLOWS): install-deps
	cmake --workflow --preset $@

package: install-deps
	cmake --workflow --preset package
	cmake --workflow --preset package-windows
