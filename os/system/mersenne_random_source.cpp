#include "mersenne_random_source.h"

#include <chrono>

namespace kojiban {

void MersenneRandomSource::seedFromTimeOfDay() {
    // Full clock resolution, so two starts within the same second still differ.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void MersenneRandomSource::seed(std::uint64_t value) {
    std::seed_seq sequence{static_cast<std::uint32_t>(value),
                           static_cast<std::uint32_t>(value >> 32)};
    engine_.seed(sequence);
}

float MersenneRandomSource::next() {
    // 24 random bits fill a float's mantissa exactly, so the result can never round up to 1.0
    // (std::generate_canonical<float> can).
    return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

} // namespace kojiban
