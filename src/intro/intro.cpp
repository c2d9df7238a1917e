#include "intro/intro.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <source_location>

#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/keyboard.hpp"
#include "screen/numeric.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

constexpr int rampLength = 28;
constexpr int ringArraySize = 30;
// The sway of the whole tunnel follows this ring of the previous frame.
constexpr int swayRing = 6;
constexpr Extended swing = 190, ringSize = 260;
constexpr Extended middleX = 160, middleY = 100;
// Single-precision constants, widened as the arithmetic reads them.
constexpr Extended periodY = 2.6f, periodX = 3.7f;
constexpr Extended depthToPhase = 1.5;
constexpr float farthestDepth = 7.5f, nearestDepth = 1.25f, depthStep = -0.25f;

// A ring's new place, Store(Sin(radians)) or Store(Cos(radians)). The extended functions take a
// quarter of a frame; the double ones, within |radians| x 2^-53 + 2^-52 of the true value (the
// argument's rounding and their own error), give the same single-precision number unless the
// true value may lie across a rounding boundary between two floats. Rounding is monotonic: when
// both ends of an allowance of at least twice that error round to one float, so does all
// between them, the extended value too. Only otherwise, seldom, is the extended value worked
// out.
float StoredWave(Extended radians, bool cosine,
                 std::source_location where = std::source_location::current()) {
    if (!(std::fabs(radians) <= 2147483648.0L)) Raise(ErrorKind::IllegalFunctionCall, where);
    const double near = static_cast<double>(radians);
    const double value = cosine ? std::cos(near) : std::sin(near);
    const double allowance = std::fabs(near) * 0x1p-52 + 0x1p-50;
    const float stored = static_cast<float>(value);
    if (static_cast<float>(value - allowance) == stored && static_cast<float>(value + allowance) == stored)
        return stored;
    return Store(cosine ? Cos(radians, where) : Sin(radians, where), where);
}

// IntPart of a single-precision value; below 2^23 truncation and a step down give it without the
// slow extended rounding. Larger values are whole already.
Extended Floor(float value) {
    if (std::fabs(value) < 0x1p23f) {
        const auto whole = static_cast<float>(static_cast<std::int32_t>(value));
        return whole > value ? whole - 1 : whole;
    }
    return IntPart(value);
}

// The centre of a ring shifted from the middle of the screen, whole pixels.
float CentreX(float shiftX) {
    return Store(Floor(shiftX) + middleX);
}
float CentreY(float shiftY) {
    return Store(Floor(shiftY) + middleY);
}

}  // namespace

std::int16_t GreyLevel(float rampIndex) {
    return ToInt16(63 - Extended{2.25} * rampIndex);
}
std::int16_t RingColour(float depth) {
    const Extended colour = 3 * Extended{depth};
    // ToInt16's rounding call saves and restores the whole floating-point state, as slow as a
    // ring's arithmetic. Adding and taking away 2^63 rounds a smaller value to a whole number,
    // halves to even, in the 64-bit significand.
    if (std::fabs(colour) < 32767) {
        const Extended whole = colour >= 0 ? (colour + 0x1p63L) - 0x1p63L : (colour - 0x1p63L) + 0x1p63L;
        return static_cast<std::int16_t>(static_cast<double>(whole));
    }
    return ToInt16(colour);
}
float RingRadius(float depth) {
    return Store(Divide(ringSize, depth));
}

RingArray::RingArray() {
    try {
        values_.reset(new float[ringArraySize]());
    } catch (const std::bad_alloc&) {
        Raise(ErrorKind::OutOfMemory);
    }
}

float& RingArray::operator()(long double index) {
    // The intro's indices are whole numbers, which need no rounding.
    if (index >= 0 && index < ringArraySize) {
        const auto whole = static_cast<int>(static_cast<double>(index));
        if (whole == index) return values_[whole];
    }
    const int element = ToInt16(index);
    if (element < 0 || element >= ringArraySize) Raise(ErrorKind::SubscriptOutOfRange);
    return values_[element];
}

void Tunnel::WriteGreyRamp(Console& console) {
    for (float rampIndex = 1; rampIndex <= rampLength; rampIndex = Store(rampIndex + Extended{1})) {
        const std::int16_t level = GreyLevel(rampIndex);
        WriteColourRegister(console, ToInt16(rampIndex), level, level, level);
    }
}

void Tunnel::DrawFrame(Console& console) {
    CheckBreak(console);
    tunnelTime = Store(tunnelTime + Extended{0.5});
    ringIndex = -1;
    prevSwayX = swayX;
    prevSwayY = swayY;
    swayX = Store(swing * ringX(swayRing));
    swayY = Store(swing * ringY(swayRing));

    for (float ringDepth = farthestDepth; ringDepth >= nearestDepth;
         ringDepth = Store(ringDepth + Extended{depthStep})) {
        CheckBreak(console);
        ringIndex = Store(ringIndex + Extended{1});
        const float k = ringIndex;
        const float z = ringDepth;

        // The erase and the draw share the radius, and both waves the phase of the depth.
        const float radius = RingRadius(z);
        const Extended phase = Divide(z, depthToPhase);

        shiftX = Store(Divide(swing * ringX(k) + prevSwayX, z));
        shiftY = Store(Divide(swing * ringY(k) + prevSwayY, z));
        DrawCircle(console, CentreX(shiftX), CentreY(shiftY), radius, 0);

        ringY(k) = StoredWave(Divide(tunnelTime, periodY) + phase, true);
        ringX(k) = StoredWave(Divide(tunnelTime, periodX) + phase, false);

        shiftX = Store(Divide(swing * ringX(k) + swayX, z));
        shiftY = Store(Divide(swing * ringY(k) + swayY, z));
        DrawCircle(console, CentreX(shiftX), CentreY(shiftY), radius, RingColour(z));
    }

    // The credits stay in colour 15, which the ramp has turned a middle grey.
    Locate(console, 5, 5);
    PrintText(console, "ZORViK GaMeS", true);
    Locate(console, 6, 5);
    PrintText(console, "Presents", true);
    Locate(console, 10, 10);
    PrintText(console, "Pelvorin SiMULAATiO", true);
}

void ShowIntro(Console& console) {
    CheckBreak(console);
    Tunnel tunnel;
    Tunnel::WriteGreyRamp(console);
    do {
        tunnel.DrawFrame(console);
    } while (PollKey(console).empty());
}

}  // namespace pelvorin
