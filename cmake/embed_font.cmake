# cmake -DFONT=font.psf.gz -DOUT=embedded_font.cpp -P embed_font.cmake
# Unpacks a console font and writes its bytes as a C++ array.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND gzip -dc ${FONT} OUTPUT_FILE ${OUT}.psf RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot unpack ${FONT}")
endif()
file(READ ${OUT}.psf hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT} "// Made at build time from ${FONT}.
#include \"platform/web/embedded_font.h\"

namespace pisko {

namespace {
const char kFont[] = {
    ${bytes}
};
}  // namespace

std::string_view embedded_console_font() { return {kFont, sizeof kFont}; }

}  // namespace pisko
")
file(REMOVE ${OUT}.psf)
