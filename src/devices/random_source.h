#pragma once

namespace pisko {

// The standard pseudo-random generator, seeded once at start-up.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(unsigned value) = 0;
    // The generator's next value, at least 15 bits wide.
    virtual unsigned next() = 0;
};

}  // namespace pisko
