# The two things a reader or developer does; both set up what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)

WEB_BUILD ?= $(BUILD)/web-build
WEB_DIR ?= $(BUILD)/web
# Debian's emscripten finds its node modules (acorn) here.
export NODE_PATH ?= /usr/share/nodejs

.PHONY: run test configure web

configure:
	@scripts/install-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

# Builds the disk and starts the menu inside the disk directory.
run: configure
	@cmake --build $(BUILD) --target disk -j $(JOBS)
	@cd $(BUILD)/disk && ./shelf

# Builds everything and runs every test: unit, scenario and end-to-end.
test: configure web
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The web edition: a static folder with index.html at its top. Quiet unless
# the build fails.
web:
	@scripts/install-deps
	@mkdir -p $(WEB_BUILD)
	@emcmake cmake -S . -B $(WEB_BUILD) -DPOETRY_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DPOETRY_WEB_DIR=$(abspath $(WEB_DIR)) > $(WEB_BUILD)/configure.log 2>&1 || { cat $(WEB_BUILD)/configure.log; exit 1; }
	@cmake --build $(WEB_BUILD) -j $(JOBS) > $(WEB_BUILD)/build.log 2>&1 || { cat $(WEB_BUILD)/build.log; exit 1; }
