#pragma once
#include <vector>

#include "devices/input_device.h"
#include "platform/text_mode/face_script.h"
#include "platform/text_mode/script_player.h"

namespace pisko {

// The page's keys and pointer as the page gathered them while the program
// ran or slept, and the steps of a scripted session played in as the user's:
// a source of events only; what a PC keeps of them is the input queue's.
class WebInput final : public InputDevice {
public:
    explicit WebInput(std::vector<FaceStep> script) : script_(std::move(script)) {}

    void take(std::vector<InputEvent>& events) override;
    // Sleeps until the page has an event: no timer runs meanwhile, unless a
    // scripted wait asks for one.
    void wait() override;

private:
    // Plays the script's next steps that are due; idle when the program waits.
    // Returns how long to wait for the next one, or -1.
    int advance_script(bool idle);
    void play(const FaceStep& step);

    ScriptPlayer script_;
    bool script_started_ = false;
    bool script_done_ = false;  // the page was told the session has been played
};

}  // namespace pisko
