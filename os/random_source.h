#pragma once

#include <cstdint>
#include <random>

namespace kojiban {

// The process-wide pseudo-random generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seedFromTimeOfDay() = 0;
    // A single-precision value r with 0 <= r < 1.
    virtual float next() = 0;
};

class MersenneRandomSource final : public RandomSource {
public:
    void seedFromTimeOfDay() override;
    float next() override;
    void seed(std::uint64_t value);

private:
    std::mt19937 engine_;
};

} // namespace kojiban
