#include "ui/input_queue.h"

namespace pisko {

void InputQueue::add(const std::vector<InputEvent>& events) {
    const bool meanwhile = busy_;
    busy_ = false;
    bool pointer_came = false;
    for (const InputEvent& e : events) {
        arrived_ = true;
        switch (e.kind) {
        case InputEvent::Kind::key:
            // A key held down through a sound does not go on sounding for minutes.
            if (keys_.size() < (meanwhile ? kTypeAheadKeys : kMaxKeys)) keys_.push_back(e.key);
            break;
        case InputEvent::Kind::pointer:
            add_report(e.pointer);
            pointer_came = true;
            break;
        case InputEvent::Kind::brk: break_ = true; break;
        case InputEvent::Kind::close: close_ = true; break;
        case InputEvent::Kind::wake: break;
        }
    }
    // Clicks made meanwhile were never seen by a polled mouse.
    if (meanwhile && pointer_came) drop_unpolled_clicks();
}

void InputQueue::drop_unpolled_clicks() {
    if (reports_.size() > 1) reports_.erase(reports_.begin(), reports_.end() - 1);
}

void InputQueue::add_report(const MouseReport& report) {
    // Reports that change no button differ only in where the pointer went:
    // the latest one says all.
    if (!reports_.empty() && reports_.back().buttons == report.buttons) {
        reports_.back() = report;
        return;
    }
    if (reports_.size() == kMaxReports) reports_.pop_front();
    reports_.push_back(report);
}

bool InputQueue::key_test() {
    keys_tested_ = true;
    if (!mouse_asked_) drop_unpolled_clicks();
    mouse_asked_before_ = mouse_asked_;
    mouse_asked_ = false;
    return !keys_.empty();
}

std::uint16_t InputQueue::take_key() {
    if (keys_.empty()) return 0;
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
}

std::optional<MouseReport> InputQueue::take_report() {
    // A mouse driver knows the buttons without being asked for keys: a state
    // that repeats a sound while a button is held still sees the release.
    mouse_asked_ = true;
    if (reports_.empty()) return std::nullopt;
    const MouseReport r = reports_.front();
    reports_.pop_front();
    return r;
}

bool InputQueue::take_break() {
    const bool was = break_;
    break_ = false;
    return was;
}

void InputQueue::slept() {
    mouse_asked_ = mouse_asked_ || mouse_asked_before_;
    arrived_ = false;
    keys_tested_ = false;
}

}  // namespace pisko
