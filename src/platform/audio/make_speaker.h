#pragma once
#include <functional>
#include <memory>
#include <string>

#include "devices/speaker.h"
#include "devices/text_output.h"

namespace pisko {

// The speaker named by PISKO_AUDIO: "alsa" (the default: ALSA's "default"
// device), "alsa:DEVICE", "pcspkr" (or "pcspkr:EVENT_DEVICE"), "wav:PATH" or
// "none". Its device is opened when the first tone is due; when it cannot
// be, one line on err says so (after the screen is given back, where
// screen_taken says the screen is the program's) and the program goes on
// silently timed, going_silent (when given) told a note for the face to show
// meanwhile.
std::unique_ptr<Speaker> make_speaker(const char* setting, TextOutput& err,
                                      std::function<bool()> screen_taken = {},
                                      std::function<void(const std::string& note)> going_silent = {});

}  // namespace pisko
