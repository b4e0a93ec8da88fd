#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/text_mode/face_script.h"

namespace pisko {

// When the user of a scripted session acts, for every face that plays one:
// a step is played when the program waits for input (the user acts on what
// the screen shows), or at once when a wait step is over (the moment has
// come, sounding or not); a wait step is timed by the face's clock and a
// picture is taken as soon as it is reached. The face only says how a step
// is done.
class ScriptPlayer {
public:
    using Step = FaceStep;
    explicit ScriptPlayer(std::vector<Step> steps) : steps_(std::move(steps)) {}

    bool empty() const { return steps_.empty(); }
    bool done() const { return next_ == steps_.size(); }
    // A wait step is being timed or has just ended: a frame shown meanwhile
    // may be the moment of the next step.
    bool timing() const { return !done() && (steps_[next_].kind == Step::Kind::wait || after_wait_); }

    // Plays what is due at now_ms through play(step): the pictures reached,
    // then at most one other step. idle: the program waits for input. Returns
    // how long until the next wait step is over, 0 when a step was played,
    // and -1 when only the program's next wait for input can make one due.
    template <class Play>
    int advance(std::int64_t now_ms, bool idle, Play&& play) {
        while (!done()) {
            const Step& s = steps_[next_];
            if (s.kind == Step::Kind::wait) {
                if (!waiting_) {
                    waiting_ = true;
                    wait_until_ = now_ms + s.ms;
                }
                if (now_ms < wait_until_) return static_cast<int>(wait_until_ - now_ms);
                waiting_ = false;
                after_wait_ = true;
                ++next_;
                continue;
            }
            if (!idle && !after_wait_) return -1;
            ++next_;
            play(s);
            if (s.kind == Step::Kind::shot) continue;
            after_wait_ = false;
            return 0;
        }
        return -1;
    }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool waiting_ = false, after_wait_ = false;
    std::int64_t wait_until_ = 0;
};

}  // namespace pisko
