#pragma once
#include <cstdint>

#include "model/parameters.h"
#include "model/screen_memory.h"
#include "model/signal_text.h"
#include "model/start_place.h"
#include "signal/signalling.h"
#include "ui/io.h"

namespace pisko {

// The whole program's state: the console and devices, the signal parameters,
// the text that gets sounded, and what the screens keep.
struct Context : Io {
    explicit Context(const Devices& devices) : Io(devices) {}

    Parameters params;
    SignalText text;
    StartPlace start;
    std::uint8_t disk_error_context = 0;
    bool disk_hook_installed = false;  // from the end of the interactive start-up on
    ScreenMemory memory;
};

inline void signal_char(Context& ctx, std::uint16_t index) {
    signal_char(ctx, ctx.params, ctx.text, index);
}

}  // namespace pisko
