#pragma once
#include <string>
#include <vector>

#include "screens/common/context.h"
#include "screens/common/program_end.h"

namespace pisko {

// Runs Pisko from start-up to its end: command-line mode with a first argument,
// the interactive program without. args[0] is the program's own name.
ProgramEnd run_pisko(Context& ctx, const std::vector<std::string>& args);

// The interactive start up to the first state: mouse, desktop, disk-error hook.
void prepare_desktop(Context& ctx);

// A command-line number as atol reads it, kept modulo 65536.
std::int16_t command_line_number(const std::string& arg);

constexpr std::size_t kLongestCommandLineText = kTextCapacity - 1;

}  // namespace pisko
