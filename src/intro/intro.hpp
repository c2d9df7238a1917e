// The title sequence: the grey ramp, the swaying tunnel of rings and the credits.
#pragma once

#include <cstdint>
#include <memory>

namespace pelvorin {

struct Console;

// Plays the intro until a key is pressed, in title mode on a cleared screen. The key is taken
// out of the keyboard queue; the last frame and the grey ramp stay on the screen.
void ShowIntro(Console& console);

// The ramp's grey for a palette entry: 63 - 2.25 x entry, to the nearest level, halves to even.
std::int16_t GreyLevel(float rampIndex);
// A ring at `depth`: the far ones small and dark, the near ones large and bright.
std::int16_t RingColour(float depth);
float RingRadius(float depth);

// Thirty ring values, indices 0 to 29; any other index is "Subscript out of range".
class RingArray {
public:
    RingArray();  // all 0; "Out of memory" when there is no room
    float& operator()(long double index);

private:
    std::unique_ptr<float[]> values_;
};

// The tunnel between frames. Everything starts at 0, as the intro relies on.
struct Tunnel {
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
    // One frame: every ring erased where it was and drawn at its new place, then the credits.
    void DrawFrame(Console& console);
};

}  // namespace pelvorin
