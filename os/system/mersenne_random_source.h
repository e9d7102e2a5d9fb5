/*
 * Draws floats in [0, 1) from a Mersenne Twister, seeded from the clock or by value.
 */
#pragma once

#include "os/random_source.h"

#include <cstdint>
#include <random>

namespace kojiban {

class MersenneRandomSource final : public RandomSource {
public:
    void seedFromTimeOfDay() override;
    float next() override;
    void seed(std::uint64_t value);

private:
    std::mt19937 engine_;
};

} // namespace kojiban
