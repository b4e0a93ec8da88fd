#pragma once
#include <cstdint>

#include "model/parameters.h"
#include "model/screen_memory.h"
#include "model/signal_text.h"
#include "model/start_place.h"
#include "signal/signalling.h"
#include "ui/io.h"

namespace pisko {

// What the program is doing on a disk, so the disk-error recovery knows where
// to go on. Each value is set before its operation; message and browser_drive
// are kept after it, parameter_file lasts only while pisko.cfg is written.
enum class DiskErrorContext : std::uint8_t {
    message,         // the editor was opened, or anything else: an error belongs to saving the message
    parameter_file,  // pisko.cfg is being written: the program cannot go on
    browser_drive,   // the browser is reading the drive the user chose
};

// The whole program's state: the console and devices, the signal parameters,
// the text that gets sounded, and what the screens keep.
struct Context : Io {
    explicit Context(const Devices& devices) : Io(devices) {}

    Parameters params;
    SignalText text;
    StartPlace start;
    DiskErrorContext disk_error_context = DiskErrorContext::message;
    bool disk_hook_installed = false;  // from the end of the interactive start-up on
    ScreenMemory memory;
};

inline void signal_char(Context& ctx, std::uint16_t index) {
    signal_char(ctx, ctx.params, ctx.text, index);
}

}  // namespace pisko
