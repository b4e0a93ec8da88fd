#pragma once
#include <string_view>

#include "model/parameter_file_format.h"
#include "screens/common/context.h"

namespace pisko {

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

// The red parameter-file box after a disk error; ends the program with status 1.
[[noreturn]] void config_error_screen(Context& ctx);

// The red box saying the parameter file cannot be written; waits for a key.
void show_parameter_file_error(Context& ctx);

}  // namespace pisko
