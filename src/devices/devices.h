#pragma once
#include "devices/display.h"
#include "devices/file_system.h"
#include "devices/input_device.h"
#include "devices/random_source.h"
#include "devices/speaker.h"
#include "devices/text_output.h"

namespace pisko {

// The real or fake devices a program runs on.
struct Devices {
    InputDevice& input;
    Display& display;
    Speaker& speaker;
    FileSystem& files;
    TextOutput& out;   // standard output
    TextOutput& err;   // standard error
    RandomSource& random;
};

}  // namespace pisko
