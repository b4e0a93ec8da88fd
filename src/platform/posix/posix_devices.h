#pragma once
#include <atomic>

#include "platform/break_signal.h"
#include "platform/random_source.h"
#include "platform/text_output.h"

namespace pisko {

// A file descriptor written unbuffered: standard output or standard error.
class FdOutput : public TextOutput {
public:
    explicit FdOutput(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;

private:
    int fd_;
};

// The C library's generator, as the program's own.
class CRandom : public RandomSource {
public:
    void seed(unsigned value) override;
    unsigned next() override;
};

// SIGINT, and Ctrl-C typed on the terminal, raise the break.
class SignalBreak : public BreakSignal {
public:
    // Installs the SIGINT handler.
    SignalBreak();
    bool take() override;
    static void raise();
};

}  // namespace pisko
