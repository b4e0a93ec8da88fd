/*
 * Shows the Morse chart as a box over the desktop and lets clicks and keys move a marker among its
 * entries and sound them. One table gives each entry its pixel area, marker place and sound, so
 * drawing, clicks and keys agree. open_chart must run first, as it saves the screen beneath and
 * draws the box. chart then draws the marker, waits for an input it can act on and usually names
 * itself as the next state, so the marker's new place, kept in ctx.memory.chart, is drawn on
 * re-entry. Closing puts the saved screen back.
 */
#include "screens/chart/chart.h"

#include <array>
#include <string>
#include <string_view>

#include "base/keys.h"
#include "signal/morse_table.h"
#include "signal/signalling.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// The window is 71 columns by 21 rows, one row more than the 20-line box (rows 3 to 22), so the
// box's last character does not land in the window's last cell.
constexpr int kLeft = 5, kTop = 3, kRight = 75, kBottom = 23;  // the chart window
constexpr int kBoxBottom = 22;
constexpr int kSavedRight = 77;  // the box and its shadow
constexpr int kLineWidth = kRight - kLeft + 1;
constexpr int kBoxLines = 20;

enum class CellSound : std::uint8_t { character, dot, dash, close };

// One entry of the chart: what a left click must hit (pixels), where the marker
// goes (chart-window column and row), and what it sounds.
struct ChartCell {
    char ch;  // the letter or digit; 0 for the legends and the exit row
    int y;
    int min_x, max_x;
    int col, row;
    CellSound sound;
};

// Pixels follow from the marker's place at 8 per character cell: y is (row + 1) * 8 and min_x is
// (col + 5) * 8, the left edge of the entry's text. max_x is the left edge of its last character.
// For A, column 5 and row 2 give y 24 and min_x 80, and the five characters of "A . _" give max_x
// 80 + 4 * 8 = 112. Moving an entry or changing its text means changing these numbers too.
constexpr std::array<ChartCell, 39> kCells = {{
    {'A', 24, 80, 112, 5, 2, CellSound::character},
    {'B', 32, 80, 144, 5, 3, CellSound::character},
    {'C', 40, 80, 144, 5, 4, CellSound::character},
    {'D', 48, 80, 128, 5, 5, CellSound::character},
    {'E', 56, 80, 96, 5, 6, CellSound::character},
    {'F', 64, 80, 144, 5, 7, CellSound::character},
    {'G', 72, 80, 128, 5, 8, CellSound::character},
    {'H', 80, 80, 144, 5, 9, CellSound::character},
    {'I', 88, 80, 112, 5, 10, CellSound::character},
    {'J', 96, 80, 144, 5, 11, CellSound::character},
    {'K', 104, 80, 128, 5, 12, CellSound::character},
    {'L', 112, 80, 144, 5, 13, CellSound::character},
    {'M', 24, 272, 304, 29, 2, CellSound::character},
    {'N', 32, 272, 304, 29, 3, CellSound::character},
    {'O', 40, 272, 320, 29, 4, CellSound::character},
    {'P', 48, 272, 336, 29, 5, CellSound::character},
    {'Q', 56, 272, 336, 29, 6, CellSound::character},
    {'R', 64, 272, 320, 29, 7, CellSound::character},
    {'S', 72, 272, 320, 29, 8, CellSound::character},
    {'T', 80, 272, 288, 29, 9, CellSound::character},
    {'U', 88, 272, 320, 29, 10, CellSound::character},
    {'V', 96, 272, 336, 29, 11, CellSound::character},
    {'W', 104, 272, 320, 29, 12, CellSound::character},
    {'X', 112, 272, 336, 29, 13, CellSound::character},
    {'Y', 24, 464, 528, 53, 2, CellSound::character},
    {'Z', 32, 464, 528, 53, 3, CellSound::character},
    {'1', 40, 464, 544, 53, 4, CellSound::character},
    {'2', 48, 464, 544, 53, 5, CellSound::character},
    {'3', 56, 464, 544, 53, 6, CellSound::character},
    {'4', 64, 464, 544, 53, 7, CellSound::character},
    {'5', 72, 464, 544, 53, 8, CellSound::character},
    {'6', 80, 464, 544, 53, 9, CellSound::character},
    {'7', 88, 464, 544, 53, 10, CellSound::character},
    {'8', 96, 464, 544, 53, 11, CellSound::character},
    {'9', 104, 464, 544, 53, 12, CellSound::character},
    {'0', 112, 464, 544, 53, 13, CellSound::character},
    {0, 136, 80, 216, 5, 16, CellSound::dot},
    {0, 144, 80, 200, 5, 17, CellSound::dash},
    {0, 160, 80, 112, 5, 19, CellSound::close},
}};

// The texts of the legends and the exit row, two columns right of the marker.
struct CellLabel {
    int row;
    const char* text;
};
constexpr CellLabel kLabels[] = {
    {16, ".  'kratki signal'"},
    {17, "_  'dugi signal'"},
    {19, "Izlaz"},
};

