// The catch roll's random generator: a 24-bit state seeded from the time of day.
#pragma once

#include <cstdint>

#include "screen/device.hpp"

namespace pelvorin {

struct RandomGenerator {
    static constexpr std::uint32_t startState = 0x050000;
    std::uint32_t state = startState;

    // Mixes the high half of `seconds` (as a double) into bits 8 to 23; bits 0 to 7 carry over.
    void SeedRandom(float seconds);
    // The next number from 0 up to but not including 1.
    float NextRandom();
};

// The catch roll: the generator's next number as a die's face, 1 to 6.
std::int16_t FishRoll(RandomGenerator& random);

// The time of day as seconds since midnight, to the hundredth.
float SecondsOfDay(const TimeOfDay& time);

}  // namespace pelvorin
