#pragma once
#include <cstdint>
#include <vector>

#include "platform/text_mode/psf_font.h"

namespace pisko {

// The page's icon, size x size pixels (0xRRGGBB): "Pisko" over the Morse of
// its P, in the program's own glyphs and colours (the P red, as a menu item
// shows its hot letter), blown up by a whole number. A maskable icon keeps its picture
// within the middle that every launcher's mask leaves.
std::vector<std::uint32_t> page_icon(const GlyphSource& glyphs, int size, bool maskable);

}  // namespace pisko
