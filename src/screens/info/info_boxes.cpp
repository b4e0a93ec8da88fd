/*
 * Shows two boxes over the desktop, each until the user dismisses it, then puts the covered cells
 * back from screen_save and names the idle menu bar as the next state. The intro box saves those
 * cells itself, while the info box counts on the menu bar's open_item having saved them just
 * before.
 */
#include "screens/info/info_boxes.h"

#include <array>
#include <string>

#include "ui/desktop.h"

namespace pisko {

namespace {

// What the info box says inside its frame, one entry per box line between the
// top and bottom edges; each is centred in the 39 columns.
constexpr std::array<std::string_view, 9> kInfoLines = {
    "Pisko v1.0T",
    "",
    "Trener Morseovog koda",
    "za tekstualni terminal",
    "(slobodni softver)",
    "",
    "Upute: datoteka README.md",
    "",
    "Licenca: MIT, vidi datoteku LICENSE",
};

// A public page on Morse code, shown between the arrows (at most 36 characters).
constexpr std::string_view kIntroAddress = "en.wikipedia.org/wiki/Morse_code";
static_assert(kIntroAddress.size() <= 36);

// With 39 characters inside, a line is 43 wide and exactly fills a row of the info window (columns
// 20 to 62), so the lines follow each other without line breaks.
std::string framed(char left, std::string_view inner, char right) {
    return std::string(" ") + left + std::string(inner) + right + " ";
}

// An odd blank goes to the right: 22 characters get 8 before and 9 after. The text must not exceed
// 39 characters, because the subtraction is unsigned.
std::string centred(std::string_view text) {
    std::string line((39 - text.size()) / 2, ' ');
    line += text;
    line.resize(39, ' ');
    return line;
}

}  // namespace

Move show_info_box(Context& ctx) {
    Console& con = ctx.con;
    dim_menu_letters(con);
    write_status(con, " [\xFE] Verzija, autor");
    con.set_window(20, 6, 62, 17);
    con.put_text(framed(glyph::kTopLeft, std::string(39, glyph::kHorizontal), glyph::kTopRight));
    for (std::string_view line : kInfoLines) con.put_text(framed(glyph::kVertical, centred(line), glyph::kVertical));
    con.put_text(framed(glyph::kBottomLeft, std::string(39, glyph::kHorizontal), glyph::kBottomRight));
    draw_shadow(con, 20, 62, 6, 16);
    read_char(ctx);
    // Reaches two columns and one row beyond the frame, so the shadow goes too.
    con.restore_rect(20, 6, 64, 17, ctx.screen_save);
    return {State::idle_menu_bar};
}

Move show_intro_box(Context& ctx) {
    Console& con = ctx.con;
    write_status(con, " [\xFE] Kratak uvod i povijest telegrafije");
    dim_menu_letters(con);
    con.save_rect(8, 10, 75, 13, ctx.screen_save);
    con.set_window(8, 10, 73, 12);
    con.clear_window();
    draw_frame(con, 65, 3);
    con.goto_xy(9, 2);
    con.put_text("----->                                      <-----");
    con.set_text_color(1);
    con.goto_xy(16, 2);
    con.put_text(kIntroAddress);
    con.set_text_color(0);
    draw_shadow(con, 8, 73, 10, 12);
    mouse_show(ctx);
    for (;;) {
        mouse_poll(ctx);
        if (ctx.mouse.buttons == 2) break;
        // The key is taken out here, so the menu bar does not act on it.
        if (key_waiting(ctx)) {
            read_char(ctx);
            break;
        }
    }
    mouse_hide(ctx);
    con.restore_rect(8, 10, 75, 13, ctx.screen_save);
    return {State::idle_menu_bar};
}

}  // namespace pisko
