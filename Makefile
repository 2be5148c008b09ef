# What a reader or developer types. Each command sets up only what it needs
# (scripts/install-deps); build steps stay quiet unless they fail, their
# output kept in logs.
BUILD ?= build
SANITIZE_BUILD ?= $(BUILD)/sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

WEB_BUILD ?= $(BUILD)/web-build
WEB_DIR ?= $(BUILD)/web
# Debian's emscripten finds its node modules (acorn) here.
export NODE_PATH ?= /usr/share/nodejs

# One step at a time, in the order given; each build runs its own jobs.
.NOTPARALLEL:

# Run as root in a checkout that belongs to someone else (sudo make
# install), every step that writes into the tree runs as the checkout's
# owner, so that the owner's next build finds nothing it cannot replace.
OWNER_UID := $(shell stat -c %u .)
OWNER_GID := $(shell stat -c %g .)
AS_OWNER :=
ifeq ($(shell id -u),0)
ifneq ($(OWNER_UID),0)
AS_OWNER := setpriv --reuid=$(OWNER_UID) --regid=$(OWNER_GID) --clear-groups --
endif
endif

# Configures a build tree: $(call configure_tree,DIR,OPTIONS).
configure_tree = $(AS_OWNER) scripts/quietly $(1)/configure.log cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2)
# Builds targets of a tree: $(call build_tree,DIR,TARGETS); all when none.
build_tree = $(AS_OWNER) scripts/quietly $(1)/build.log cmake --build $(1) -j $(JOBS) $(if $(2),--target $(2))
# Configures and builds the web edition's tree.
build_web = $(AS_OWNER) scripts/quietly $(WEB_BUILD)/configure.log emcmake cmake -S . -B $(WEB_BUILD) -DPOETRY_WEB=ON \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DPOETRY_WEB_DIR=$(abspath $(WEB_DIR)) && $(call build_tree,$(WEB_BUILD))
# Runs the tests of a tree, its summary labelled: $(call run_tests,DIR,LABEL).
run_tests = $(AS_OWNER) scripts/run-tests $(1) $(JOBS) "$(2)"
# One step of a longer job: says what it does in one line, then does it.
phase = echo "$(1)" && $(2)

# What an install or a package takes from the tree.
INSTALLED_TARGETS = disk install_files

# What `make install` put in, for `make uninstall`: CMake's own manifest
# in the build tree is rewritten by every install, the package's and the
# tests' among them.
INSTALLED_FILES = $(BUILD)/installed-files.txt

.PHONY: all run install uninstall package web test configure

# Builds the disk in $(BUILD)/disk, as the one who will read it.
all: configure
	@$(call build_tree,$(BUILD),$(INSTALLED_TARGETS))

configure:
	@scripts/install-deps build
	@$(call configure_tree,$(BUILD))

# Builds the disk and starts the menu inside the disk directory. A break
# (exit code 255) is the disk's own way to end, not a failure.
run: configure
	@$(call build_tree,$(BUILD),disk)
	@cd $(BUILD)/disk && { $(AS_OWNER) ./shelf || [ $$? -eq 255 ]; }

# Installs the disk and its launcher orvel-poetry under $(PREFIX), building
# it first where needed, its programs stripped. Only the copying is done as
# the one who runs it; an install as root hands the tree's lists of
# installed files back to the tree's owner.
install: all
	@cmake --install $(BUILD) --prefix "$(PREFIX)" --strip > /dev/null
	@cp $(BUILD)/install_manifest.txt $(INSTALLED_FILES)
	@if [ -n "$(AS_OWNER)" ]; then chown $(OWNER_UID):$(OWNER_GID) $(BUILD)/install_manifest.txt $(INSTALLED_FILES); fi
	@echo "installed under $(PREFIX)"

# Removes what the last `make install` from this tree put in, and the
# disk's own folders once they are empty; the readers' directories and
# settings stay.
uninstall:
	@cmake -DMANIFEST=$(INSTALLED_FILES) -P packaging/Uninstall.cmake
	@rm -f $(INSTALLED_FILES)

# Builds the Debian package $(BUILD)/orvel-poetry_VERSION_ARCH.deb and
# names it.
package:
	@scripts/install-deps package
	@$(call configure_tree,$(BUILD))
	@$(call build_tree,$(BUILD),$(INSTALLED_TARGETS))
	@$(AS_OWNER) scripts/quietly $(BUILD)/package.log cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p' $(BUILD)/package.log

# The web edition: a static folder with index.html at its top.
web:
	@scripts/install-deps web
	@$(build_web)

# Builds everything and runs every test: unit, scenario, end-to-end, the
# install and the web edition's in a browser; then all of it again built
# with the address and undefined-behaviour sanitizers; then the gates of
# scripts/run-gates. One line a phase; the first that fails ends the run.
TEST_OPTIONS = -DBUILD_TESTING=ON -DPOETRY_WARNINGS_AS_ERRORS=ON
SANITIZE_OPTIONS = $(TEST_OPTIONS) -DPOETRY_SANITIZE=ON
test:
	@scripts/install-deps test
	@$(call phase,building,$(call configure_tree,$(BUILD),$(TEST_OPTIONS)) && $(call build_tree,$(BUILD)))
	@$(call phase,building the web edition,$(build_web))
	@$(call phase,testing (plain),$(call run_tests,$(BUILD),plain))
	@$(call phase,building with the sanitizers,$(call configure_tree,$(SANITIZE_BUILD),$(SANITIZE_OPTIONS)) && $(call build_tree,$(SANITIZE_BUILD)))
	@$(call phase,testing (address and undefined-behaviour sanitizers),$(call run_tests,$(SANITIZE_BUILD),sanitizers))
	@$(call phase,the gates (build types; warnings as errors; fuzzers; benchmarks; clang-tidy),$(AS_OWNER) scripts/run-gates $(BUILD) $(JOBS))
