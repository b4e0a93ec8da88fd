#pragma once
#include <string_view>

namespace pisko {

// The console font's bytes, unpacked at build time and built into the page.
std::string_view embedded_console_font();

}  // namespace pisko
