/*
 * Checks the windowed text console by writing to it and looking at the cells of its grid, then the
 * keyboard and mouse pointer calls on a scripted session. Two coordinate systems meet here, both
 * counted from 1: goto_xy, cursor_col and cursor_row are relative to the window, while set_window,
 * grid.at and the saved rectangles use the whole screen. A test that sets a window therefore
 * writes with one system and checks with the other.
 */
#include <gtest/gtest.h>

#include "support/session.h"
#include "ui/console.h"

namespace pisko {
namespace {

// Takes screen coordinates whatever the window is, and gives characters without their colours.
std::string row_text(const Console& con, int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(con.grid.at(c, row).ch);
    return s;
}

TEST(Console, WritingTheBottomRightCellOfTheWindowScrollsIt) {
    Console con;
    con.set_window(10, 5, 14, 6);  // 5 x 2
    con.put_text("abcde");
    // The tenth character fills the corner and the scroll follows at once, without waiting for an
    // eleventh: "abcde" is gone, "fghij" moves up to row 5 and the cursor starts an empty row.
    con.put_text("fghij");
    EXPECT_EQ(row_text(con, 5, 10, 5), "fghij");
    EXPECT_EQ(row_text(con, 6, 10, 5), "     ");
    EXPECT_EQ(con.cursor_col(), 1);
    EXPECT_EQ(con.cursor_row(), 2);
    EXPECT_EQ(con.grid.at(9, 5).ch, ' ');  // outside the window nothing moved
}

TEST(Console, BackgroundTakesOnlyThreeBits) {
    Console con;
    con.set_text_color(4);
    // 10 is binary 1010 and its low three bits are 2, so both cells get 2 * 16 + 4 = 0x24.
    con.set_back_color(10);
    con.put_text("x");
    con.set_back_color(2);
    con.put_text("y");
    EXPECT_EQ(con.grid.at(1, 1).attr, 0x24);
    EXPECT_EQ(con.grid.at(2, 1).attr, 0x24);
}

struct WindowCase {
    int l, t, r, b;
    bool taken;
};

TEST(Console, WindowsOutsideTheScreenOrReversedAreIgnored) {
    const WindowCase cases[] = {
        {1, 1, 80, 25, true}, {5, 3, 75, 23, true}, {0, 1, 10, 10, false}, {1, 0, 10, 10, false},
        {1, 1, 81, 25, false}, {1, 1, 80, 26, false}, {10, 5, 9, 6, false}, {10, 6, 12, 5, false},
        {7, 7, 7, 7, true},
    };
    for (const auto& c : cases) {
        Console con;
        con.set_window(20, 10, 30, 12);
        // A cursor away from the corner tells the outcomes apart: a window that is taken sends it
        // to column 1, a refused one leaves it at 3.
        con.goto_xy(3, 2);
        con.set_window(c.l, c.t, c.r, c.b);
        Rect expected = c.taken ? Rect{c.l, c.t, c.r, c.b} : Rect{20, 10, 30, 12};
        EXPECT_EQ(con.window(), expected) << c.l << "," << c.t << "," << c.r << "," << c.b;
        EXPECT_EQ(con.cursor_col(), c.taken ? 1 : 3);
    }
}

TEST(Console, GotoOutsideTheWindowIsIgnored) {
    Console con;
    con.set_window(10, 10, 19, 14);
    con.goto_xy(4, 3);
    for (auto [col, row] : {std::pair{0, 1}, {11, 1}, {1, 0}, {1, 6}}) {
        con.goto_xy(col, row);
        EXPECT_EQ(con.cursor_col(), 4);
        EXPECT_EQ(con.cursor_row(), 3);
    }
    // The last column and row still count as inside: 10 + 10 - 1 = 19 and 10 + 5 - 1 = 14 on the
    // screen.
    con.goto_xy(10, 5);
    EXPECT_EQ(con.cursor_screen_col(), 19);
    EXPECT_EQ(con.cursor_screen_row(), 14);
}

TEST(Console, ControlCharacters) {
    Console con;
    int bells = 0;
    con.ring_bell = [&] { ++bells; };
    con.set_window(1, 1, 10, 3);
    // The first backspace has nowhere to go; the second steps back onto 'b', which X overwrites.
    // The line feed keeps column 3, so "cd" lands in columns 3 and 4, and the carriage return
    // brings Z to column 1 of the same row.
    con.put_text("\bab\bX\ncd\rZ\a");
    EXPECT_EQ(row_text(con, 1, 1, 4), "aX  ");
    EXPECT_EQ(row_text(con, 2, 1, 5), "Z cd ");
    EXPECT_EQ(bells, 1);
    // Backspace at column 1 stays there.
    con.goto_xy(1, 3);
    con.put_text("\b\bq");
    EXPECT_EQ(con.grid.at(1, 3).ch, 'q');
    // A line feed on the last row scrolls.
    con.goto_xy(5, 3);
    con.put_text("\n");
    EXPECT_EQ(row_text(con, 1, 1, 5), "Z cd ");
    EXPECT_EQ(con.cursor_col(), 5);
    EXPECT_EQ(con.cursor_row(), 3);
}

TEST(Console, ClearWindowUsesTheCurrentColours) {
    Console con;
    con.set_window(3, 3, 4, 4);
    con.set_back_color(4);
    con.set_text_color(14);
    con.put_text("ab");
    // Blanks take the current attribute, 4 * 16 + 14 = 0x4E, and the cell just right of the window
    // keeps its default.
    con.clear_window();
    EXPECT_EQ(con.grid.at(3, 3), (Cell{' ', 0x4E}));
    EXPECT_EQ(con.grid.at(4, 4), (Cell{' ', 0x4E}));
    EXPECT_EQ(con.grid.at(5, 4), Cell{});
    EXPECT_EQ(con.cursor_col(), 1);
}

TEST(Console, SavedRectanglesUseAbsoluteCoordinatesAndRestoreFromTheStart) {
    Console con;
    con.goto_xy(5, 3);
    con.put_text("hello");
    con.set_window(30, 10, 40, 12);  // the window does not matter
    ScreenSave save{};
    con.save_rect(5, 3, 9, 3, save);
    EXPECT_EQ(save[0].ch, 'h');
    EXPECT_EQ(save[4].ch, 'o');
    con.restore_rect(1, 20, 2, 21, save);  // a different shape takes cells row-major
    EXPECT_EQ(con.grid.at(1, 20).ch, 'h');
    EXPECT_EQ(con.grid.at(2, 20).ch, 'e');
    EXPECT_EQ(con.grid.at(1, 21).ch, 'l');
    con.save_rect(0, 1, 5, 5, save);  // off screen: ignored
    EXPECT_EQ(save[0].ch, 'h');
}

TEST(Console, FormattedOutput) {
    Console con;
    con.put_formatted("%9i|%c", -42, 'z');
    EXPECT_EQ(row_text(con, 1, 1, 11), "      -42|z");
}

TEST(Io, ReadCharGivesAnExtendedKeyAsZeroThenItsScanCode) {
    test::Session s;
    // A zero low byte makes 0x4800 take two reads, 0 and then 0x48; 0x1071 has the character 'q'
    // there and takes one.
    s.fake.input.keys({0x4800, 0x1071});
    EXPECT_EQ(read_char(s.ctx), 0);
    EXPECT_EQ(read_char(s.ctx), 0x48);
    EXPECT_EQ(read_char(s.ctx), 'q');
}

TEST(Io, PointerCountsShowsAgainstHidesAndAShowWhileVisibleDoesNothing) {
    test::Session s;
    mouse_reset(s.ctx);
    EXPECT_FALSE(s.ctx.mouse.visible());
    mouse_show(s.ctx);
    // Were this show counted, a single show after the two hides below would bring the pointer
    // back.
    mouse_show(s.ctx);  // already visible: no effect
    EXPECT_TRUE(s.ctx.mouse.visible());
    mouse_hide(s.ctx);
    mouse_hide(s.ctx);
    mouse_show(s.ctx);  // two hides need two shows
    EXPECT_FALSE(s.ctx.mouse.visible());
    mouse_show(s.ctx);
    EXPECT_TRUE(s.ctx.mouse.visible());
    mouse_reset(s.ctx);
    EXPECT_FALSE(s.ctx.mouse.visible());
}

}  // namespace
}  // namespace pisko
