/*
 * Checks the exact bytes the renderer sends to a terminal, and the code page 437 tables behind its
 * glyphs. Each renderer test changes the grid, the view or the size, renders, and compares the
 * output with the expected escape sequences. The renderer remembers the cells, colours, character
 * set and cursor it last sent, so an expected string depends on the renders before it and the
 * order of steps in a test matters. A resize or a reset drops that memory.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "platform/terminal/screen_renderer.h"

namespace pisko {
namespace {

TEST(Cp437, GlyphsOfTheBoxesAndMarks) {
    EXPECT_EQ(cp437_to_unicode(0xB0), U'\u2591');
    EXPECT_EQ(cp437_to_unicode(0xB2), U'\u2593');
    EXPECT_EQ(cp437_to_unicode(0xDA), U'\u250C');
    EXPECT_EQ(cp437_to_unicode(0x10), U'\u25BA');
    EXPECT_EQ(cp437_to_unicode(0xFE), U'\u25A0');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
    std::set<char32_t> seen;
    // Starts at 1 because 0 gives a space, just as 0x20 does.
    for (int ch = 1; ch < 256; ++ch) seen.insert(cp437_to_unicode(static_cast<std::uint8_t>(ch)));
    EXPECT_EQ(seen.size(), 255u) << "every glyph but the blank is its own";
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int ch = 0; ch < 256; ++ch) {
        char a = cp437_to_ascii(static_cast<std::uint8_t>(ch));
        // Control bytes and DEL would act on the terminal instead of filling one cell. Codes above
        // 0x7F fail whether char is signed or not.
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << ch;
    }
    EXPECT_EQ(cp437_to_ascii(0xC9), '+');
    EXPECT_EQ(cp437_to_ascii(0xCD), '=');
    EXPECT_EQ(cp437_to_ascii('k'), 'k');
}

TEST(Cp437, LineDrawingCharactersAreThoseOfTheSet) {
    for (int ch = 0; ch < 256; ++ch) {
        char c = cp437_to_line_drawing(static_cast<std::uint8_t>(ch));
        EXPECT_TRUE(c == 0 || (c >= 0x5F && c <= 0x7E)) << ch;
    }
    // Every frame, the gallows and the shades have a character in the set.
    for (int ch : {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCA, 0xB0, 0xB2})
        EXPECT_NE(cp437_to_line_drawing(static_cast<std::uint8_t>(ch)), 0) << ch;
    EXPECT_EQ(cp437_to_line_drawing(0xDB), 0);  // no full block
    EXPECT_EQ(cp437_to_line_drawing('q'), 0);
}

// A renderer at 80 x 25 that has drawn a blank grid once.
struct Screen {
    // The first render's output is dropped, so a test sees only what changes afterwards.
    explicit Screen(RenderOptions options = {}, int rows = 25, int cols = 80) : renderer(options) {
        renderer.resize(rows, cols);
        render();
    }
    std::string render() {
        std::string out;
        renderer.render(view, out);
        return out;
    }
    CellGrid grid;
    // The view reads the grid in place, so a write to grid shows in the next render. grid must
    // stay declared before view, as members are initialised in that order.
    ScreenView view{grid};
    ScreenRenderer renderer;
};

TEST(ScreenRenderer, FirstFrameDrawsEverythingThenNothingUnchanged) {
    ScreenRenderer r;
    r.resize(25, 80);
    CellGrid grid;
    std::string out;
    r.render(ScreenView{grid}, out);
    EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40m" + std::string(80, ' ') + "\x1b[2;1H")) << out.substr(0, 40);
    // The last row carries no colours of its own: those sent at the first row are still in effect.
    EXPECT_TRUE(out.ends_with("\x1b[25;1H" + std::string(80, ' ') + "\x1b[?25l"));
    out.clear();
    r.render(ScreenView{grid}, out);
    EXPECT_EQ(out, "");
}

TEST(ScreenRenderer, WritesOnlyChangedCells) {
    Screen s;
    // Cells are addressed column first, the escape sequence row first: at(10, 5) becomes 5;10.
    // This cell and its neighbour share one move and one colour setting.
    s.grid.at(10, 5) = {0xB0, 0x71};
    s.grid.at(11, 5) = {0xB0, 0x71};
    // The high half of the attribute is the background, the low half the text: 0x1E is yellow on
    // blue, 93;44. No move is needed, since K follows directly.
    s.grid.at(12, 5) = {'K', 0x1E};
    s.grid.at(80, 25) = {0xFE, 0x70};
    EXPECT_EQ(s.render(), "\x1b[5;10H\x1b[34;47m\u2591\u2591\x1b[93;44mK\x1b[25;80H\x1b[30;47m\u25A0");
    // The colours must be sent again, because the corner cell left black on light grey in effect.
    s.grid.at(11, 5) = {' ', 0x71};
    EXPECT_EQ(s.render(), "\x1b[5;11H\x1b[34;47m ");
}

TEST(ScreenRenderer, ColourAndGlyphModes) {
    Screen exact({.utf8 = true, .truecolor = true});
    exact.grid.at(1, 1) = {0xDA, 0x1E};
    EXPECT_EQ(exact.render(), "\x1b[1;1H\x1b[38;2;255;255;85;48;2;0;0;170m\u250C");
    Screen ascii({.utf8 = false, .truecolor = false, .line_drawing = false});
    ascii.grid.at(1, 1) = {0xDA, 0x70};
    ascii.grid.at(2, 1) = {0xB0, 0x70};
    EXPECT_EQ(ascii.render(), "\x1b[1;1H\x1b[30;47m+.");
}

// Without UTF-8, lines and shades come from the terminal's line-drawing set,
// switched in and out only where the kind of glyph changes.
TEST(ScreenRenderer, LineDrawingSetWithoutUtf8) {
    Screen s({.utf8 = false});
    const std::uint8_t row[] = {0xDA, 0xC4, 0xB0, 'K', 0xCD, 0xFE, 0xBB};
    for (int i = 0; i < 7; ++i) s.grid.at(1 + i, 1) = {row[i], 0x70};
    EXPECT_EQ(s.render(), "\x1b[1;1H\x1b[30;47m\x1b(0lqa\x1b(BK\x1b(0q\x1b(B*\x1b(0k");
    // A frame drawn whole forgets the set in effect: the first blank asks for ASCII.
    s.grid.at(7, 1) = {' ', 0x07};
    // Even a resize to the same size forces a whole frame.
    s.renderer.resize(25, 80);
    std::string out = s.render();
    EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[1;1H\x1b[30;47m\x1b(0lqa\x1b(BK\x1b(0q\x1b(B*\x1b[37;40m  "))
        << out.substr(0, 60);
    // The notice is written in ASCII whatever the set was.
    s.grid.at(1, 2) = {0xB3, 0x70};
    // Ends on a vertical line, which leaves the line-drawing set in effect for the notice to
    // switch out of.
    s.render();
    s.renderer.resize(24, 80);
    EXPECT_TRUE(s.render().starts_with("\x1b[0m\x1b[2J\x1b[?25l\x1b(B\x1b[1;1HPisko treba terminal od barem 80 x 25; ovaj je 80 x 24."));
}

TEST(ScreenRenderer, PointerIsTheCellWithItsColoursInverted) {
    Screen s;
    s.view.pointer_visible = true;
    s.view.pointer_col = 3;
    s.view.pointer_row = 2;
    EXPECT_EQ(s.render(), "\x1b[2;3H\x1b[30;47m ");  // light grey on black becomes black on light grey
    // The cell left behind is redrawn in its own colours; the new one is next to it, so one move
    // serves both.
    s.view.pointer_col = 4;
    EXPECT_EQ(s.render(), "\x1b[2;3H\x1b[37;40m \x1b[30;47m ");
    s.view.pointer_visible = false;
    EXPECT_EQ(s.render(), "\x1b[2;4H\x1b[37;40m ");
}

TEST(ScreenRenderer, CursorShapeAndPlace) {
    Screen s;
    s.view.cursor_shape = 2;
    s.view.cursor_col = 5;
    s.view.cursor_row = 3;
    EXPECT_EQ(s.render(), "\x1b[4 q\x1b[3;5H\x1b[?25h");
    s.view.cursor_shape = 1;
    EXPECT_EQ(s.render(), "\x1b[2 q");
    // Writing a cell moves the terminal's cursor, so it is put back although the view's cursor has
    // not changed.
    s.grid.at(1, 1).ch = 'x';
    EXPECT_EQ(s.render(), "\x1b[1;1Hx\x1b[3;5H");  // the colours are still in effect
    s.view.cursor_shape = 0;
    EXPECT_EQ(s.render(), "\x1b[?25l");
}

TEST(ScreenRenderer, CentresInALargerTerminal) {
    // The spare space is halved: (84 - 80) / 2 = 2 columns and (27 - 25) / 2 = 1 row, so cell 1, 1
    // lands on row 2, column 3. The cursor is shifted alike.
    Screen s({}, 27, 84);
    s.grid.at(1, 1).ch = 'x';
    s.view.cursor_shape = 2;
    EXPECT_EQ(s.render(), "\x1b[2;3Hx\x1b[4 q\x1b[2;3H\x1b[?25h");
}

// The notice's lines, by the row each is placed on, from a render's bytes.
std::vector<std::string> notice_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (int row = 1;; ++row) {
        std::string move = "\x1b[" + std::to_string(row) + ";1H";
        std::size_t start = out.find(move, at);
        // The first row without a move ends the search, so the notice must use consecutive rows
        // from 1.
        if (start == std::string::npos) break;
        start += move.size();
        std::size_t end = out.find('\x1b', start);
        lines.push_back(out.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = start;
    }
    return lines;
}

TEST(ScreenRenderer, SmallerTerminalShowsANoticeUntilResized) {
    Screen s({}, 24, 80);
    s.grid.at(1, 1).ch = 'x';
    // The constructor's render already showed the notice, and a changed cell is not drawn while it
    // stands.
    EXPECT_EQ(s.render(), "");
    s.renderer.resize(24, 30);
    EXPECT_TRUE(s.render().starts_with("\x1b[0m\x1b[2J\x1b[?25l\x1b[1;1HPisko treba terminal od barem"));
    EXPECT_EQ(s.render(), "");
    s.renderer.resize(25, 80);
    std::string out = s.render();
    EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40mx ")) << out.substr(0, 30);
}

// Shown whole at any width: wrapped at spaces, each line within the width,
// the sizes and the way to more rows all there.
TEST(ScreenRenderer, NoticeIsWrappedToTheWidth) {
    const std::string whole =
        "Pisko treba terminal od barem 80 x 25; ovaj je %c x %r. Povecajte prozor, npr. xterm -geometry 80x25, "
        "ili u tmuxu ugasite statusnu liniju: tmux set status off. Izlaz: q ili Esc.";
    for (auto [rows, cols] : {std::pair{24, 80}, {20, 70}, {24, 30}, {24, 12}}) {
        ScreenRenderer r;
        r.resize(rows, cols);
        CellGrid grid;
        std::string out;
        r.render(ScreenView{grid}, out);
        std::string joined;
        for (const std::string& line : notice_lines(out)) {
            EXPECT_LE(line.size(), static_cast<std::size_t>(cols)) << line;
            // One space per line break restores the text only if the wrapping drops exactly the
            // space it breaks at; a split word would show as a difference.
            if (!joined.empty()) joined += ' ';
            joined += line;
        }
        std::string expected = whole;
        expected.replace(expected.find("%c"), 2, std::to_string(cols));
        expected.replace(expected.find("%r"), 2, std::to_string(rows));
        EXPECT_EQ(joined, expected) << cols;
    }
}

// After someone else had the terminal, every assumption is dropped: the grid
// drawn whole, the colours, the cursor's place, shape and visibility sent again.
TEST(ScreenRenderer, ResetForgetsEverythingAboutTheTerminal) {
    Screen s;
    s.view.cursor_shape = 2;
    s.view.cursor_col = 5;
    s.view.cursor_row = 3;
    EXPECT_EQ(s.render(), "\x1b[4 q\x1b[3;5H\x1b[?25h");
    EXPECT_TRUE(s.renderer.cursor_shape_set());
    // The view stays as it was, so without the reset the next render would send nothing.
    s.renderer.reset();
    std::string out = s.render();
    EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40m ")) << out.substr(0, 30);
    EXPECT_TRUE(out.ends_with("\x1b[4 q\x1b[3;5H\x1b[?25h")) << out.substr(out.size() - 30);
}

TEST(ScreenRenderer, ShapeNotSetWhileTheCursorStaysHidden) {
    Screen s;
    s.grid.at(1, 1).ch = 'x';
    s.render();
    // Hiding the cursor sends no shape, so the flag stays false even after two frames.
    EXPECT_FALSE(s.renderer.cursor_shape_set());
}

}  // namespace
}  // namespace pisko
