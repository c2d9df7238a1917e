/*
 * Turns the clock into a seed and the seed into a die's face: SecondsOfDay feeds SeedRandom, then
 * FishRoll draws through NextRandom.
 */
#include "game/random.hpp"

#include <bit>

#include "runtime/numeric.hpp"

namespace pelvorin {

void RandomGenerator::SeedRandom(float seconds) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(seconds));
    // For 1.0 the high half is 0x3FF00000, so mixed is 0x0000 ^ 0x3FF0 = 0x3FF0.
    const std::uint32_t mixed = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
    state = (state & 0xFF) | (mixed << 8);
}

float RandomGenerator::NextRandom() {
    // The product is taken in 64 bits so that it cannot overflow before the mask.
    state = static_cast<std::uint32_t>((std::uint64_t{state} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
    return static_cast<float>(state) / 16777216.0f;
}

std::int16_t FishRoll(RandomGenerator& random) {
    return ToInt16(IntPart(Extended{random.NextRandom()} * 6) + 1);
}

float SecondsOfDay(const TimeOfDay& time) {
    const Extended hundredths =
        ((Extended{1} * time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    return Store(hundredths / 100);
}

}  // namespace pelvorin
