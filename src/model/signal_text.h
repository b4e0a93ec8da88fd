#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace pisko {

constexpr std::size_t kTextCapacity = 566;

// The one text that gets sounded.
struct SignalText {
    std::array<std::uint8_t, kTextCapacity> buffer{};
    std::int16_t length = 0;
    bool unsaved = false;  // typed in the editor and not written to a file since
};

}  // namespace pisko
