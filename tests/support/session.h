#pragma once
#include <string>
#include <vector>

#include "screens/common/context.h"
#include "app/program_end.h"
#include "app/parameter_file.h"
#include "app/program_loop.h"
#include "app/startup.h"
#include "fakes/fake_devices.h"

namespace pisko::test {

// A fresh Pisko on fake devices: script its input, run it, read its screen and sound.
struct Session {
    FakeDevices fake;
    Context ctx{fake.devices()};

    // Runs start-up and the whole program; a session whose script runs out
    // ends with status -1.
    ProgramEnd run(std::vector<std::string> args = {"pisko"}) {
        try {
            return run_pisko(ctx, args);
        } catch (const ScriptExhausted&) {
            return ProgramEnd{-1, "script exhausted"};
        }
    }

    // The program as the interactive start leaves it at the idle menu bar:
    // parameters loaded, desktop painted, black on light grey in effect.
    void desktop() {
        ctx.dev.files.hold_start_dir();
        load_parameters(ctx);
        prepare_desktop(ctx);
        ctx.con.set_text_color(0);
    }

    // Runs one state; a state whose script runs out gives nothing.
    std::optional<Move> step(Move move) {
        try {
            return run_state(ctx, move);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }

    // The characters of a screen row from col, length n (code page 437 bytes).
    std::string text(int col, int row, int n) const {
        std::string s;
        for (int c = col; c < col + n; ++c) s += static_cast<char>(ctx.con.grid.at(c, row).ch);
        return s;
    }
    std::string row(int r) const { return text(1, r, 80); }
    std::uint8_t attr(int col, int row) const { return ctx.con.grid.at(col, row).attr; }
    int bells() const { return fake.display.bells + static_cast<int>(std::count(fake.out.text.begin(), fake.out.text.end(), '\a')); }
};

// Key values used by scenarios.
namespace key {
constexpr std::uint16_t enter = 0x1C0D, esc = 0x011B, backspace = 0x0E08;
constexpr std::uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr std::uint16_t page_up = 0x4900, page_down = 0x5100;
constexpr std::uint16_t alt_i = 0x1700, alt_p = 0x1900, alt_d = 0x2000, alt_a = 0x1E00, alt_q = 0x1000,
                        alt_u = 0x1600, alt_k = 0x2500;
// The Croatian letters as a PC keyboard gives them: scan code and code page 852 character.
constexpr std::uint16_t s_caron = 0x1AE7, S_caron = 0x1AE6, d_stroke = 0x1BD0, D_stroke = 0x1BD1, c_caron = 0x279F,
                        C_caron = 0x27AC, c_acute = 0x2886, C_acute = 0x288F, z_caron = 0x2BA7, Z_caron = 0x2BA6;
}  // namespace key

}  // namespace pisko::test