// The keys that reach a character: two that only move the marker, Alt to sound it too.
struct CharacterKeys {
    char ch;
    std::uint16_t plain, shifted, alt;
};

// The 26 letters and 10 digits fill the 36 places exactly. For a letter, plain is the lower-case
// key and shifted the capital.
constexpr std::array<CharacterKeys, 36> make_character_keys() {
    std::array<CharacterKeys, 36> keys{};
    std::size_t i = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys[i++] = {c, key::letter(static_cast<char>(c - 'A' + 'a')), key::letter(c), key::alt(c)};
    for (char d : std::string_view("1234567890")) keys[i++] = {d, key::digit(d), key::shifted_digit(d), key::alt_digit(d)};
    return keys;
}
constexpr std::array<CharacterKeys, 36> kCharacterKeys = make_character_keys();

// chart_key uses the result without a null check, so every character in kCharacterKeys must have
// an entry in kCells.
const ChartCell* cell_of_character(char ch) {
    for (const ChartCell& cell : kCells)
        if (cell.ch == ch) return &cell;
    return nullptr;
}

// nullptr when the marker stands on no entry; Enter then closes the chart.
const ChartCell* cell_at_marker(const ChartMemory& m) {
    for (const ChartCell& cell : kCells)
        if (cell.col == m.marker_col && cell.row == m.marker_row) return &cell;
    return nullptr;
}

// y must equal the entry's value, not just fall within its row, so hits rely on pointer positions
// that are multiples of 8. Both x ends count: at y 32, x from 80 to 144 hits B, while y 33 hits
// nothing.
const ChartCell* cell_hit(int x, int y) {
    for (const ChartCell& cell : kCells)
        if (y == cell.y && x >= cell.min_x && x <= cell.max_x) return &cell;
    return nullptr;
}

// The 20 box lines, each exactly the window's width, so that writing them one
// after the other fills the box row by row.
std::string box_text() {
    std::array<std::string, kBoxLines> lines;
    // Two outer blanks and two frame characters leave 71 - 4 = 67 columns inside.
    const int inner = kLineWidth - 4;
    lines.front() = std::string(" ") + glyph::kTopLeft + std::string(inner, glyph::kHorizontal) + glyph::kTopRight + " ";
    lines.back() =
        std::string(" ") + glyph::kBottomLeft + std::string(inner, glyph::kHorizontal) + glyph::kBottomRight + " ";
    for (std::size_t i = 1; i < kBoxLines - 1; ++i)
        lines[i] = std::string(" ") + glyph::kVertical + std::string(inner, ' ') + glyph::kVertical + " ";
    auto put = [&lines](int col, int row, std::string_view s) {
        lines[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(col - 1), s.size(), s);
    };
    for (const ChartCell& cell : kCells) {
        if (cell.ch == 0) continue;
        std::string entry(1, cell.ch);
        // Elements are set apart by blanks, so A, dot dash, reads "A . _".
        for (char element : morse_code(static_cast<std::uint8_t>(cell.ch))) {
            entry += ' ';
            entry += element == '.' ? '.' : '_';
        }
        put(cell.col + 2, cell.row, entry);
    }
    for (const CellLabel& label : kLabels) put(7, label.row, label.text);
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

void erase_marker(Context& ctx) {
    ctx.con.goto_xy(ctx.memory.chart.marker_col, ctx.memory.chart.marker_row);
    ctx.con.put_text(" ");
}

void move_marker(Context& ctx, int col, int row) {
    // Erasing comes first because it reads the old place from the fields overwritten below. The
    // new marker is not drawn here; chart draws it when it next runs.
    erase_marker(ctx);
    ctx.memory.chart.marker_col = static_cast<std::int8_t>(col);
    ctx.memory.chart.marker_row = static_cast<std::int8_t>(row);
}

void sound_cell(Context& ctx, const ChartCell& cell) {
    switch (cell.sound) {
        case CellSound::character:
            sound_character(ctx, ctx.params, static_cast<std::uint8_t>(cell.ch));
            break;
        case CellSound::dot:
            sound_dot(ctx, ctx.params);
            break;
        case CellSound::dash:
            sound_dash(ctx, ctx.params);
            break;
        // Nothing to sound: chart and chart_key both treat the exit row as closing before they
        // would call this.
        case CellSound::close:
            break;
    }
}

// Closing with the pointer already hidden.
Move close_hidden(Context& ctx) {
    ctx.con.set_window(1, 1, 80, 25);
    // The rectangle must be the one open_chart saved, shadow included.
    ctx.con.restore_rect(kLeft, kTop, kSavedRight, kBottom, ctx.screen_save);
    return {State::idle_menu_bar};
}

Move close_chart(Context& ctx) {
    // For closing by mouse, when the pointer is still shown; after a key chart has already hidden
    // it and calls close_hidden directly.
    mouse_hide(ctx);
    return close_hidden(ctx);
}

// Down and Up step over the blank rows between the entries and the legends.
void marker_down(Context& ctx) {
    // A reference, so each test below sees the row left by the move before it. From row 13 in any
    // column the marker goes to column 5, row 15, and the last line makes that 16; from 17 it goes
    // through 18 to 19, where it stays.
    const ChartMemory& m = ctx.memory.chart;
    if (m.marker_row == 13) move_marker(ctx, 5, 15);
    if (m.marker_row == 17) move_marker(ctx, 5, 18);
    if (m.marker_row < 19) move_marker(ctx, m.marker_col, m.marker_row + 1);
}

void marker_up(Context& ctx) {
    const ChartMemory& m = ctx.memory.chart;
    // The same gaps in reverse: 19 goes through 18 to 17, and 16 through 14 to 13, in column 5.
    // Row 2 is the top.
    if (m.marker_row == 19) move_marker(ctx, m.marker_col, 18);
    if (m.marker_row == 16) move_marker(ctx, m.marker_col, 14);
    if (m.marker_row > 2) move_marker(ctx, m.marker_col, m.marker_row - 1);
}

}  // namespace

