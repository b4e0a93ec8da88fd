#pragma once

namespace pisko {

// Ctrl-Break: raised asynchronously (SIGINT, Ctrl-C typed in raw mode), taken by the program.
class BreakSignal {
public:
    virtual ~BreakSignal() = default;
    // True once per break: taking it clears it.
    virtual bool take() = 0;
};

}  // namespace pisko
