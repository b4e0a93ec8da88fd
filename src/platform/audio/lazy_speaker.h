#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/speaker.h"
#include "devices/text_output.h"
#include "platform/audio/silent_speaker.h"

namespace pisko {

// A speaker whose device is opened when the first tone is due, so that a
// start that sounds nothing touches no device and creates no file, but for
// a file that is the program's output, which is made at the end. Until
// then the waits are timed by the clock where the device keeps real time,
// or kept and handed to it when it opens where it does not (a file, which
// then holds the silence before the first tone too).
class LazySpeaker final : public Speaker {
public:
    // The lines said when the device cannot be opened.
    struct Notices {
        std::string going_on;  // the program goes on silently
        std::string ending;    // a file that is the program's output: the program ends
    };
    struct Device {
        // Nothing when it cannot be opened; it may put more exact lines in notices.
        std::function<std::unique_ptr<Speaker>(Notices& notices)> open;
        bool real_time = true;
        Notices notices;
        std::string warning;  // said when it is opened, if not empty
        // The device's refuse_length, answered before it is opened.
        std::function<std::string(std::uint64_t ms)> refuse_length;
    };
    // screen_taken tells whether standard error would write over the
    // program's screen now; a notice is then said once the screen is given back.
    // going_silent, when given, is told a short line to show where the user
    // looks while the program goes on without sound.
    LazySpeaker(Device device, TextOutput& err, std::function<bool()> screen_taken,
                std::function<void(const std::string& note)> going_silent = {});
    ~LazySpeaker() override;
    LazySpeaker(const LazySpeaker&) = delete;
    LazySpeaker& operator=(const LazySpeaker&) = delete;

    void tone_on(std::uint16_t frequency_hz) override;
    void tone_off() override;
    void delay_ms(std::uint16_t ms) override;
    void sleep_s(unsigned seconds) override;
    std::uint16_t catch_up(std::uint16_t ms) override { return open_ ? open_->catch_up(ms) : 0; }
    void settle() override;
    void rest() override {
        if (open_) open_->rest();
    }
    void finish() override;
    std::string failure() const override { return open_ ? open_->failure() : failure_; }
    void sound_is_the_output() override { required_ = !device_.real_time; }
    std::string refuse_length(std::uint64_t ms) const override {
        if (open_) return open_->refuse_length(ms);
        return device_.refuse_length ? device_.refuse_length(ms) : std::string();
    }

    bool opened() const { return open_ != nullptr; }

private:
    void open_device();
    void say(const std::string& line);
    void go_on_silently();

    Device device_;
    TextOutput& err_;
    std::function<bool()> screen_taken_;
    std::function<void(const std::string&)> going_silent_;
    std::unique_ptr<Speaker> open_;
    bool tried_ = false;
    bool required_ = false;       // a file that is the program's output
    std::string failure_;         // why such a file could not be opened
    std::uint64_t kept_ms_ = 0;  // waits before the device opened, for one not in real time
    SilentSpeaker clock_;
    std::string held_notice_;
};

}  // namespace pisko
