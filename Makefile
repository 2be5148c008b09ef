# The two things a reader or developer does; both set up what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test configure package install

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

# Builds the Debian package $(BUILD)/orvel-poetry_VERSION_ARCH.deb.
package: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && cpack

# Installs the disk and its launcher orvel-poetry under $(PREFIX).
install: configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cmake --install $(BUILD) --prefix "$(PREFIX)"
