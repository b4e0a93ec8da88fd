#pragma once
#include "devices/break_signal.h"

namespace pisko {

// Ctrl-C and Ctrl-Pause on the page: raised by the input, taken by the program.
class WebBreak : public BreakSignal {
public:
    bool take() override {
        const bool was = pending_;
        pending_ = false;
        return was;
    }
    void raise() { pending_ = true; }

private:
    bool pending_ = false;
};

}  // namespace pisko
