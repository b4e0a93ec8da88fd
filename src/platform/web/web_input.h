#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "devices/input_device.h"
#include "platform/text_mode/face_script.h"

namespace pisko {

// The page's keys and pointer, as the page gathered them while the program
// ran or slept, and the steps of a scripted session played in as the user's.
class WebInput : public InputDevice {
public:
    WebInput(std::vector<FaceStep> script, std::function<void()> on_break, std::function<void()> on_quit);

    bool key_waiting() override;
    // Sleeps until the page has an event: no timer runs meanwhile.
    void wait_for_input() override;
    std::uint16_t read_key() override;
    std::optional<MouseReport> next_mouse_report() override;

private:
    void take_events();
    void key(std::uint16_t value);
    void pointer(int col, int row, int buttons);
    // Plays the script's next steps that are due; idle when the program waits.
    // Returns how long to wait for the next one, or -1.
    int advance_script(bool idle);
    void play(const FaceStep& step);

    std::function<void()> on_break_, on_quit_;
    std::deque<std::uint16_t> keys_;
    std::deque<MouseReport> mice_;
    MouseReport pointer_{};
    bool arrived_ = false;  // input came since the last wait

    std::vector<FaceStep> script_;
    std::size_t step_ = 0;
    bool waiting_step_ = false, after_wait_ = false, script_done_ = false;
    double wait_until_ = 0;
};

}  // namespace pisko
