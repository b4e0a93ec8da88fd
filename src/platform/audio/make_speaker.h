#pragma once
#include <memory>
#include <string>

#include "platform/speaker.h"
#include "platform/text_output.h"

namespace pisko {

// The speaker named by PISKO_AUDIO: "alsa" (the default: ALSA's "default"
// device), "alsa:DEVICE", "pcspkr" (or "pcspkr:EVENT_DEVICE"), "wav:PATH" or
// "none". When the device cannot be opened, one line on err says so and the
// program goes on silently timed.
std::unique_ptr<Speaker> make_speaker(const char* setting, TextOutput& err);

}  // namespace pisko
