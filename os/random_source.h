#pragma once

namespace kojiban {

// The process-wide pseudo-random generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromTimeOfDay() = 0;
    // A single-precision value r with 0 <= r < 1.
    virtual float next() = 0;
};

} // namespace kojiban
