#include <gtest/gtest.h>

#include "screens/leaving/leaving.h"
#include "support/session.h"

namespace pisko::test {
namespace {

constexpr const char* kCfg = "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100";

struct LeavingSession : Session {
    LeavingSession() {
        fake.files.add_dir("/work");
        fake.files.change_dir("/work");
        fake.files.add_file("/work/pisko.cfg", kCfg);
    }
};

TEST(Leaving, ConfirmationBoxAndItsQuestion) {
    LeavingSession s;
    CellGrid box;
    s.fake.input.keys({key::alt_k, 'n'});
    s.fake.input.on_read_key = [&] {
        if (s.ctx.con.grid.at(9, 10).ch == 0xDA) box = s.ctx.con.grid;
    };
    s.run();
    auto at = [&](int col, int row) { return box.at(col, row); };
    std::string line;
    for (int c = 22; c <= 58; ++c) line += static_cast<char>(at(c, 11).ch);
    EXPECT_EQ(line, "Zaista zelite izlaz iz Pisko-a (d/n)?");
    EXPECT_EQ(at(45, 11).attr, 0x71);  // "Pisko" in blue
    EXPECT_EQ(at(44, 11).attr, 0x70);
    EXPECT_EQ(at(71, 12).ch, 0xD9);
    EXPECT_EQ(at(73, 11).ch, 0xB2);  // shadow
    EXPECT_EQ(at(10, 13).ch, 0xB2);
    EXPECT_EQ(at(9, 13).ch, 0xB0);
    std::string status;
    for (int c = 1; c <= 24; ++c) status += static_cast<char>(at(c, 25).ch);
    EXPECT_EQ(status, " [\xFE] Izlazak iz programa");
}

struct AnswerCase {
    const char* name;
    std::vector<FakeInput::Event> confirm;  // how the confirmation is answered
    bool leaves;
};

TEST(Leaving, ConfirmationAnswers) {
    const AnswerCase cases[] = {
        {"d", {std::uint16_t{0x2064}}, true},
        {"D is no", {std::uint16_t{0x2044}}, false},
        {"n", {std::uint16_t{0x316E}}, false},
        {"Esc", {key::esc}, false},
        {"a Croatian letter", {key::d_stroke}, false},
        {"click d", {MouseReport{54, 11, 1}}, true},
        {"click n", {MouseReport{56, 11, 1}}, false},
    };
    for (const auto& c : cases) {
        LeavingSession s;
        s.fake.input.key(key::alt_k);
        CellGrid before;
        s.fake.input.on_read_key = [&] {
            if (before.at(1, 1).ch == ' ' && s.ctx.con.grid.at(3, 1).ch == 'I') before = s.ctx.con.grid;
        };
        for (const auto& e : c.confirm) {
            if (auto* k = std::get_if<std::uint16_t>(&e)) s.fake.input.key(*k);
            if (auto* m = std::get_if<MouseReport>(&e)) s.fake.input.mouse(m->col, m->row, m->buttons);
        }
        ProgramEnd end = s.run();
        if (c.leaves) {
            EXPECT_EQ(end.status, 0) << c.name;
            EXPECT_EQ(s.ctx.con.grid.at(40, 12), (Cell{' ', 0x07})) << c.name;  // black screen
            EXPECT_EQ(s.ctx.con.cursor_shape(), 2) << c.name;
        } else {
            EXPECT_EQ(end.status, -1) << c.name;  // back on the bar, waiting
            EXPECT_EQ(s.ctx.con.grid.at(40, 11), (Cell{0xB0, 0x71})) << c.name;  // box gone
            if (std::holds_alternative<std::uint16_t>(c.confirm[0])) {  // a click leaves the pointer over an item
                EXPECT_EQ(s.text(1, 25, 54), std::string(54, ' ')) << c.name;
            }
        }
    }
}

TEST(Leaving, ClicksElsewhereAndTheRightButtonDoNothing) {
    LeavingSession s;
    s.fake.input.key(key::alt_k);
    s.fake.input.mouse(54, 11, 2);  // right button on "d"
    s.fake.input.mouse(55, 11, 1);  // the slash
    s.fake.input.mouse(54, 12, 1);
    s.fake.input.mouse(54, 11, 3);  // both buttons
    EXPECT_EQ(s.run().status, -1);
    EXPECT_EQ(s.text(22, 11, 6), "Zaista");
}

struct SaveCase {
    const char* name;
    std::vector<std::uint16_t> keys_after_change;
    std::vector<MouseReport> clicks;
    bool saved;
};

TEST(Leaving, SaveQuestionOnlyWhenAParameterChanged) {
    // Unchanged: no question, the file stays as it was.
    {
        LeavingSession s;
        s.fake.files.add_file("/work/pisko.cfg", "x=800\ny=100");
        s.fake.input.keys({key::alt_k, 'd'});
        EXPECT_EQ(s.run().status, 0);
        EXPECT_EQ(s.fake.files.files.at("/work/pisko.cfg"), "x=800\ny=100");
    }
    const SaveCase cases[] = {
        {"d saves", {'d'}, {}, true},
        {"D does not", {'D'}, {}, false},
        {"Esc does not", {key::esc}, {}, false},
        {"click d saves", {}, {{64, 11, 1}}, true},
        {"click n does not", {}, {{66, 11, 1}}, false},
    };
    for (const auto& c : cases) {
        LeavingSession s;
        s.fake.input.keys({key::alt_k, 'd'});
        for (auto k : c.keys_after_change) s.fake.input.key(k);
        for (auto m : c.clicks) s.fake.input.mouse(m.col, m.row, m.buttons);
        CellGrid question;
        s.fake.input.on_read_key = [&] { question = s.ctx.con.grid; };
        // The unit length was changed in this run (as the parameters menu would).
        s.fake.speaker.on_delay = nullptr;
        s.ctx.memory.parameters.row = 0;
        std::optional<ProgramEnd> end;
        s.fake.input.on_read_key = [&] {
            s.ctx.params.unit_ms = 60;
            question = s.ctx.con.grid;
        };
        end = s.run();
        EXPECT_EQ(end->status, 0) << c.name;
        EXPECT_EQ(s.fake.files.files.at("/work/pisko.cfg"),
                  c.saved ? "[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=60" : kCfg)
            << c.name;
        EXPECT_EQ(s.fake.files.current_dir(), "/work") << c.name;
    }
}

TEST(Leaving, TheSaveQuestionIsWrittenIntoTheExitBox) {
    LeavingSession s;
    s.fake.input.keys({key::alt_k, 'd', 'n'});
    CellGrid shown;
    s.fake.input.on_read_key = [&] {
        s.ctx.params.frequency_hz = 600;
        shown = s.ctx.con.grid;
    };
    EXPECT_EQ(s.run().status, 0);
    std::string line;
    for (int c = 12; c <= 68; ++c) line += static_cast<char>(shown.at(c, 11).ch);
    EXPECT_EQ(line, "Zelite li sacuvati trenutne vrijednosti parametara (d/n)?");
    EXPECT_EQ(shown.at(9, 11).ch, 0xB3);  // the frame stays
    EXPECT_EQ(shown.at(71, 11).ch, 0xB3);
}

TEST(Leaving, ChangedAndSetBackCountsAsUnchanged) {
    LeavingSession s;
    s.fake.input.keys({key::alt_k, 'd'});
    s.fake.input.on_read_key = [&] {
        s.ctx.params.frequency_hz = 600;
        s.ctx.params.frequency_hz = 800;
    };
    EXPECT_EQ(s.run().status, 0);
    EXPECT_EQ(s.fake.files.files.at("/work/pisko.cfg"), kCfg);
}

TEST(Leaving, CtrlBreakShowsTheReproachWaitsTenSecondsAndSavesNothing) {
    LeavingSession s;
    s.fake.input.key(key::alt_i);  // a box polls the keyboard when the break comes
    s.fake.input.on_read_key = [&] {
        s.ctx.params.frequency_hz = 600;
        s.fake.input.interrupt();
    };
    s.fake.input.key('x');
    ProgramEnd end = s.run();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(s.fake.speaker.now_ms, 10000u);
    EXPECT_EQ(s.fake.display.bells, 1);
    EXPECT_EQ(s.text(1, 1, 76), "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.");
    EXPECT_EQ(s.text(1, 2, 15), "Stay beautiful!");
    EXPECT_EQ(s.attr(1, 1), 0x07);  // light grey on the window cleared to black
    EXPECT_EQ(s.attr(1, 2), 0x07);
    EXPECT_EQ(s.attr(77, 1), 0x00);
    EXPECT_EQ(end.farewell,
              "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.\nStay beautiful!\n");
    EXPECT_EQ(s.fake.files.files.at("/work/pisko.cfg"), kCfg);
}

TEST(Leaving, AnArrowThatClosedABoxIsNotTakenForTheNextAnswer) {
    // The arrow's character 0 closes each box; its scan code must not answer
    // the exit confirmation that follows.
    for (std::uint16_t opens : {key::alt_i, key::alt_u, key::alt_k}) {
        LeavingSession s;
        s.fake.input.keys({opens, key::up, key::alt_k, 'd'});
        EXPECT_EQ(s.run().status, 0) << std::hex << opens;
    }
}

// Ctrl-Break while a state polls with a box window active clears only that
// box; the reproach is written as standard output writes: from the box's
// top-left corner, on to the screen's right edge and on from the left edge of
// the next row, and "Stay beautiful!" at the left edge of the row after it.
TEST(Leaving, CtrlBreakInABoxWritesTheReproachFromTheBoxCornerToTheScreenEdge) {
    const std::string reproach = "Iz programa se moze izaci i na manje brutalan nacin! Za kaznu pricekaj 10 s.";
    const std::string farewell = "Stay beautiful!";
    struct Case {
        const char* state;
        std::vector<std::uint16_t> keys;  // to the state; the break comes with the next key
        Rect box;                         // the window active while it polls
    };
    const Case cases[] = {
        {"idle menu bar", {}, {1, 1, 80, 25}},
        {"exit box", {key::alt_k}, {1, 1, 80, 25}},  // polls with the whole screen active
        {"chart", {key::alt_a}, {5, 3, 75, 23}},
        {"hangman", {key::alt_q}, {20, 7, 60, 16}},
        {"save question", {key::alt_k, 'd'}, {8, 10, 72, 12}},
        {"editor", {key::alt_d, key::alt_p}, {9, 5, 71, 13}},
        {"browser", {key::alt_d, key::alt('C')}, {5, 3, 75, 20}},
    };
    for (const Case& c : cases) {
        LeavingSession s;
        std::size_t read = 0;
        CellGrid before{};
        Rect polling{};
        s.fake.input.on_read_key = [&] {
            s.ctx.params.frequency_hz = 600;  // so that leaving asks whether to save
            // Taken at the key test that finds the key, before the state reads it.
            if (++read <= c.keys.size()) return;
            s.fake.input.interrupt();
            before = s.ctx.con.grid;
            polling = s.ctx.con.window();
        };
        for (std::uint16_t k : c.keys) s.fake.input.key(k);
        s.fake.input.key('x');
        ASSERT_EQ(s.run().status, 0) << c.state;
        EXPECT_EQ(polling, c.box) << c.state;

        // The screen as it was, the box cleared to black (in the text colour
        // then in effect), the two texts in light grey on black.
        const Cell blank = s.ctx.con.grid.at(c.box.right, c.box.bottom);
        EXPECT_EQ(blank.ch, ' ') << c.state;
        EXPECT_EQ(blank.attr & 0xF0, 0) << c.state;
        CellGrid expected = before;
        for (int row = c.box.top; row <= c.box.bottom; ++row)
            for (int col = c.box.left; col <= c.box.right; ++col) expected.at(col, row) = blank;
        int at = (c.box.top - 1) * kScreenCols + c.box.left - 1;
        for (char ch : reproach) expected.cells[static_cast<std::size_t>(at++)] = Cell{static_cast<std::uint8_t>(ch), 0x07};
        at = (at / kScreenCols + 1) * kScreenCols;  // the line break: the next row's left edge
        for (char ch : farewell) expected.cells[static_cast<std::size_t>(at++)] = Cell{static_cast<std::uint8_t>(ch), 0x07};
        auto text = [](const CellGrid& g, int row) {
            std::string t;
            for (int col = 1; col <= kScreenCols; ++col) t += static_cast<char>(g.at(col, row).ch);
            return t;
        };
        for (int row = 1; row <= kScreenRows; ++row)
            EXPECT_EQ(text(s.ctx.con.grid, row), text(expected, row)) << c.state << ", row " << row;
        EXPECT_TRUE(s.ctx.con.grid == expected) << c.state;
        EXPECT_EQ(s.ctx.con.window(), c.box) << c.state;
    }
}

}  // namespace
}  // namespace pisko::test
