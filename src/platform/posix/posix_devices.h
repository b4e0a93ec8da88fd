#pragma once
#include "devices/random_source.h"
#include "devices/text_output.h"

namespace pisko {

// A file descriptor written unbuffered: standard output or standard error.
class FdOutput final : public TextOutput {
public:
    explicit FdOutput(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;
    // True when text was written after the last line break.
    bool mid_line() const { return mid_line_; }
    bool failed() const override { return failed_; }

private:
    int fd_;
    bool mid_line_ = false;
    bool failed_ = false;
};

// The C library's generator, as the program's own.
class CRandom final : public RandomSource {
public:
    void seed(unsigned value) override;
    unsigned next() override;
};

}  // namespace pisko
