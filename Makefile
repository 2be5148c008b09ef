# The two things a reader or developer does; both set up what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test configure

configure:
	@scripts/install-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

# Builds the disk and starts the menu inside the disk directory.
run: configure
	@cmake --build $(BUILD) --target disk -j $(JOBS)
	@cd $(BUILD)/disk && ./shelf

# Builds everything and runs every test: unit, scenario and end-to-end.
test: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
