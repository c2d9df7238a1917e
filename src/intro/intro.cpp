#include "intro/intro.hpp"

#include <new>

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

// The centre of a ring shifted from the middle of the screen, whole pixels.
float CentreX(float shiftX) {
    return Store(IntPart(shiftX) + middleX);
}
float CentreY(float shiftY) {
    return Store(IntPart(shiftY) + middleY);
}

}  // namespace

std::int16_t GreyLevel(float rampIndex) {
    return ToInt16(63 - Extended{2.25} * rampIndex);
}
std::int16_t RingColour(float depth) {
    return ToInt16(3 * Extended{depth});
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

        shiftX = Store(Divide(swing * ringX(k) + prevSwayX, z));
        shiftY = Store(Divide(swing * ringY(k) + prevSwayY, z));
        DrawCircle(console, CentreX(shiftX), CentreY(shiftY), RingRadius(z), 0);

        ringY(k) = Store(Cos(Divide(tunnelTime, periodY) + Divide(z, depthToPhase)));
        ringX(k) = Store(Sin(Divide(tunnelTime, periodX) + Divide(z, depthToPhase)));

        shiftX = Store(Divide(swing * ringX(k) + swayX, z));
        shiftY = Store(Divide(swing * ringY(k) + swayY, z));
        DrawCircle(console, CentreX(shiftX), CentreY(shiftY), RingRadius(z), RingColour(z));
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
