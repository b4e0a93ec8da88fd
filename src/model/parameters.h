#pragma once
#include <cstdint>

namespace pisko {

constexpr std::int16_t kFactoryFrequencyHz = 800;
constexpr std::int16_t kFactoryUnitMs = 100;

// The signal parameters and their copies as last loaded.
struct Parameters {
    std::int16_t frequency_hz = 0;
    std::int16_t unit_ms = 0;
    std::int16_t saved_frequency_hz = 0;
    std::int16_t saved_unit_ms = 0;
    bool changed() const { return frequency_hz != saved_frequency_hz || unit_ms != saved_unit_ms; }
};

}  // namespace pisko
