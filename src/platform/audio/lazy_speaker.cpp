#include "platform/audio/lazy_speaker.h"

#include <algorithm>
#include <string_view>

namespace pisko {

LazySpeaker::LazySpeaker(Device device, TextOutput& err, std::function<bool()> screen_taken,
                         std::function<void(const std::string&)> going_silent)
    : device_(std::move(device)),
      err_(err),
      screen_taken_(std::move(screen_taken)),
      going_silent_(std::move(going_silent)) {}

LazySpeaker::~LazySpeaker() {
    open_.reset();
    // Written without asking screen_taken_ again, so the screen must have been given back before
    // this object goes.
    if (!held_notice_.empty()) err_.write(held_notice_);
}

void LazySpeaker::say(const std::string& line) {
    if (screen_taken_ && screen_taken_())
        held_notice_ += line;
    else
        err_.write(line);
}

// The line for standard error, and the same as a note for the face while the
// program runs: "Pisko - zvucni uredaj se ne moze otvoriti; nastavljam bez zvuka".
void LazySpeaker::go_on_silently() {
    const std::string& line = device_.notices.going_on;
    say(line);
    if (!going_silent_) return;
    std::string_view note(line);
    if (note.starts_with("pisko: ")) note.remove_prefix(7);
    while (note.ends_with('\n')) note.remove_suffix(1);
    going_silent_("Pisko - " + std::string(note));
}

void LazySpeaker::open_device() {
    if (tried_) return;
    tried_ = true;
    if (!device_.warning.empty()) say(device_.warning);
    open_ = device_.open(device_.notices);
    if (!open_) {
        if (required_)
            failure_ = device_.notices.ending;
        else
            go_on_silently();
        return;
    }
    while (kept_ms_ > 0) {
        auto ms = static_cast<std::uint16_t>(std::min<std::uint64_t>(kept_ms_, 60000));
        open_->delay_ms(ms);
        kept_ms_ -= ms;
    }
}

void LazySpeaker::tone_on(std::uint16_t frequency_hz) {
    open_device();
    if (open_) open_->tone_on(frequency_hz);
}

void LazySpeaker::tone_off() {
    if (open_) open_->tone_off();
}

void LazySpeaker::delay_ms(std::uint16_t ms) {
    if (open_) {
        open_->delay_ms(ms);
    } else if (!failure_.empty()) {
        // The program is ending: nothing to wait for.
    } else if (device_.real_time || tried_) {
        clock_.delay_ms(ms);
    } else {
        kept_ms_ += ms;
    }
}

void LazySpeaker::sleep_s(unsigned seconds) {
    if (open_) {
        open_->sleep_s(seconds);
    } else if (failure_.empty()) {
        Speaker::sleep_s(seconds);
    }
}

void LazySpeaker::settle() {
    if (open_) open_->settle();
}

void LazySpeaker::finish() {
    // A file asked for as the program's output is made even when nothing
    // sounded (an empty text, or one of characters Morse code lacks): it
    // holds what there was, silence or nothing, rather than being missing.
    if (required_) open_device();
    if (open_) open_->finish();
}

}  // namespace pisko
