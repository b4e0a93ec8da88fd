# The browser face, built by emscripten into site/: index.html beside pisko.js
# and pisko.wasm, and pisko.html with everything in one file.
set(PISKO_SITE ${CMAKE_BINARY_DIR}/site)
# emscripten's optimizer finds Debian's acorn there.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The console font, unpacked at build time and built in as bytes.
set(PISKO_FONT_FILE "/usr/share/consolefonts/Uni2-VGA16.psf.gz" CACHE FILEPATH "The console font the page shows")
set(PISKO_FONT_CPP ${CMAKE_BINARY_DIR}/generated/embedded_font.cpp)
add_custom_command(OUTPUT ${PISKO_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -DFONT=${PISKO_FONT_FILE} -DOUT=${PISKO_FONT_CPP} -P ${PROJECT_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${PISKO_FONT_FILE} ${PROJECT_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Building the console font into the page")

# Exceptions carry the program's end and the break to their handlers.
target_compile_options(pisko_base PUBLIC -fexceptions)
target_link_options(pisko_base PUBLIC -fexceptions)

file(GLOB PISKO_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
list(FILTER PISKO_WEB_SOURCES EXCLUDE REGEX ".*/page_icon\\.cpp$")
# The page's files are its own drive in memory (page_drive.cpp), with no file
# system of emscripten's; the console output is written as on Linux.
add_library(pisko_web_face OBJECT ${PISKO_WEB_SOURCES} src/main/web_main.cpp src/main/run_program.cpp src/platform/synth/tone_synth.cpp
  src/platform/posix/posix_devices.cpp ${PISKO_FONT_CPP})
target_link_libraries(pisko_web_face PUBLIC pisko_core pisko_text_mode)
target_compile_definitions(pisko_web_face PRIVATE PISKO_VERSION="${PISKO_VERSION}")
pisko_set_options(pisko_web_face)

set(PISKO_JS_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/pisko_library.js)
set(PISKO_WEB_LINK
  -O2 -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['pisko_js_wait','pisko_js_sleep','pisko_js_open_storage','pisko_js_store_file','pisko_js_refresh_storage']"
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFILESYSTEM=0
  "-sEXPORTED_FUNCTIONS=['_main','_pisko_web_key','_pisko_web_pointer','_pisko_web_work_unsaved','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['stringToUTF8','lengthBytesUTF8','UTF8ToString']"
  --js-library ${PISKO_JS_LIBRARY})

foreach(variant pisko pisko_single)
  add_executable(${variant} $<TARGET_OBJECTS:pisko_web_face>)
  target_link_libraries(${variant} PRIVATE pisko_web_face)
  target_link_options(${variant} PRIVATE ${PISKO_WEB_LINK})
  set_target_properties(${variant} PROPERTIES LINK_DEPENDS ${PISKO_JS_LIBRARY})
endforeach()
set_target_properties(pisko PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PISKO_SITE})
target_link_options(pisko_single PRIVATE -sSINGLE_FILE)

set(PISKO_PAGE_TEMPLATE ${PROJECT_SOURCE_DIR}/src/platform/web/page/index.html)
# The page's script, one file a job, joined in this order (page.js, which
# starts them all, last).
set(PISKO_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set(PISKO_PAGE_SCRIPTS screen.js sound.js input.js softkeys.js reader.js storage.js controls.js page.js)
list(TRANSFORM PISKO_PAGE_SCRIPTS PREPEND ${PISKO_PAGE_DIR}/ OUTPUT_VARIABLE PISKO_PAGE_SCRIPT_FILES)
# The numbers the page shares with the program, read from the program's
# header when the build is configured (again when the header changes), ahead
# of the page's own script.
set(PISKO_SYNTH_HEADER ${PROJECT_SOURCE_DIR}/src/platform/synth/tone_synth.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PISKO_SYNTH_HEADER})
file(STRINGS ${PISKO_SYNTH_HEADER} PISKO_RATE_LINE REGEX "kSampleRate = [0-9]+")
string(REGEX MATCH "kSampleRate = ([0-9]+)" PISKO_RATE_LINE "${PISKO_RATE_LINE}")
set(PISKO_SAMPLE_RATE "${CMAKE_MATCH_1}")
if(NOT PISKO_SAMPLE_RATE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no kSampleRate in ${PISKO_SYNTH_HEADER}")
endif()
set(PISKO_PAGE_NUMBERS ${CMAKE_BINARY_DIR}/generated/program_numbers.js)
file(WRITE ${PISKO_PAGE_NUMBERS}.new
  "// The program's numbers (src/platform/synth/tone_synth.h), written at build time.\n"
  "'use strict';\nvar PISKO_SAMPLE_RATE = ${PISKO_SAMPLE_RATE};\n")
file(COPY_FILE ${PISKO_PAGE_NUMBERS}.new ${PISKO_PAGE_NUMBERS} ONLY_IF_DIFFERENT)
list(PREPEND PISKO_PAGE_SCRIPT_FILES ${PISKO_PAGE_NUMBERS})
string(REPLACE ";" "," PISKO_PAGE_SCRIPT "${PISKO_PAGE_SCRIPT_FILES}")
# The page's database opened from its first moment, in its head (both pages).
set(PISKO_PAGE_HEAD ${PISKO_PAGE_DIR}/storage_db.js)
add_custom_command(OUTPUT ${PISKO_SITE}/index.html ${PISKO_SITE}/pisko.html
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PISKO_PAGE_TEMPLATE} -DHEAD=${PISKO_PAGE_HEAD} -DPAGE_SCRIPTS=${PISKO_PAGE_SCRIPT}
          -DEARLY=${PISKO_PAGE_DIR}/early.js -DOUT=${PISKO_SITE}/index.html -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PISKO_PAGE_TEMPLATE} -DHEAD=${PISKO_PAGE_HEAD} -DPAGE_SCRIPTS=${PISKO_PAGE_SCRIPT}
          -DPROGRAM=$<TARGET_FILE:pisko_single> -DOUT=${PISKO_SITE}/pisko.html -P ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS ${PISKO_PAGE_TEMPLATE} ${PISKO_PAGE_HEAD} ${PISKO_PAGE_SCRIPT_FILES} ${PISKO_PAGE_DIR}/early.js pisko_single
          ${PROJECT_SOURCE_DIR}/cmake/web_page.cmake
  COMMENT "Writing the pages")
# The manifest that makes the page an app to install, and its icons, drawn
# at build time (run by node, as emscripten runs what it builds) in the font
# built into the page.
add_executable(pisko_icons src/main/web_icons_main.cpp src/platform/web/page_icon.cpp ${PISKO_FONT_CPP})
target_link_libraries(pisko_icons PRIVATE pisko_text_mode)
# node itself, not emscripten's way of running it (with a flag today's node refuses).
find_program(PISKO_NODE node REQUIRED)
# In one file: node would fetch a .wasm beside it as a web address.
target_link_options(pisko_icons PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sSINGLE_FILE=1)
pisko_set_options(pisko_icons)
set(PISKO_ICONS ${PISKO_SITE}/icon-192.png ${PISKO_SITE}/icon-512.png ${PISKO_SITE}/icon-maskable-512.png)
add_custom_command(OUTPUT ${PISKO_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PISKO_SITE}
  COMMAND ${PISKO_NODE} $<TARGET_FILE:pisko_icons> ${PISKO_SITE}
  DEPENDS pisko_icons
  COMMENT "Drawing the page's icons")
add_custom_command(OUTPUT ${PISKO_SITE}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/src/platform/web/page/manifest.webmanifest ${PISKO_SITE}/
  DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/web/page/manifest.webmanifest)
# The service worker that keeps the page for use without a network, named
# by the build and with the digest of each of its files.
add_custom_command(OUTPUT ${PISKO_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PISKO_PAGE_DIR}/sw.js -DSITE=${PISKO_SITE} -P ${PROJECT_SOURCE_DIR}/cmake/web_sw.cmake
  DEPENDS ${PISKO_PAGE_DIR}/sw.js ${PROJECT_SOURCE_DIR}/cmake/web_sw.cmake ${PISKO_SITE}/index.html pisko
          ${PISKO_SITE}/manifest.webmanifest ${PISKO_ICONS}
  COMMENT "Writing the service worker for this build")
add_custom_target(site ALL DEPENDS ${PISKO_SITE}/index.html ${PISKO_SITE}/pisko.html ${PISKO_SITE}/sw.js
  ${PISKO_SITE}/manifest.webmanifest ${PISKO_ICONS} pisko)
