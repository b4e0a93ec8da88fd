#pragma once
#include "devices/break_signal.h"

namespace pisko {

// A page gets no signals: Ctrl-C and Ctrl-Pause come as input events.
class NoBreakSignal : public BreakSignal {
public:
    bool take() override { return false; }
};

}  // namespace pisko
