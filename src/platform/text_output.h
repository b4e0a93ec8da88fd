#pragma once
#include <string_view>

namespace pisko {

// Standard output or standard error, unbuffered.
class TextOutput {
public:
    virtual ~TextOutput() = default;
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace pisko
