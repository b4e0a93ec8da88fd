#pragma once
#include <cstdint>

#include "screens/common/context.h"
#include "screens/common/states.h"

namespace pisko {

// Draws the Morse chart over the desktop and enters the chart state.
Move open_chart(Context& ctx);
// The open chart: marker, pointer, and clicks and keys that sound or move.
Move chart(Context& ctx);

enum class ChartResult : std::uint8_t { stay, close };

// A key read while the chart is open (the pointer already hidden): may move
// the marker and sound a character.
ChartResult chart_key(Context& ctx, std::uint16_t key);

}  // namespace pisko
