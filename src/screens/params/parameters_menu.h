#pragma once
#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// Draws the Parametri signala dropdown with its first row selected.
Move open_parameters_menu(Context& ctx);
// The dropdown's polling state.
Move parameters_menu(Context& ctx);
// Paints the three rows with `selected` on green and writes its status text;
// paints nothing for a row number out of range. Leaves black on light grey.
void draw_parameter_rows(Context& ctx, std::uint8_t selected);

}  // namespace pisko
