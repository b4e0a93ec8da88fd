# Installing: two programs in two parts, as Debian ships them in two packages.
#   terminal (package pisko):      pisko, pisko(1), the README with its pictures, the licence
#   window (package pisko-window): pisko-window, pisko-window(1), a desktop entry and its icon
# `make install` installs both; `cmake --install DIR --component terminal` the
# terminal face alone. The Debian packages are made from the same rules by CPack.
include(GNUInstallDirs)

option(PISKO_DEBIAN "Lay the documentation out as a Debian package wants it" OFF)
set(PISKO_MAINTAINER "The Pisko developers <pisko@example.org>" CACHE STRING
  "Who answers for the Debian package: name <address>")

install(TARGETS pisko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT terminal)
if(TARGET pisko-window)
  install(TARGETS pisko-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT window)
endif()

# Manual pages are installed compressed, as man-db and Debian expect; -n keeps
# the name and time out, so the same page gives the same bytes.
set(PISKO_GZ_FILES "")
function(pisko_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9 -n -c ${source} > ${output} DEPENDS ${source} VERBATIM)
  set(PISKO_GZ_FILES ${PISKO_GZ_FILES} ${output} PARENT_SCOPE)
endfunction()
pisko_gzip(${CMAKE_CURRENT_SOURCE_DIR}/doc/pisko.1 ${CMAKE_CURRENT_BINARY_DIR}/pisko.1.gz)
# pisko-window(1) is pisko(1), which the window package's dependency brings.
pisko_gzip(${CMAKE_CURRENT_SOURCE_DIR}/doc/pisko-window.1 ${CMAKE_CURRENT_BINARY_DIR}/pisko-window.1.gz)

set(PISKO_DOC_FILES README.md)
if(PISKO_DEBIAN)
  configure_file(data/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
  pisko_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  # As Debian's own strip does: the compiler's version notes serve nobody.
  foreach(program pisko pisko-window)
    if(TARGET ${program})
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}> VERBATIM)
    endif()
  endforeach()
  # Debian keeps the licence in copyright, not in a second licence file; each
  # package has its own copyright and changelog.
  set(PISKO_PACKAGE_DOC_FILES data/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  list(APPEND PISKO_DOC_FILES ${PISKO_PACKAGE_DOC_FILES})
  install(FILES ${PISKO_PACKAGE_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pisko-window COMPONENT window)
  install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME pisko COMPONENT terminal)
  install(FILES data/debian/pisko-window.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME pisko-window COMPONENT window)
else()
  list(APPEND PISKO_DOC_FILES LICENSE)
endif()
add_custom_target(pisko_install_files ALL DEPENDS ${PISKO_GZ_FILES})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pisko.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT terminal)
install(FILES ${PISKO_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT terminal)
# The README's pictures, where its links look for them.
install(DIRECTORY doc/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc COMPONENT terminal FILES_MATCHING PATTERN "*.png")
if(TARGET pisko-window)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pisko-window.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
  install(FILES data/pisko.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  install(FILES data/pisko.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
endif()

# The counterpart of cmake --install, from the list the last install wrote.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/uninstall.cmake)

# Two packages, one per part.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL terminal)
if(TARGET pisko-window)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_PACKAGE_NAME pisko)
set(CPACK_PACKAGE_VERSION ${PISKO_VERSION})
set(CPACK_PACKAGE_CONTACT "${PISKO_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped, as Debian ships them, with the symbols in a -dbgsym package of
# each, found by the binaries' build IDs as Debian's own debug packages are
# (CPack strips what it splits, so it is handed the binaries unstripped).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_TERMINAL_PACKAGE_NAME pisko)
set(CPACK_DEBIAN_TERMINAL_FILE_NAME DEB-DEFAULT)
# ALSA is loaded when the first sound is due, so shlibdeps cannot see it;
# without it Pisko runs silent with a one-line notice.
set(CPACK_DEBIAN_TERMINAL_PACKAGE_RECOMMENDS "libasound2")
set(CPACK_DEBIAN_TERMINAL_PACKAGE_SUGGESTS "pisko-window")
set(CPACK_COMPONENT_TERMINAL_DESCRIPTION "Morse code trainer for the text terminal
Pisko teaches Morse code on an 80x25 colour text screen with a menu bar:
a Morse chart whose letters sound when clicked or typed, a message editor
that sounds and saves short messages, and a hangman game whose hidden word
is first sounded in Morse code. Given a text on the command line it sounds
that text and ends. Sound goes to ALSA, the PC speaker or a WAV file.
.
This package holds pisko, the terminal face and the command line; the
window face is in pisko-window.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME pisko-window)
set(CPACK_DEBIAN_WINDOW_FILE_NAME DEB-DEFAULT)
# Its own Depends (SDL2, zlib, libc) come from shlibdeps. The window draws with
# the VGA console font of console-setup-linux; Unifont gives what that lacks.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "pisko (= ${PISKO_VERSION}-2), console-setup-linux")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "psf-unifont")
set(CPACK_COMPONENT_WINDOW_DESCRIPTION "Morse code trainer in a window of its own
Pisko teaches Morse code on an 80x25 colour text screen with a menu bar:
a Morse chart, a message editor and a hangman game.
.
This package holds pisko-window, the same program drawn pixel-exact in a
desktop window (SDL2) with the PC's console font, a desktop entry and its
icon. pisko --window starts it from a terminal.")
include(CPack)
