#include "app/parameter_file.h"

#include <cctype>
#include <cstdio>

#include "app/disk_errors.h"
#include "app/program_end.h"
#include "devices/text_output.h"
#include "screens/common/disk_error_record.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// Reads an integer as scanf's %i does: white space, a sign, then 0x for hex,
// a leading 0 for octal, else decimal. Kept modulo 65536, as 16 bits hold it.
struct IntReader {
    std::string_view text;
    std::size_t pos = 0;

    bool at_end() const { return pos >= text.size(); }
    unsigned char peek(std::size_t ahead = 0) const {
        return pos + ahead < text.size() ? static_cast<unsigned char>(text[pos + ahead]) : 0;
    }
    void skip_space() {
        while (!at_end() && std::isspace(peek())) ++pos;
    }
    // Skips everything up to and including the next '='; false when there is none.
    bool skip_past_equals() {
        std::size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos) {
            pos = text.size();
            return false;
        }
        pos = eq + 1;
        return true;
    }

    static int digit_value(unsigned char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 99;
    }

    std::optional<std::int16_t> read_int() {
        skip_space();
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            ++pos;
        }
        int base = 10;
        std::uint32_t value = 0;
        bool any_digit = false;
        if (peek() == '0') {
            any_digit = true;
            ++pos;
            if ((peek() == 'x' || peek() == 'X') && digit_value(peek(1)) < 16) {
                base = 16;
                ++pos;
            } else {
                base = 8;
            }
        }
        while (digit_value(peek()) < base) {
            value = (value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit_value(peek()))) & 0xFFFF;
            any_digit = true;
            ++pos;
        }
        if (!any_digit) return std::nullopt;
        if (negative) value = (0x10000 - value) & 0xFFFF;
        return static_cast<std::int16_t>(value);
    }
};

// The values stand in the first lines: this much of the file decides, so a huge
// file costs no more time or memory than a small one.
constexpr std::size_t kParameterFileReadLimit = 4096;

// The file's first kParameterFileReadLimit bytes; more_follows tells whether
// the file goes on after them.
FileResult read_parameter_file(Context& ctx, std::string& contents, bool& more_follows) {
    contents.clear();
    more_follows = false;
    return ctx.dev.files.read_start_file(kParameterFileName, [&](std::string_view piece) {
        std::string_view kept = piece.substr(0, kParameterFileReadLimit - contents.size());
        contents.append(kept);
        more_follows = kept.size() < piece.size();
        return !more_follows;
    });
}

}  // namespace

std::optional<ParameterValues> parse_parameter_file(std::string_view contents, bool more_follows) {
    // The file is read as text: carriage returns dropped, 0x1A ends it.
    std::string text;
    for (char c : contents) {
        if (c == '\x1A') {
            more_follows = false;
            break;
        }
        if (c != '\r') text += c;
    }
    IntReader reader{text};
    reader.skip_space();
    if (!reader.skip_past_equals()) return std::nullopt;
    auto frequency = reader.read_int();
    if (!frequency || *frequency == 0) return std::nullopt;
    reader.skip_space();
    if (!reader.skip_past_equals()) return std::nullopt;
    auto unit = reader.read_int();
    if (!unit || *unit == 0) return std::nullopt;
    // A number that runs to the end of a cut text may go on beyond it.
    if (more_follows && reader.at_end()) return std::nullopt;
    return ParameterValues{*frequency, *unit};
}

std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms) {
    char text[64];
    std::snprintf(text, sizeof text, "[Pisko ver. 1.0T]\nFq(Hz)=%i\nsgnl(delay)=%i", frequency_hz, unit_ms);
    return text;
}

void load_parameters(Context& ctx) {
    // The second pass reads back the file the first one wrote; should even that
    // fail, the factory values stand rather than looping forever.
    for (int pass = 0; pass < 2; ++pass) {
        std::string contents;
        bool more_follows = false;
        if (read_parameter_file(ctx, contents, more_follows).ok()) {
            if (auto values = parse_parameter_file(contents, more_follows)) {
                ctx.params.frequency_hz = values->frequency_hz;
                ctx.params.unit_ms = values->unit_ms;
                break;
            }
        }
        ctx.params.frequency_hz = kFactoryFrequencyHz;
        ctx.params.unit_ms = kFactoryUnitMs;
        save_parameters(ctx);
    }
    ctx.params.saved_frequency_hz = ctx.params.frequency_hz;
    ctx.params.saved_unit_ms = ctx.params.unit_ms;
}

void save_parameters(Context& ctx) {
    ctx.disk_error_context = 1;
    FileResult result = ctx.dev.files.replace_start_file(
        kParameterFileName, parameter_file_text(ctx.params.frequency_hz, ctx.params.unit_ms));
    if (result.ok()) return;
    if (ctx.disk_hook_installed && is_disk_error(result.error, DiskOperation::write)) {
        record_disk_error(ctx, result.error, DiskOperation::write);
        mouse_reset(ctx);
        config_error_screen(ctx);
    }
    parameter_file_error_box(ctx);
}

void return_to_start_place(Context& ctx) { ctx.dev.files.change_to_start_dir(); }

void black_screen_at_start_place(Context& ctx) {
    Console& con = ctx.con;
    con.set_window(1, 1, 80, 25);
    con.set_back_color(0);
    con.set_text_color(7);
    con.clear_window();
    con.set_cursor_shape(2);
    return_to_start_place(ctx);
}

void show_parameter_file_error(Context& ctx) {
    Console& con = ctx.con;
    con.set_back_color(4);
    con.set_text_color(14);
    con.set_window(18, 5, 62, 10);
    con.clear_window();
    draw_frame(con, 44, 6);
    con.set_window(21, 6, 59, 9);
    con.put_text(kParameterFileErrorText);
    read_char(ctx);
}

void parameter_file_error_box(Context& ctx) {
    // Without a terminal there is no box to show: say it on standard error.
    if (!ctx.interactive && !ctx.dev.display.is_open() && !ctx.dev.display.open()) {
        const std::string where = ctx.start.named ? printable(ctx.start.path()) : "pocetni direktorij";
        ctx.dev.err.write("pisko: datoteka pisko.cfg se ne moze zapisati u " + where + "\n");
        return_to_start_place(ctx);
        throw ProgramEnd{1, {}};
    }
    beep(ctx);
    ctx.con.clear_window();
    show_parameter_file_error(ctx);
    black_screen_at_start_place(ctx);
    throw ProgramEnd{1, {}};
}

}  // namespace pisko