Move open_chart(Context& ctx) {
    Console& con = ctx.con;
    dim_menu_letters(con);
    write_status(con, std::string(" [") + glyph::kSquare + "] Lista Morseovog koda");
    // Must come before the box is drawn, or closing would bring back the chart instead of the
    // desktop.
    con.save_rect(kLeft, kTop, kSavedRight, kBottom, ctx.screen_save);
    con.set_window(kLeft, kTop, kRight, kBottom);
    con.put_text(box_text());
    draw_shadow(con, kLeft, kRight, kTop, kBoxBottom);
    return {State::chart};
}

Move chart(Context& ctx) {
    Console& con = ctx.con;
    con.set_window(kLeft, kTop, kRight, kBottom);
    con.goto_xy(ctx.memory.chart.marker_col, ctx.memory.chart.marker_row);
    con.put_text(std::string(1, glyph::kMarker));
    mouse_show(ctx);
    for (;;) {
        mouse_poll(ctx);
        if (ctx.mouse.buttons == 1) {
            // A left click that hits no entry changes nothing, and the loop goes on to look for a
            // key.
            if (const ChartCell* cell = cell_hit(ctx.mouse.x, ctx.mouse.y)) {
                move_marker(ctx, cell->col, cell->row);
                if (cell->sound == CellSound::close) return close_chart(ctx);
                sound_cell(ctx, *cell);
                // Ending the state here lets the next run draw the marker at the clicked entry,
                // after its sound is done.
                return {State::chart};
            }
        }
        if (ctx.mouse.buttons == 2) return close_chart(ctx);
        if (key_waiting(ctx)) {
            std::uint16_t key = read_key(ctx);
            // chart_key and close_hidden both write to the screen and expect the pointer to be
            // gone.
            mouse_hide(ctx);
            if (chart_key(ctx, key) == ChartResult::stay) return {State::chart};
            return close_hidden(ctx);
        }
    }
}

ChartResult chart_key(Context& ctx, std::uint16_t key) {
    for (const CharacterKeys& keys : kCharacterKeys) {
        // The plain and shifted keys only move the marker; the Alt key moves it and sounds the
        // character.
        if (key != keys.plain && key != keys.shifted && key != keys.alt) continue;
        const ChartCell* cell = cell_of_character(keys.ch);
        move_marker(ctx, cell->col, cell->row);
        if (key == keys.alt) sound_cell(ctx, *cell);
        return ChartResult::stay;
    }
    const ChartMemory& m = ctx.memory.chart;
    switch (key) {
        case key::page_up:
            move_marker(ctx, 5, 2);
            break;
        case key::page_down:
            move_marker(ctx, 5, 19);
            break;
        case key::down:
            marker_down(ctx);
            break;
        case key::up:
            marker_up(ctx);
            break;
        case key::right:
            // Columns lie 24 apart, at 5, 29 and 53. Rows 16, 17 and 19 have an entry only in the
            // first, so a step right there would leave the marker on nothing.
            if (m.marker_col < 53 && m.marker_row != 16 && m.marker_row != 17 &&
                m.marker_row != 19)
                move_marker(ctx, m.marker_col + 24, m.marker_row);
            break;
        case key::left:
            // Needs no test of the row, since the legends and the exit row stand in column 5
            // already.
            if (m.marker_col > 5) move_marker(ctx, m.marker_col - 24, m.marker_row);
            break;
        case key::enter: {
            const ChartCell* cell = cell_at_marker(m);
            // Enter on the exit row closes, as a click there does.
            if (cell == nullptr || cell->sound == CellSound::close) return ChartResult::close;
            sound_cell(ctx, *cell);
            break;
        }
        case key::esc:
            return ChartResult::close;
        default:
            break;
    }
    return ChartResult::stay;
}

}  // namespace pisko
