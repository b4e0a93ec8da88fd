# Installing: two programs in two parts, as Debian ships them in two packages.
#   terminal (package pisko):      pisko, pisko(1), the README with its pictures, the licence
#   window (package pisko-window): pisko-window, pisko-window(1), a desktop entry and its icon
# `make install` installs both; `cmake --install DIR --component terminal` the
# terminal face alone. The Debian packages (debian/) take the same programs
# and have debhelper install the rest from the source.
include(GNUInstallDirs)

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

set(PISKO_DOC_FILES README.md LICENSE)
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
