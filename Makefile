# The two things a reader or developer does; both set up what is missing.
# Build steps stay quiet unless they fail; their output is kept in logs.
BUILD ?= build
SANITIZE_BUILD ?= $(BUILD)/sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

WEB_BUILD ?= $(BUILD)/web-build
WEB_DIR ?= $(BUILD)/web
# Debian's emscripten finds its node modules (acorn) here.
export NODE_PATH ?= /usr/share/nodejs

.PHONY: run test configure web package install

configure:
	@scripts/install-deps
	@scripts/quietly $(BUILD)/configure.log cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Builds the disk and starts the menu inside the disk directory.
run: configure
	@cmake --build $(BUILD) --target disk -j $(JOBS)
	@cd $(BUILD)/disk && ./shelf

# Builds everything and runs every test: unit, scenario, end-to-end and the
# web edition's in a browser; then all of it again built with the address
# and undefined-behaviour sanitizers.
test: configure web
	@scripts/quietly $(BUILD)/build.log cmake --build $(BUILD) -j $(JOBS)
	@scripts/run-tests $(BUILD) $(JOBS)
	@scripts/quietly $(SANITIZE_BUILD)/configure.log cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOETRY_SANITIZE=ON
	@scripts/quietly $(SANITIZE_BUILD)/build.log cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@scripts/run-tests $(SANITIZE_BUILD) $(JOBS)
	@scripts/run-gates $(BUILD) $(JOBS)

# The web edition: a static folder with index.html at its top.
web:
	@scripts/install-deps
	@scripts/quietly $(WEB_BUILD)/configure.log emcmake cmake -S . -B $(WEB_BUILD) -DPOETRY_WEB=ON \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DPOETRY_WEB_DIR=$(abspath $(WEB_DIR))
	@scripts/quietly $(WEB_BUILD)/build.log cmake --build $(WEB_BUILD) -j $(JOBS)

# Builds the Debian package $(BUILD)/orvel-poetry_VERSION_ARCH.deb.
package: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && cpack

# Installs the disk and its launcher orvel-poetry under $(PREFIX).
install: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cmake --install $(BUILD) --prefix "$(PREFIX)"
