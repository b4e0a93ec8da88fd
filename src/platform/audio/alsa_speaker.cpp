#include "platform/audio/alsa_speaker.h"

namespace pisko {

std::unique_ptr<AlsaSpeaker> AlsaSpeaker::open(const std::string&) { return nullptr; }

}  // namespace pisko
