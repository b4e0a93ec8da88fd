#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

// Runs the program until the box's key or click is taken, and returns the
// screen while the box was showing and after it closed.
struct BoxRun {
    CellGrid before, shown, after;
};

TEST(InfoBoxes, InfoBoxShowsItsLinesAndPutsBackExactlyWhatItCovered) {
    Session s;
    s.fake.input.key(key::alt_i);
    s.fake.input.key('x');
    CellGrid before, shown;
    int reads = 0;
    s.fake.input.on_read_key = [&] { (reads++ == 0 ? before : shown) = s.ctx.con.grid; };
    EXPECT_EQ(s.run().status, -1);
    auto line = [&](int row) {
        std::string t;
        for (int c = 20; c <= 62; ++c) t += static_cast<char>(shown.at(c, row).ch);
        return t;
    };
    EXPECT_EQ(line(6), " \xDA" + std::string(39, '\xC4') + "\xBF ");
    EXPECT_EQ(line(7), " \xB3              Pisko v1.0T              \xB3 ");
    EXPECT_EQ(line(16), " \xC0" + std::string(39, '\xC4') + "\xD9 ");
    for (int row = 8; row <= 15; ++row) EXPECT_EQ(line(row).size(), 43u);
    EXPECT_EQ(shown.at(63, 7).ch, 0xB2);
    EXPECT_EQ(shown.at(22, 17).ch, 0xB2);
    // Closing puts the rows back; the idle bar then redraws row 1 and row 25.
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(s.ctx.con.grid.at(col, row), before.at(col, row)) << col << "," << row;
}

TEST(InfoBoxes, AClickDoesNotCloseTheInfoBox) {
    Session s;
    s.fake.input.key(key::alt_i);
    s.fake.input.mouse(40, 10, 1);
    s.fake.input.mouse(40, 10, 2);
    EXPECT_EQ(s.run().status, -1);
    EXPECT_EQ(s.text(36, 7, 11), "Pisko v1.0T");
}

TEST(InfoBoxes, IntroBoxClosesOnAKeyOrARightClickButNotALeftClick) {
    for (bool right_click : {false, true}) {
        Session s;
        s.fake.input.key(key::alt_u);
        CellGrid before, shown;
        s.fake.input.on_read_key = [&] {
            if (before.at(1, 1).ch == ' ') before = s.ctx.con.grid;
            shown = s.ctx.con.grid;
        };
        s.fake.input.mouse(30, 11, 1);  // left: ignored
        s.fake.input.mouse(1, 24, 0);
        if (right_click) {
            s.fake.input.mouse(1, 24, 2);
            s.fake.input.mouse(1, 24, 0);
        } else {
            s.fake.input.key('x');
        }
        s.fake.input.key(key::alt_u);  // opens it again, so its picture is captured
        EXPECT_EQ(s.run().status, -1);
        std::string arrows;
        for (int c = 16; c <= 65; ++c) arrows += static_cast<char>(s.ctx.con.grid.at(c, 11).ch);
        EXPECT_EQ(arrows, "-----> en.wikipedia.org/wiki/Morse_code     <-----");
        EXPECT_EQ(s.attr(23, 11), 0x71);
        EXPECT_EQ(s.text(1, 25, 40), " [\xFE] Kratak uvod i povijest telegrafije ");
    }
}

}  // namespace
}  // namespace pisko::test
