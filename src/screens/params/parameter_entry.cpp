/*
 * Lets the user type a new frequency or unit length, or puts both back to their factory values,
 * and then returns to the idle menu bar. set_parameter marks the status line, lets enter_number
 * draw the box and read the digits, stores and beeps only for a changed value, and then wipes both
 * boxes. The wiping relies on ctx.screen_save still holding the desktop cells saved when the
 * dropdown opened.
 */
#include "screens/params/parameter_entry.h"

#include <string>

#include "ui/desktop.h"
#include "ui/entry_field.h"

namespace pisko {

namespace {

struct NumberField {
    std::size_t max_digits;
    const char* unit_label;
};

// Indexed by the NumberKind value, so the order here must follow that enum. The digit limits also
// keep results small: 9999 fits std::int16_t and cannot make std::stoi overflow.
constexpr NumberField kFields[] = {
    {4, "(Hz)"},  // frequency
    {3, "(ms)"},  // unit length
};

constexpr int kBoxRow = 5;

constexpr int kCursorHidden = 0;
constexpr int kCursorBlock = 1;

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::int16_t& parameter(Context& ctx, NumberKind kind) {
    return kind == NumberKind::frequency ? ctx.params.frequency_hz : ctx.params.unit_ms;
}

// Both areas are put back from the plain-desktop block the dropdown saved:
// the dropdown first, then the entry box with its shadow from the block's start.
void remove_dropdown_and_box(Context& ctx) {
    ctx.con.restore_rect(9, 2, 49, 7, ctx.screen_save);
    // Reads 31 by 6 = 186 cells from the start of a block saved as 41 by 6, so rows no longer line
    // up; this works because the pattern is uniform.
    ctx.con.restore_rect(49, 2, 79, 7, ctx.screen_save);
}

Move set_parameter(Context& ctx, NumberKind kind) {
    mark_status_open(ctx.con);
    const int value = enter_number(ctx, kind);
    std::int16_t& current = parameter(ctx, kind);
    if (value != current) {
        current = static_cast<std::int16_t>(value);
        beep(ctx);
    }
    remove_dropdown_and_box(ctx);
    return {State::idle_menu_bar};
}

}  // namespace

int enter_number(Context& ctx, NumberKind kind) {
    Console& con = ctx.con;
    const NumberField& field = kFields[static_cast<int>(kind)];
    const int current = parameter(ctx, kind);

    con.set_window(51, 4, 77, 6);
    draw_frame(con, 26, 3);
    // Resets the window to the whole screen, so the positions that follow are screen columns.
    draw_shadow(con, 51, 77, 4, 6);
    con.goto_xy(54, kBoxRow);
    con.put_formatted("%9i", current);
    con.goto_xy(71, kBoxRow);
    con.put_text(field.unit_label);
    // Written last to leave the cursor at column 66, where enter_field starts; four digits end at
    // 69, before the unit at 71.
    con.goto_xy(64, kBoxRow);
    con.put_text("\x10 ");
    con.set_cursor_shape(kCursorBlock);

    const std::string digits = enter_field(ctx, {field.max_digits, is_digit, FieldEnd::only_enter, 0, true});
    con.set_cursor_shape(kCursorHidden);
    return digits.empty() ? current : std::stoi(digits);
}

Move set_frequency(Context& ctx) { return set_parameter(ctx, NumberKind::frequency); }

Move set_unit_length(Context& ctx) { return set_parameter(ctx, NumberKind::unit_length); }

Move reset_parameters(Context& ctx) {
    mark_status_open(ctx.con);
    Parameters& p = ctx.params;
    if (p.frequency_hz != kFactoryFrequencyHz || p.unit_ms != kFactoryUnitMs) {
        p.frequency_hz = kFactoryFrequencyHz;
        p.unit_ms = kFactoryUnitMs;
        beep(ctx);
    }
    ctx.con.restore_rect(9, 2, 49, 7, ctx.screen_save);
    return {State::idle_menu_bar};
}

}  // namespace pisko
