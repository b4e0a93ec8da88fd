#include "screens/common/parameter_file.h"

#include "devices/text_output.h"
#include "model/parameter_file_format.h"
#include "screens/common/disk_error_record.h"
#include "screens/common/program_end.h"
#include "ui/desktop.h"

namespace pisko {

namespace {

// The values of pisko.cfg in the start directory, read as a stream: however
// long its lines, it costs no more memory than a short one, and no more is
// read than the values need.
std::optional<ParameterValues> read_parameter_file(Context& ctx) {
    ParameterFileReader reader;
    if (!ctx.dev.files.read_start_file(kParameterFileName, [&reader](std::string_view piece) {
            return reader.take(piece);
        }).ok())
        return std::nullopt;
    return reader.finish();
}

}  // namespace

void load_parameters(Context& ctx) {
    // The second pass reads back the file the first one wrote; should even that
    // fail, the factory values stand rather than looping forever.
    for (int pass = 0; pass < 2; ++pass) {
        if (auto values = read_parameter_file(ctx)) {
            ctx.params.frequency_hz = values->frequency_hz;
            ctx.params.unit_ms = values->unit_ms;
            break;
        }
        ctx.params.frequency_hz = kFactoryFrequencyHz;
        ctx.params.unit_ms = kFactoryUnitMs;
        save_parameters(ctx);
    }
    ctx.params.saved_frequency_hz = ctx.params.frequency_hz;
    ctx.params.saved_unit_ms = ctx.params.unit_ms;
}

void save_parameters(Context& ctx) {
    ctx.disk_error_context = DiskErrorContext::parameter_file;
    FileResult result = ctx.dev.files.replace_start_file(
        kParameterFileName, parameter_file_text(ctx.params.frequency_hz, ctx.params.unit_ms));
    if (!result.ok() && ctx.disk_hook_installed && is_disk_error(result, DiskOperation::write)) {
        record_disk_error(ctx, result, DiskOperation::write);
        mouse_reset(ctx);
        config_error_screen(ctx);
    }
    if (!result.ok()) parameter_file_error_box(ctx);
    // Only this write is the parameter file's: a disk error in a later
    // operation (loading or saving a message after the first start wrote
    // pisko.cfg) belongs to the message, and must not end the program.
    ctx.disk_error_context = DiskErrorContext::message;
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

void config_error_screen(Context& ctx) {
    Console& con = ctx.con;
    beep(ctx);
    black_screen_at_start_place(ctx);
    con.set_cursor_shape(0);
    show_parameter_file_error(ctx);
    black_screen_at_start_place(ctx);
    throw ProgramEnd{1, {}};
}

}  // namespace pisko
