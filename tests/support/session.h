#pragma once
#include <string>
#include <vector>

#include "app/program_loop.h"
#include "app/startup.h"
#include "base/keys.h"
#include "fakes/fake_devices.h"
#include "screens/common/context.h"
#include "screens/common/parameter_file.h"
#include "screens/common/program_end.h"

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

// Key values used by scenarios: the program's own names, and Alt with the menu bar's letters.
namespace key {
using namespace pisko::key;
constexpr std::uint16_t alt_i = alt('I'), alt_p = alt('P'), alt_d = alt('D'), alt_a = alt('A'), alt_q = alt('Q'),
                        alt_u = alt('U'), alt_k = alt('K');
}  // namespace key

}  // namespace pisko::test
