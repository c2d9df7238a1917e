// The title sequence: the grey ramp, the swaying tunnel of rings and the credits.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/numeric.hpp"

namespace pelvorin {

struct Console;

// Plays the intro until a key is pressed, in title mode on a cleared screen. The key is taken
// out of the keyboard queue; the last frame and the grey ramp stay on the screen.
void ShowIntro(Console& console);

// The arithmetic below is written once for either kind of extended number (see
// runtime/numeric.hpp): the game uses its own, and the tests hold the two against each other.

// The ramp's grey for a palette entry: 63 - 2.25 x entry, to the nearest level, halves to even.
template <class Number = Extended>
std::int16_t GreyLevel(float rampIndex);
// A ring at `depth`: the far ones small and dark, the near ones large and bright.
template <class Number = Extended>
std::int16_t RingColour(float depth);
template <class Number = Extended>
float RingRadius(float depth);

// The radians of a ring's two waves at a time of the tunnel, as a step evaluates them.
template <class Number>
struct WaveRadians {
    Number cosine, sine;
};
template <class Number = Extended>
WaveRadians<Number> RingWaveRadians(float tunnelTime, float depth);

// Thirty ring values, indices 0 to 29; any other index is "Subscript out of range".
class RingArray {
public:
    RingArray();  // all 0; "Out of memory" when there is no room
    // The element; after "Subscript out of range" (or without room) a spare one.
    float& operator()(float index);

private:
    std::unique_ptr<float[]> values_;
    float spare_ = 0;
};

// Where a frame's circles go: the screen, or a test's record of them.
class RingPainter {
public:
    virtual ~RingPainter() = default;
    // Before each ring's steps: whether to take them (false once the run has stopped).
    virtual bool BeginRing() = 0;
    virtual void Circle(float centreX, float centreY, float radius, std::int16_t colour) = 0;
};

// The tunnel between frames. Everything starts at 0, as the intro relies on.
template <class Number>
struct BasicTunnel {
    static constexpr int ringCount = 26;

    float tunnelTime = 0;
    float ringIndex = 0;
    float swayX = 0, swayY = 0;
    float prevSwayX = 0, prevSwayY = 0;
    float shiftX = 0, shiftY = 0;
    RingArray ringX;  // released after ringY
    RingArray ringY;

    // Palette entries 1 to 28 as greys, light to black.
    static void WriteGreyRamp(Console& console);
    // One frame's rings: each erased where it was and drawn at its new place, in that order.
    void Advance(RingPainter& painter);
    // One frame on the screen: the rings, then the credits.
    void DrawFrame(Console& console);
};

using Tunnel = BasicTunnel<Extended>;

}  // namespace pelvorin
