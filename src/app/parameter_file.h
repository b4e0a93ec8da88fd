#pragma once
#include <optional>
#include <string_view>

#include "screens/common/context.h"

namespace pisko {

constexpr const char* kParameterFileName = "pisko.cfg";

// Wrapped by a 39-column window into four lines.
constexpr std::string_view kParameterFileErrorText =
    "Greska pri kreiranju inicijalizacijske datoteke! Provjerite da li je disk u   "
    "write-protected modu.                  Ako nije, onda ...";

// Reads pisko.cfg from the start directory; a missing or unusable file is
// written anew with the factory values. Afterwards the saved copies equal the
// parameters.
void load_parameters(Context& ctx);

// Writes the parameters to pisko.cfg in the start directory. When the file
// cannot be written it shows the error box and ends the program with status 1.
void save_parameters(Context& ctx);

// The error box for a parameter file that cannot be written; ends with status 1.
[[noreturn]] void parameter_file_error_box(Context& ctx);

// Makes the start directory current again, as every end of the program does.
void return_to_start_place(Context& ctx);

// How every orderly end leaves things: the whole screen black with light grey
// text, the normal cursor, the start directory current.
void black_screen_at_start_place(Context& ctx);

// The red box saying the parameter file cannot be written; waits for a key.
void show_parameter_file_error(Context& ctx);

// The three lines of the file for the given values.
std::string parameter_file_text(std::int16_t frequency_hz, std::int16_t unit_ms);

// The two numbers of a parameter file, as the loader reads them; nothing when
// the file is unusable (a number missing, malformed or zero). more_follows: the
// text is only the start of the file, so a number running to its end is cut
// and unusable too.
struct ParameterValues {
    std::int16_t frequency_hz;
    std::int16_t unit_ms;
};
std::optional<ParameterValues> parse_parameter_file(std::string_view text, bool more_follows = false);

}  // namespace pisko
