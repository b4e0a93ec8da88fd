#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/chart/chart.h"
#include "support/session.h"

namespace pisko::test {
namespace {

constexpr std::uint8_t kMarker = 0x10;
constexpr std::uint8_t kBlackOnGrey = 0x70;

// The program as the menu bar hands it to the chart: desktop painted, factory
// parameters (800 Hz, 100 ms), black on light grey.
struct ChartSession : Session {
    ChartSession(int marker_col = 5, int marker_row = 2) {
        desktop();
        ctx.memory.chart.marker_col = static_cast<std::int8_t>(marker_col);
        ctx.memory.chart.marker_row = static_cast<std::int8_t>(marker_row);
    }

    // Opens the chart and steps its states until it closes or the script runs
    // out; the moves made after the opening, in order.
    std::vector<Move> open_and_run() {
        std::vector<Move> moves;
        Move m = open_chart(ctx);
        while (auto next = step(m)) {
            moves.push_back(*next);
            if (next->state != State::chart) break;
            m = *next;
        }
        return moves;
    }

    Cell cell_at_marker(int col, int row) const { return ctx.con.grid.at(col + 4, row + 2); }
    std::pair<int, int> marker() const { return {ctx.memory.chart.marker_col, ctx.memory.chart.marker_row}; }
};

// The edges a code ("." and "-") sounds at 800 Hz with 100 ms units from t;
// t is left where the last element's silence ends.
std::vector<ToneEdge> edges_of(std::string_view code, std::uint64_t& t) {
    std::vector<ToneEdge> edges;
    for (char element : code) {
        std::uint64_t length = element == '.' ? 100 : 300;
        edges.push_back({t, 800});
        edges.push_back({t + length, 0});
        t += length + 100;
    }
    return edges;
}

// A chart entry as the user sees it: screen row and columns, marker, sound.
struct CellCase {
    std::string name;
    int row, first_col, last_col;
    std::pair<int, int> marker;
    std::string code;
    bool closing_wait;
};

std::vector<CellCase> sounding_cells() {
    std::vector<CellCase> cases;
    const std::string columns[] = {"ABCDEFGHIJKL", "MNOPQRSTUVWX", "YZ1234567890"};
    const char* const codes[3][12] = {
        {".-", "-...", "-.-.", "-..", ".", "..-.", "--.", "....", "..", ".---", "-.-", ".-.."},
        {"--", "-.", "---", ".--.", "--.-", ".-.", "...", "-", "..-", "...-", ".--", "-..-"},
        {"-.--", "--..", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.", "-----"},
    };
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 12; ++r) {
            char ch = columns[c][static_cast<std::size_t>(r)];
            const std::string code = codes[c][r];
            int first = 11 + 24 * c;
            cases.push_back({std::string(1, ch), r + 4, first, first + 2 * static_cast<int>(code.size()),
                             {5 + 24 * c, r + 2}, code, true});
        }
    }
    cases.push_back({"dot legend", 18, 11, 28, {5, 16}, ".", false});
    cases.push_back({"dash legend", 19, 11, 26, {5, 17}, "-", false});
    return cases;
}

TEST(Chart, AltAOpensTheChartAndAClickOnKSoundsDashDotDash) {
    Session s;
    s.fake.input.key(key::alt_a);
    s.fake.input.click(12, 14);
    EXPECT_EQ(s.run().status, -1);  // still in the chart when the script ran out
    std::uint64_t t = 0;
    EXPECT_EQ(s.fake.speaker.edges, edges_of("-.-", t));
    EXPECT_EQ(s.text(9, 14, 3), "\x10 K");
    EXPECT_EQ(s.text(9, 4, 3), "  A");
}

TEST(Chart, OpeningDrawsTheBoxShadowStatusAndDimmedLetters) {
    ChartSession s;
    EXPECT_EQ(open_chart(s.ctx), (Move{State::chart}));
    EXPECT_EQ(s.text(1, 25, 54), " [\xFE] Lista Morseovog koda" + std::string(29, ' '));
    for (int col : {3, 10, 29, 39, 48, 57, 75}) EXPECT_EQ(s.attr(col, 1), 0x78) << col;
    const std::string bar(67, '\xC4');
    EXPECT_EQ(s.text(5, 3, 71), " \xDA" + bar + "\xBF ");
    EXPECT_EQ(s.text(5, 4, 71), " \xB3    A . _" + std::string(19, ' ') + "M _ _" + std::string(19, ' ') +
                                    "Y _ . _ _" + std::string(6, ' ') + "\xB3 ");
    EXPECT_EQ(s.text(5, 15, 71), " \xB3    L . _ . ." + std::string(15, ' ') + "X _ . . _" + std::string(15, ' ') +
                                     "0 _ _ _ _ _" + std::string(4, ' ') + "\xB3 ");
    const std::string blank = " \xB3" + std::string(67, ' ') + "\xB3 ";
    for (int row : {16, 17, 20}) EXPECT_EQ(s.text(5, row, 71), blank) << row;
    EXPECT_EQ(s.text(5, 18, 71), " \xB3    .  'kratki signal'" + std::string(45, ' ') + "\xB3 ");
    EXPECT_EQ(s.text(5, 19, 71), " \xB3    _  'dugi signal'" + std::string(47, ' ') + "\xB3 ");
    EXPECT_EQ(s.text(5, 21, 71), " \xB3    Izlaz" + std::string(58, ' ') + "\xB3 ");
    EXPECT_EQ(s.text(5, 22, 71), " \xC0" + bar + "\xD9 ");
    for (int row = 3; row <= 22; ++row)
        for (int col = 5; col <= 75; ++col) ASSERT_EQ(s.attr(col, row), kBlackOnGrey) << col << "," << row;
    // The shadow; the window's spare row 23 keeps the desktop where no shadow falls.
    EXPECT_EQ(s.text(76, 3, 2), "\xB0\xB0");
    for (int row = 4; row <= 23; ++row) EXPECT_EQ(s.text(76, row, 2), "\xB2\xB2") << row;
    EXPECT_EQ(s.text(5, 23, 73), "\xB0\xB0" + std::string(71, '\xB2'));
    EXPECT_EQ(s.ctx.con.window(), (Rect{1, 1, 80, 25}));

    s.open_and_run();
    EXPECT_EQ(s.cell_at_marker(5, 2), (Cell{kMarker, kBlackOnGrey}));
    EXPECT_TRUE(s.ctx.mouse.visible());
}

TEST(Chart, LeftClickOnEachCellsFirstAndLastColumnSoundsItAndMovesTheMarker) {
    for (const CellCase& c : sounding_cells()) {
        // The cell shows its character and code (or label) over exactly its hit area.
        {
            ChartSession s;
            open_chart(s.ctx);
            EXPECT_NE(s.text(c.first_col, c.row, 1), " ") << c.name;
            EXPECT_NE(s.text(c.last_col, c.row, 1), " ") << c.name;
            EXPECT_EQ(s.text(c.last_col + 1, c.row, 1), " ") << c.name;
        }
        for (int col : {c.first_col, c.last_col}) {
            ChartSession s;
            s.ctx.text.buffer[0] = 'Q';
            s.ctx.text.length = 1;
            s.fake.input.click_px((col - 1) * 8, (c.row - 1) * 8);
            std::vector<char> marker_cells_during_sound;
            s.fake.speaker.on_delay = [&](std::uint64_t) {
                marker_cells_during_sound.push_back(static_cast<char>(s.cell_at_marker(5, 2).ch));
                marker_cells_during_sound.push_back(
                    static_cast<char>(s.cell_at_marker(c.marker.first, c.marker.second).ch));
            };

            EXPECT_EQ(s.open_and_run(), (std::vector<Move>{{State::chart}})) << c.name << " " << col;
            std::uint64_t t = 0;
            EXPECT_EQ(s.fake.speaker.edges, edges_of(c.code, t)) << c.name << " " << col;
            EXPECT_EQ(s.fake.speaker.now_ms, c.closing_wait ? t + 300 : t) << c.name << " " << col;
            EXPECT_EQ(s.marker(), c.marker) << c.name;
            EXPECT_EQ(s.cell_at_marker(c.marker.first, c.marker.second).ch, kMarker) << c.name;
            if (c.marker != std::pair{5, 2}) {
                EXPECT_EQ(s.cell_at_marker(5, 2).ch, ' ') << c.name;
            }
            for (char ch : marker_cells_during_sound) ASSERT_EQ(ch, ' ') << c.name;
            EXPECT_EQ(s.ctx.text.buffer[0], 'Q');
            EXPECT_EQ(s.ctx.text.length, 1);
        }
    }
}

TEST(Chart, LeftClickOnePixelOutsideACellOrWithBothButtonsDoesNothing) {
    struct Press {
        int x, y, buttons;
    };
    std::vector<Press> presses = {
        {64, 104, 1},   // the marker column beside K
        {136, 104, 1},  // between K's code and W
        {296, 0, 1},    // the menu bar
        {32, 104, 1},   // the frame
        {80, 120, 1},   // a blank row
        {0, 184, 1},    // outside the box
        {80, 104, 3},   // K with both buttons
    };
    for (const CellCase& c : sounding_cells()) {
        int y = (c.row - 1) * 8, min_x = (c.first_col - 1) * 8, max_x = (c.last_col - 1) * 8;
        for (Press p : {Press{min_x - 1, y, 1}, Press{max_x + 1, y, 1}, Press{min_x, y - 1, 1}, Press{max_x, y + 1, 1}})
            presses.push_back(p);
    }
    for (Press p : presses) {
        ChartSession s(29, 7);
        s.fake.speaker.limit_ms = 0;  // a wrong hit would sound for as long as the button is held
        // An exact pixel: the pointer placed there with the button held.
        mouse_move(s.ctx, p.x, p.y);
        s.ctx.mouse.held_buttons = p.buttons;
        EXPECT_TRUE(s.open_and_run().empty()) << p.x << "," << p.y;  // polled until the script ran out
        EXPECT_TRUE(s.fake.speaker.edges.empty()) << p.x << "," << p.y;
        EXPECT_EQ(s.marker(), (std::pair{29, 7}));
        EXPECT_EQ(s.cell_at_marker(29, 7).ch, kMarker);
    }
}

TEST(Chart, HeldLeftButtonSoundsTheCharacterAgainAndAgain) {
    ChartSession s;
    s.fake.input.mouse_px(80, 104, 1);  // K, never released
    s.fake.speaker.limit_ms = 3 * 1300;
    std::vector<Move> moves = s.open_and_run();
    EXPECT_EQ(moves, (std::vector<Move>(3, Move{State::chart})));
    std::vector<ToneEdge> expected;
    for (std::uint64_t rep = 0; rep < 3; ++rep) {
        std::uint64_t t = rep * 1300;
        for (ToneEdge e : edges_of("-.-", t)) expected.push_back(e);
    }
    expected.push_back({3900, 800});  // the fourth, cut off by the end of the session
    EXPECT_EQ(s.fake.speaker.edges, expected);
    EXPECT_EQ(s.marker(), (std::pair{5, 12}));
}

// A key read in the chart from a marker position: where the marker goes, what
// it sounds, whether the chart closes.
struct KeyCase {
    std::pair<int, int> from;
    std::uint16_t key;
    std::pair<int, int> to;
    std::string code = "";
    bool closing_wait = false;
    bool closes = false;
};

TEST(Chart, KeysMoveTheMarkerSoundOrClose) {
    using namespace key;
    const std::pair<int, int> A{5, 2}, E{5, 6}, F{5, 7}, R{29, 7}, Z{53, 3}, six{53, 9}, L{5, 13}, X{29, 13},
        zero{53, 13}, W{29, 12}, dot{5, 16}, dash{5, 17}, izlaz{5, 19};
    const KeyCase cases[] = {
        // Arrows among the entries.
        {A, up, A}, {E, down, F}, {F, up, E}, {E, right, {29, 6}}, {R, right, {53, 7}}, {six, right, six},
        {E, left, E}, {R, left, F}, {six, left, {29, 9}},
        // Down from the last row to the legends, and along them to the exit row.
        {L, down, dot}, {X, down, dot}, {zero, down, dot}, {X, up, W}, {zero, right, zero}, {X, left, L},
        {dot, down, dash}, {dot, up, L}, {dot, right, dot}, {dot, left, dot},
        {dash, down, izlaz}, {dash, up, dot}, {dash, right, dash}, {dash, left, dash},
        {izlaz, down, izlaz}, {izlaz, up, dash}, {izlaz, right, izlaz}, {izlaz, left, izlaz},
        {six, page_up, A}, {R, page_down, izlaz},
        // Character keys: plain ones move silently, Alt ones sound too.
        {A, 0x256B, {5, 12}}, {A, 0x254B, {5, 12}}, {A, alt_k, {5, 12}, "-.-", true},
        {A, 0x082F, {53, 10}}, {A, 0x0B3D, zero}, {A, 0x8100, zero, "-----", true},
        {A, 0x0221, {53, 4}}, {A, 0x7800, {53, 4}, ".----", true}, {A, 0x1559, {53, 2}}, {A, 0x2C00, Z, "--..", true},
        {izlaz, 0x1E61, A}, {dot, 0x1200, E, ".", true},
        // Enter sounds what the marker points at; only letters get the closing wait.
        {{5, 12}, enter, {5, 12}, "-.-", true}, {dot, enter, dot, "."}, {dash, enter, dash, "-"},
        {izlaz, enter, izlaz, "", false, true}, {R, esc, R, "", false, true}, {izlaz, esc, izlaz, "", false, true},
        // Keys not in the tables: the numeric keypad's 1, Space, Tab, Home, End, F1.
        {R, 0x4F31, R}, {R, 0x3920, R}, {R, 0x0F09, R}, {R, 0x4700, R}, {R, 0x4F00, R}, {R, 0x3B00, R},
        // Croatian letters.
        {R, s_caron, R}, {R, C_acute, R}, {R, z_caron, R},
    };
    for (const KeyCase& c : cases) {
        std::string label = std::to_string(c.from.first) + "," + std::to_string(c.from.second) + " key " +
                            std::to_string(c.key);
        ChartSession s(c.from.first, c.from.second);
        s.fake.input.key(c.key);
        std::vector<Move> moves = s.open_and_run();
        EXPECT_EQ(moves.front(), (Move{c.closes ? State::idle_menu_bar : State::chart})) << label;
        EXPECT_EQ(s.marker(), c.to) << label;
        std::uint64_t t = 0;
        EXPECT_EQ(s.fake.speaker.edges, edges_of(c.code, t)) << label;
        EXPECT_EQ(s.fake.speaker.now_ms, c.closing_wait ? t + 300 : t) << label;
        if (c.closes) continue;
        // The box looks exactly as a chart freshly opened with the marker there.
        ChartSession fresh(c.to.first, c.to.second);
        fresh.open_and_run();
        for (int row = 3; row <= 23; ++row)
            EXPECT_EQ(s.text(5, row, 73), fresh.text(5, row, 73)) << label << " row " << row;
    }
}

TEST(Chart, ClosingPutsTheScreenBackAndTheMarkerStaysForTheNextOpening) {
    struct CloseCase {
        std::string name;
        std::function<void(FakeInput&)> script;
        std::pair<int, int> marker_after;
    };
    const CloseCase cases[] = {
        {"right button", [](FakeInput& in) { in.click_px(400, 100, 2); }, {29, 7}},
        {"Esc", [](FakeInput& in) { in.key(key::esc); }, {29, 7}},
        {"Izlaz", [](FakeInput& in) { in.click_px(112, 160); }, {5, 19}},
        {"Page Down, Enter", [](FakeInput& in) { in.keys({key::page_down, key::enter}); }, {5, 19}},
    };
    for (const CloseCase& c : cases) {
        ChartSession s(29, 7);
        EXPECT_FALSE(s.step({State::idle_menu_bar}));  // the bar as the user sees it
        // Something different in every cell under the box, so a misplaced restore shows.
        for (int row = 2; row <= 24; ++row)
            for (int col = 1; col <= 80; ++col)
                s.ctx.con.grid.at(col, row) = Cell{static_cast<std::uint8_t>(col * 3 + row), static_cast<std::uint8_t>(row)};
        const CellGrid before = s.ctx.con.grid;
        const int shows_before = s.ctx.mouse.show_count;

        c.script(s.fake.input);
        std::vector<Move> moves = s.open_and_run();
        EXPECT_EQ(moves.back(), (Move{State::idle_menu_bar})) << c.name;
        EXPECT_TRUE(s.fake.speaker.edges.empty()) << c.name;
        EXPECT_EQ(s.marker(), c.marker_after) << c.name;
        EXPECT_EQ(s.ctx.con.window(), (Rect{1, 1, 80, 25})) << c.name;
        EXPECT_EQ(s.ctx.mouse.show_count, shows_before - 1) << c.name;  // hidden once, for the bar to show
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(s.row(row), [&] {
                std::string r;
                for (int col = 1; col <= 80; ++col) r += static_cast<char>(before.at(col, row).ch);
                return r;
            }()) << c.name << " row " << row;

        s.step({State::idle_menu_bar});  // redraws the bar and blanks the status line
        EXPECT_TRUE(s.ctx.con.grid == before) << c.name;

        s.open_and_run();
        EXPECT_EQ(s.cell_at_marker(c.marker_after.first, c.marker_after.second).ch, kMarker) << c.name;
    }
}

}  // namespace
}  // namespace pisko::test
