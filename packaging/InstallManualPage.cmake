# Installs the manual page POETRY_MANUAL_PAGE, made out for the prefix of
# this install, in share/man/man1 under it: compressed without a time
# stamp, and listed in the install manifest like any other file. Run by
# the install (cmake --install, the package's own install under /usr).

# A path in the page's text: a backslash and a hyphen are written as the
# page's own characters for them.
set(POETRY_PREFIX "${CMAKE_INSTALL_PREFIX}")
string(REPLACE "\\" "\\e" POETRY_PREFIX "${POETRY_PREFIX}")
string(REPLACE "-" "\\-" POETRY_PREFIX "${POETRY_PREFIX}")

set(page "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/man/man1/orvel-poetry.1")
message(STATUS "Installing: ${page}.gz")
configure_file("${POETRY_MANUAL_PAGE}" "${page}" @ONLY)
execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${page}.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${page}.gz")
