# Installing: the binary, pisko(1), the README and licence, a desktop entry
# with its icon; and the Debian package made from the same rules by CPack.
include(GNUInstallDirs)

option(PISKO_DEBIAN "Lay the documentation out as a Debian package wants it" OFF)
set(PISKO_MAINTAINER "The Pisko developers <pisko@example.org>" CACHE STRING
  "Who answers for the Debian package: name <address>")

install(TARGETS pisko RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as man-db and Debian expect; -n keeps
# the name and time out, so the same page gives the same bytes.
set(PISKO_MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/pisko.1.gz)
add_custom_command(OUTPUT ${PISKO_MAN_GZ}
  COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/pisko.1 > ${PISKO_MAN_GZ}
  DEPENDS doc/pisko.1 VERBATIM)
set(PISKO_DOC_FILES README.md)
if(PISKO_DEBIAN)
  configure_file(data/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
  set(PISKO_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
  add_custom_command(OUTPUT ${PISKO_CHANGELOG_GZ}
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian > ${PISKO_CHANGELOG_GZ}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian VERBATIM)
  # As Debian's own strip does: the compiler's version notes serve nobody.
  add_custom_command(TARGET pisko POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:pisko> VERBATIM)
  # Debian keeps the licence in copyright, not in a second licence file.
  list(APPEND PISKO_DOC_FILES data/debian/copyright ${PISKO_CHANGELOG_GZ})
else()
  list(APPEND PISKO_DOC_FILES LICENSE)
endif()
add_custom_target(pisko_install_files ALL DEPENDS ${PISKO_MAN_GZ} ${PISKO_CHANGELOG_GZ})

install(FILES ${PISKO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(PISKO_DEBIAN)
  install(FILES data/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pisko)
endif()
install(FILES ${PISKO_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures, where its links look for them.
install(DIRECTORY doc/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc FILES_MATCHING PATTERN "*.png")
install(FILES data/pisko.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/pisko.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The counterpart of cmake --install, from the list the last install wrote.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/uninstall.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pisko)
set(CPACK_PACKAGE_VERSION ${PISKO_VERSION})
set(CPACK_PACKAGE_CONTACT "${PISKO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code trainer for the text terminal")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pisko teaches Morse code on an 80x25 colour text screen with a menu bar:
a Morse chart whose letters sound when clicked or typed, a message editor
that sounds and saves short messages, and a hangman game whose hidden word
is first sounded in Morse code. Given a text on the command line it sounds
that text and ends. Sound goes to ALSA, the PC speaker or a WAV file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA is loaded when the first sound is due, so shlibdeps cannot see it;
# without it Pisko runs silent with a one-line notice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
