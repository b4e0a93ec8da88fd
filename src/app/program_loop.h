#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// Runs screen states from the first one on, each move replacing the state,
// until the program ends (ProgramEnd or BreakRequested).
[[noreturn]] void run_states(Context& ctx, Move first);

// Runs one state and returns the move it makes.
Move run_state(Context& ctx, Move move);

}  // namespace pisko
