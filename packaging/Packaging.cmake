# Installing the disk like any program, and its Debian package.
#
# Under the prefix: the launcher in bin/, the programs in libexec/, the
# documents in share/, beside a manual page, a desktop entry and its icon,
# the copyright and changelog files and an example of serving the disk
# over SSH. The launcher finds the rest from its own
# place, so the prefix may be chosen at install time (cmake --install
# --prefix DIR) and the install may be moved.

set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(DOC_DIR share/doc/${POETRY_PACKAGE})

list(JOIN POETRY_DOCUMENTS " " POETRY_DOCUMENTS_WORDS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvel-poetry.in ${PACKAGING_DIR}/orvel-poetry @ONLY)
# The manual page names the installed files under the prefix of the
# install itself, which is known only when installing (cmake --install
# --prefix DIR; the package's /usr): its prefix is left to fill in then.
set(POETRY_PREFIX @POETRY_PREFIX@)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orvel-poetry.1 ${PACKAGING_DIR}/orvel-poetry.1 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${PACKAGING_DIR}/changelog COPYONLY)

# Manual pages and changelogs go compressed, without a time stamp, so that
# the same sources give the same package.
add_custom_command(OUTPUT ${PACKAGING_DIR}/changelog.gz
  COMMAND gzip -9nkf changelog
  DEPENDS ${PACKAGING_DIR}/changelog
  WORKING_DIRECTORY ${PACKAGING_DIR}
  VERBATIM)
add_custom_target(install_files ALL DEPENDS ${PACKAGING_DIR}/orvel-poetry.1 ${PACKAGING_DIR}/changelog.gz)

# A plain install keeps the programs as built, so that a distribution's
# packaging step can strip them and keep their debugging symbols apart. An
# install that strips them (cmake --install --strip, make install, the
# package here) also drops the compiler's notes, as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program shelf Sela Ombrela)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${POETRY_PROGRAM_DIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

install(PROGRAMS ${PACKAGING_DIR}/orvel-poetry DESTINATION bin)
# The page made out for this install's prefix.
install(CODE "set(POETRY_MANUAL_PAGE \"${PACKAGING_DIR}/orvel-poetry.1\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallManualPage.cmake)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/orvel-poetry.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/orvel-poetry.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PACKAGING_DIR}/changelog.gz DESTINATION ${DOC_DIR})
# The example of serving the disk over SSH, in the documentation.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/sshd_config DESTINATION ${DOC_DIR}/examples)
# lintian's overrides belong to Debian's package alone: a part that a plain
# install leaves out and the package takes in (CPACK_INSTALL_CMAKE_PROJECTS).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
  DESTINATION share/lintian/overrides RENAME ${POETRY_PACKAGE}
  COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package: make package, or cpack in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${POETRY_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Orvel Poetry")
set(CPACK_PACKAGE_CONTACT "Edwin Tallis Orvel <edwin@orvel-poetry.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "poetry disk for the text terminal")
# The summary is the first line; this is the rest of the description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvel Poetry 1980-1990: seven collections of poems by Edwin Tallis Orvel,
drawn exactly as on an 80 x 25 PC text screen in any terminal. A menu pages
five of the collections in the reader's chosen colours and starts the
Selantara viewer and the Ombrela picture.
.
Each reader keeps a disk directory and colour settings of their own.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop entry opens a terminal window: xterm, or the desktop's own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm | x-terminal-emulator")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The same tree gives the same package, byte for byte: CPack writes every
# file in name order and with the time SOURCE_DATE_EPOCH, which cpack takes,
# when it is not set, from the last commit (PackageTime.cmake).
configure_file(${CMAKE_CURRENT_LIST_DIR}/PackageTime.cmake.in ${PACKAGING_DIR}/PackageTime.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PACKAGING_DIR}/PackageTime.cmake)
# Everything a plain install puts in, and the Debian-only part.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)
