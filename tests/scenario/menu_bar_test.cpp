/*
 * Drives the menu bar's states one step at a time and checks the move each returns and what it
 * leaves on the screen. A test scripts keys or a pointer position into the session's fake input,
 * then calls step with a Move; the result is the next Move, or nothing once the script has run
 * out. Longer tests feed each returned Move back into step. The session's context carries the
 * screen, the pointer and the saved cells from one step to the next, and input must be queued
 * before the step that reads it.
 */
#include <gtest/gtest.h>

#include "support/session.h"

namespace pisko::test {
namespace {

// The item travels as an int beside the state, so comparing with this Move checks both: the right
// state with the wrong item still fails.
constexpr Move highlight(MenuItem item) { return {State::highlighted_item, static_cast<int>(item)}; }

struct BarSession : Session {
    BarSession() { desktop(); }
};

TEST(MenuBar, IdleBarLooksAsDrawnAndBlanksTheStatusLine) {
    BarSession s;
    // Text is put on row 25 first, so that the blank check below proves the bar wipes the row and
    // does not just find it empty.
    s.ctx.con.goto_xy(1, 25);
    s.ctx.con.put_text("old status");
    EXPECT_FALSE(s.step({State::idle_menu_bar}));  // no input: it polls until the script runs out
    EXPECT_EQ(s.row(1), "  Info   Parametri signala  Datoteke  Abeceda  Quiz!!!  Uvod i povijest   Kraj  ");
    EXPECT_EQ(s.text(1, 25, 54), std::string(54, ' '));
    for (int col : {3, 10, 29, 39, 48, 57, 75}) EXPECT_EQ(s.attr(col, 1), 0x74) << col;  // red hot letters
    for (int col : {4, 11, 76}) EXPECT_EQ(s.attr(col, 1), 0x70) << col;
    // The high four bits of an attribute are the background, the low four the text colour: 0x74 is
    // red on light grey. A blank shows no text colour, so it is left out of the check.
    for (int col : {1, 8, 73, 80}) EXPECT_EQ(s.attr(col, 1) >> 4, 7) << col;  // blank light grey
    // Opposite corners of the area between the bar and the status line, rows 2 to 24: drawing
    // those two rows must not spill onto it.
    EXPECT_EQ(s.ctx.con.grid.at(1, 2), (Cell{0xB0, 0x71}));
    EXPECT_EQ(s.ctx.con.grid.at(80, 24), (Cell{0xB0, 0x71}));
    EXPECT_TRUE(s.ctx.mouse.visible());
}

TEST(MenuBar, IdleBarHighlightsTheItemUnderThePointerOnAnyRow) {
    // The x values are pixels, 8 to a column, so the column is x / 8 + 1. The pair 64 and 208
    // gives columns 9 and 27: "Parametri signala" with one blank on each side. Info starts at its
    // own first letter, since x 8 (column 2) highlights nothing.
    const std::pair<int, std::optional<MenuItem>> cases[] = {
        {0, std::nullopt}, {8, std::nullopt}, {16, MenuItem::info}, {48, MenuItem::info}, {56, std::nullopt},
        {64, MenuItem::parameters}, {208, MenuItem::parameters}, {216, MenuItem::files}, {288, MenuItem::files},
        {296, MenuItem::chart}, {360, MenuItem::chart}, {368, MenuItem::quiz}, {432, MenuItem::quiz},
        {440, MenuItem::intro}, {568, MenuItem::intro}, {576, std::nullopt}, {584, MenuItem::exit},
        {616, MenuItem::exit}, {624, std::nullopt}, {632, std::nullopt},
    };
    for (auto [x, item] : cases) {
        BarSession s;
        s.fake.input.mouse_px(x, 120);
        auto move = s.step({State::idle_menu_bar});
        if (item) {
            // The optional itself is compared with the Move, so a missing move is an ordinary
            // failure and nothing is dereferenced.
            EXPECT_EQ(move, highlight(*item)) << x;
        } else {
            EXPECT_FALSE(move) << x;
        }
    }
}

TEST(MenuBar, HighlightedItemDrawsItselfOnGreenWithItsStatus) {
    BarSession s;
    EXPECT_FALSE(s.step(highlight(MenuItem::files)));
    EXPECT_EQ(s.text(1, 25, 54), " [ ] Pisanje, snimanje, citanje i signalizacija poruka");
    // Column 29 is the D of Datoteke, red on green. Column 37 is the blank after the word, so the
    // green reaches one cell past the text.
    EXPECT_EQ(s.attr(29, 1), 0x24);
    EXPECT_EQ(s.attr(30, 1), 0x20);
    EXPECT_EQ(s.attr(37, 1), 0x20);
}

// The pointer's x in a highlighted state: which neighbour it moves to, if any.
struct HoverCase {
    MenuItem from;
    int x;
    std::optional<MenuItem> to;
};

TEST(MenuBar, HighlightFollowsThePointerUpToTwoItemsAway) {
    // Distance counts in items along the bar: from Info, x 216 is Datoteke, two away, and is
    // taken, while x 296 is Abeceda, three away, and is not. Column 2 stays neutral here too, so x
    // 8 leaves Abeceda highlighted.
    const HoverCase cases[] = {
        {MenuItem::info, 64, MenuItem::parameters}, {MenuItem::info, 216, MenuItem::files},
        {MenuItem::info, 296, std::nullopt},  // three items away: stays
        {MenuItem::info, 584, std::nullopt},  // a jump to Kraj leaves the highlight
        {MenuItem::parameters, 16, MenuItem::info}, {MenuItem::parameters, 360, MenuItem::chart},
        {MenuItem::parameters, 368, std::nullopt},
        {MenuItem::files, 48, MenuItem::info}, {MenuItem::files, 432, MenuItem::quiz},
        {MenuItem::files, 440, std::nullopt},
        {MenuItem::chart, 8, std::nullopt}, {MenuItem::chart, 64, MenuItem::parameters},
        {MenuItem::chart, 568, MenuItem::intro},
        {MenuItem::quiz, 216, MenuItem::files}, {MenuItem::quiz, 624, MenuItem::exit},
        {MenuItem::intro, 296, MenuItem::chart}, {MenuItem::intro, 623, MenuItem::exit},
        {MenuItem::intro, 624, std::nullopt},  // column 79 is Kraj's only from Quiz!!!
        {MenuItem::exit, 368, MenuItem::quiz}, {MenuItem::exit, 440, MenuItem::intro},
        {MenuItem::exit, 296, std::nullopt},
    };
    for (const auto& c : cases) {
        BarSession s;
        s.fake.input.mouse_px(c.x, 64);
        auto move = s.step(highlight(c.from));
        if (c.to) {
            EXPECT_EQ(move, highlight(*c.to)) << static_cast<int>(c.from) << " x " << c.x;
        } else {
            EXPECT_FALSE(move) << static_cast<int>(c.from) << " x " << c.x;
        }
    }
}

struct ClickCase {
    MenuItem item;
    int x, y, buttons;
    std::optional<State> opens;
};

TEST(MenuBar, ALeftClickOnTheHighlightedItemOpensIt) {
    // The area for clicks is not the one for hovering: x 8 and, for Kraj, x 624 count here. The
    // button value must be exactly 1, as 3 has the left bit set and still opens nothing.
    const ClickCase cases[] = {
        {MenuItem::info, 8, 0, 1, State::show_info_box},  // column 2 belongs to Info for clicks
        {MenuItem::info, 48, 0, 1, State::show_info_box},
        {MenuItem::info, 8, 8, 1, std::nullopt},  // row 2
        {MenuItem::parameters, 100, 0, 1, State::open_parameters_menu},
        {MenuItem::files, 216, 0, 1, State::open_files_menu},
        {MenuItem::chart, 320, 0, 1, State::open_chart},
        {MenuItem::chart, 320, 0, 2, std::nullopt},  // right button
        {MenuItem::chart, 320, 0, 3, std::nullopt},  // both buttons
        {MenuItem::quiz, 400, 0, 1, State::start_hangman},
        {MenuItem::intro, 500, 0, 1, State::show_intro_box},
        {MenuItem::exit, 584, 0, 1, State::confirm_exit},
        {MenuItem::exit, 624, 176, 1, State::confirm_exit},  // Kraj: any row, up to column 79
        {MenuItem::exit, 632, 0, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        BarSession s;
        s.fake.input.mouse_px(c.x, c.y, c.buttons);
        auto move = s.step(highlight(c.item));
        if (c.opens) {
            // Ends the test before move->state would read an empty optional.
            ASSERT_TRUE(move) << c.x;
            EXPECT_EQ(move->state, *c.opens) << c.x;
        } else {
            EXPECT_FALSE(move) << c.x;
        }
    }
}

TEST(MenuBar, OpeningInfoSavesTheScreenUnderItsBox) {
    BarSession s;
    s.fake.input.key(key::alt_i);
    EXPECT_EQ(s.step({State::idle_menu_bar}), Move{State::show_info_box});
    // The box covers columns 20 to 64 and rows 6 to 19, which is 45 by 14 cells, so the last saved
    // index is 45 * 14 - 1 = 629. Checking the two opposite corners pins both its place and its
    // size.
    EXPECT_EQ(s.ctx.screen_save[0], s.ctx.con.grid.at(20, 6));
    EXPECT_EQ(s.ctx.screen_save[45 * 14 - 1], s.ctx.con.grid.at(64, 19));
}

struct KeyCase {
    std::optional<MenuItem> from;  // nothing: the idle bar
    std::uint16_t key;
    Move to;
    int pointer_x = -1;  // where the pointer must be afterwards, -1: unmoved
};

TEST(MenuBar, Keys) {
    // A key holds a scan code in the high byte and a character in the low one: 0x1749 is 'I',
    // 0x1E61 is 'a'. A plain letter highlights its item and brings the pointer along, while Alt
    // with the letter opens the screen at once. Left and Right wrap round between Info and Kraj.
    // Keys without a meaning highlight Info from the idle bar and keep the item that is already
    // highlighted.
    const KeyCase cases[] = {
        {std::nullopt, 0x1749, highlight(MenuItem::info), 8},
        {std::nullopt, 0x1970, highlight(MenuItem::parameters), 64},
        {std::nullopt, 0x2044, highlight(MenuItem::files), 216},
        {std::nullopt, 0x1E61, highlight(MenuItem::chart), 296},
        {std::nullopt, 0x1071, highlight(MenuItem::quiz), 368},
        {std::nullopt, 0x1655, highlight(MenuItem::intro), 440},
        {std::nullopt, 0x256B, highlight(MenuItem::exit), 584},
        {std::nullopt, key::alt_p, {State::open_parameters_menu}},
        {std::nullopt, key::alt_d, {State::open_files_menu}},
        {std::nullopt, key::alt_a, {State::open_chart}},
        {std::nullopt, key::alt_q, {State::start_hangman}},
        {std::nullopt, key::alt_u, {State::show_intro_box}},
        {std::nullopt, key::alt_k, {State::confirm_exit}},
        {std::nullopt, key::esc, highlight(MenuItem::info)},
        {std::nullopt, key::right, highlight(MenuItem::info)},
        {std::nullopt, key::enter, highlight(MenuItem::info)},
        {MenuItem::info, key::left, highlight(MenuItem::exit), 584},
        {MenuItem::exit, key::right, highlight(MenuItem::info), 8},
        {MenuItem::files, key::left, highlight(MenuItem::parameters), 64},
        {MenuItem::files, key::right, highlight(MenuItem::chart), 296},
        {MenuItem::chart, key::enter, {State::open_chart}},
        {MenuItem::quiz, key::enter, {State::start_hangman}},
        {MenuItem::exit, key::enter, {State::confirm_exit}},
        {MenuItem::chart, key::alt_d, {State::open_files_menu}},
        {MenuItem::chart, key::up, highlight(MenuItem::chart)},
        {MenuItem::chart, key::esc, highlight(MenuItem::chart)},
        {MenuItem::chart, 0x1E41, highlight(MenuItem::chart), 296},
        {MenuItem::quiz, 0x1071, highlight(MenuItem::quiz), 368},
        {std::nullopt, key::c_caron, highlight(MenuItem::info)},
        {MenuItem::chart, key::Z_caron, highlight(MenuItem::chart)},
    };
    for (const auto& c : cases) {
        BarSession s;
        // No case moves the pointer to 0, so finding it there afterwards means that it was left
        // alone.
        s.ctx.mouse.pointer_x = 0;
        s.fake.input.key(c.key);
        auto move = s.step(c.from ? highlight(*c.from) : Move{State::idle_menu_bar});
        ASSERT_TRUE(move) << std::hex << c.key;
        EXPECT_EQ(*move, c.to) << std::hex << c.key;
        EXPECT_EQ(s.ctx.mouse.pointer_x, c.pointer_x < 0 ? 0 : c.pointer_x) << std::hex << c.key;
    }
}

TEST(MenuBar, LeavingAHighlightedItemDrawsItPlainFirst) {
    BarSession s;
    s.fake.input.key(key::alt_d);
    EXPECT_EQ(s.step(highlight(MenuItem::chart)), Move{State::open_files_menu});
    // Column 40 is the second letter of Abeceda, hence black on light grey and not the red of the
    // first letter.
    EXPECT_EQ(s.attr(40, 1), 0x70);  // Abeceda no longer green
}

TEST(MenuBar, EveryScreenClosesOntoTheBarAsItFoundItHoweverOften) {
    // Each screen opened by key or by Enter and closed again, three times over:
    // hides and shows must balance, or the pointer stays hidden on the bar.
    const std::vector<std::uint16_t> paths[] = {
        {key::alt_i, 'x'}, {'i', key::enter, 'x'}, {key::alt_u, 'x'}, {'u', key::enter, 'x'},
        {key::alt_k, 'n'}, {'k', key::enter, 'n'}, {key::alt_a, key::esc}, {'a', key::enter, key::esc},
        {key::alt_p, key::esc}, {'p', key::enter, key::esc}, {key::alt_d, key::esc}, {'d', key::enter, key::esc},
        {key::alt_q, 'x', key::enter},
    };
    for (const auto& path : paths) {
        BarSession s;
        for (int round = 0; round < 3; ++round)
            for (auto k : path) s.fake.input.key(k);
        Move move{State::idle_menu_bar};
        int bar_visits = 0;
        // The last visit to the bar finds no key left, so step returns nothing and the loop ends
        // before counting it. Three rounds thus give 3 visits, though the window and colours are
        // checked a fourth time.
        for (;;) {
            if (move.state == State::idle_menu_bar) {
                // Every screen closes onto the whole screen, black on light grey.
                EXPECT_EQ(s.ctx.con.window(), Rect{}) << std::hex << path[0];
                EXPECT_EQ(s.ctx.con.text_color(), 0) << std::hex << path[0];
                EXPECT_EQ(s.ctx.con.back_color(), 7) << std::hex << path[0];
            }
            auto next = s.step(move);
            if (!next) break;
            // The idle bar reads its key with the pointer shown.
            if (move.state == State::idle_menu_bar) {
                ++bar_visits;
                EXPECT_TRUE(s.ctx.mouse.visible()) << std::hex << path[0] << " visit " << bar_visits;
            }
            move = *next;
        }
        EXPECT_EQ(bar_visits, 3) << std::hex << path[0];
    }
}

TEST(MenuBar, TheStateLoopReplacesStatesWithoutGrowing) {
    // A long session of moves between bar states: each move is a value, nothing nests.
    BarSession s;
    // The first Right highlights Info, Left then wraps to Kraj and the next Right wraps back to
    // Info. Each key makes one move, so 2000 keys must give exactly 2000; an extra move caused by
    // the resting pointer would raise the count.
    for (int i = 0; i < 2000; ++i) s.fake.input.key(i % 2 ? key::left : key::right);
    Move move{State::idle_menu_bar};
    int moves = 0;
    while (auto next = s.step(move)) {
        move = *next;
        ++moves;
    }
    EXPECT_EQ(moves, 2000);
    EXPECT_EQ(move.state, State::highlighted_item);
}

}  // namespace
}  // namespace pisko::test
