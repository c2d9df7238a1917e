/*
 * Animates a tunnel of 26 rings behind the credits until a key or a stop ends it. Each frame runs
 * from the farthest ring to the nearest, erasing a ring at its old place before drawing it at the
 * new one. The two ring arrays and the sway carry the previous frame's positions, so they may be
 * overwritten only once the erase has used them. The arithmetic is templated on the extended
 * number type and stores its results back to single precision.
 */
#include "intro/intro.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "runtime/wave.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/keyboard.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

constexpr int rampLength = 28;
constexpr int ringArraySize = 30;
// The sway of the whole tunnel follows this ring of the previous frame.
constexpr int swayRing = 6;
constexpr int swing = 190, ringSize = 260;
constexpr int middleX = 160, middleY = 100;
// Single-precision constants, widened as the arithmetic reads them.
constexpr float periodY = 2.6f, periodX = 3.7f;
constexpr double depthToPhase = 1.5;
constexpr float farthestDepth = 7.5f, nearestDepth = 1.25f, depthStep = -0.25f;

// IntPart of a single-precision value; below 2^23 truncation and a step down give it without the
// slower extended rounding. Larger values are whole already.
template <class Number>
Number Floor(float value) {
    // Truncation goes toward zero, so negative fractions need the step down: -2.5 becomes -2,
    // which is greater, and so gives -3. The bound also keeps the cast within 32-bit range.
    if (std::fabs(value) < 0x1p23f) {
        const auto whole = static_cast<float>(static_cast<std::int32_t>(value));
        return whole > value ? whole - 1 : whole;
    }
    return IntPart<Number>(value);
}

// The centre of a ring shifted from the middle of the screen, whole pixels.
template <class Number>
float Centre(float shift, int middle) {
    // Flooring before the middle is added keeps steps even across zero: a shift of -0.5 gives 159
    // for a middle of 160, where truncation would give 160.
    return Store<Number>(Floor<Number>(shift) + Number(middle));
}

// The circles of a frame, straight onto the screen.
class ScreenPainter final : public RingPainter {
public:
    explicit ScreenPainter(Console& console) : console_(console) {}
    bool BeginRing() override { return CheckBreak(console_); }
    void Circle(float centreX, float centreY, float radius, std::int16_t colour) override {
        DrawCircle(console_, centreX, centreY, radius, colour);
    }

private:
    Console& console_;
};

}  // namespace

template <class Number>
std::int16_t GreyLevel(float rampIndex) {
    // Entry 1 gives 60.75 and so 61, entry 2 gives 58.5 and so the even 58, and entry 28 gives
    // exactly 0.
    return ToInt16<Number>(Number{63} - Number{2.25} * Number{rampIndex});
}
template <class Number>
std::int16_t RingColour(float depth) {
    // Depth 7.5 gives 22.5 and so entry 22, while depth 1.25 gives 3.75 and so entry 4. Lower
    // entries are lighter, and the results stay inside the ramp's 1 to 28.
    return ToInt16<Number>(Number{3} * Number{depth});
}
template <class Number>
float RingRadius(float depth) {
    return Store<Number>(Divide<Number>(ringSize, depth));
}

template <class Number>
WaveRadians<Number> RingWaveRadians(float tunnelTime, float depth) {
    // Both waves share this phase, which falls from 5 at depth 7.5 to about 0.83 at depth 1.25, so
    // neighbouring rings trail one another along the tunnel.
    const Number phase = Divide<Number>(depth, depthToPhase);
    return {Divide<Number>(tunnelTime, periodY) + phase, Divide<Number>(tunnelTime, periodX) + phase};
}

// The non-throwing allocation turns a lack of room into the game's own error. The array then
// exists without storage, which is why element access tests the pointer.
RingArray::RingArray() : values_(new (std::nothrow) float[ringArraySize]()) {
    if (!values_) Raise(ErrorKind::OutOfMemory);
}

float& RingArray::operator()(float index) {
    // The intro's indices are whole numbers, which need no rounding.
    if (index >= 0 && index < ringArraySize) {
        const auto whole = static_cast<int>(index);
        if (static_cast<float>(whole) == index && values_) return values_[whole];
    }
    // Fractional indices are rounded before the range check, so 29.6 becomes 30 and is refused
    // although it is below the array size.
    const int element = ToInt16(index);
    if (element < 0 || element >= ringArraySize) Raise(ErrorKind::SubscriptOutOfRange);
    return Stopping() || !values_ ? spare_ : values_[element];
}

template <class Number>
void BasicTunnel<Number>::WriteGreyRamp(Console& console) {
    for (float rampIndex = 1; rampIndex <= rampLength;
         rampIndex = Store<Number>(Number{rampIndex} + Number{1})) {
        const std::int16_t level = GreyLevel<Number>(rampIndex);
        WriteColourRegister(console, ToInt16<Number>(rampIndex), level, level, level);
    }
}

template <class Number>
void BasicTunnel<Number>::Advance(RingPainter& painter) {
    tunnelTime = Store<Number>(Number{tunnelTime} + Number{0.5});
    // Each ring adds 1 before using the index, so the first one gets 0.
    ringIndex = -1;
    // The old sway must be saved before the new one replaces it: the erase below needs the value
    // the last frame drew with.
    prevSwayX = swayX;
    prevSwayY = swayY;
    swayX = Store<Number>(Number{swing} * Number{ringX(swayRing)});
    swayY = Store<Number>(Number{swing} * Number{ringY(swayRing)});

    // Steps of 0.25 are exact in binary, so the loop reaches 1.25 itself and makes 26 passes, with
    // indices 0 to 25.
    for (float ringDepth = farthestDepth; ringDepth >= nearestDepth;
         ringDepth = Store<Number>(Number{ringDepth} + Number{depthStep})) {
        if (!painter.BeginRing()) return;
        ringIndex = Store<Number>(Number{ringIndex} + Number{1});
        const float k = ringIndex;
        const float z = ringDepth;
        // The erase and the draw share the radius.
        const float radius = RingRadius<Number>(z);

        // This has to stay the same expression as the drawing shift below, fed with last frame's
        // values; any difference in rounding would leave stray pixels. In the first frame
        // everything is 0, so the erase falls on the middle of the screen.
        shiftX = Store<Number>(Divide<Number>(Number{swing} * Number{ringX(k)} + Number{prevSwayX}, z));
        shiftY = Store<Number>(Divide<Number>(Number{swing} * Number{ringY(k)} + Number{prevSwayY}, z));
        painter.Circle(Centre<Number>(shiftX, middleX), Centre<Number>(shiftY, middleY), radius, 0);

        const WaveRadians<Number> waves = RingWaveRadians<Number>(tunnelTime, z);
        // From here the ring's old position is gone, so these writes cannot move above the erase.
        ringY(k) = StoreCos<Number>(waves.cosine);
        ringX(k) = StoreSin<Number>(waves.sine);

        shiftX = Store<Number>(Divide<Number>(Number{swing} * Number{ringX(k)} + Number{swayX}, z));
        shiftY = Store<Number>(Divide<Number>(Number{swing} * Number{ringY(k)} + Number{swayY}, z));
        painter.Circle(Centre<Number>(shiftX, middleX), Centre<Number>(shiftY, middleY), radius,
                       RingColour<Number>(z));
    }
}

// The credits are printed again after every frame's rings, since circles drawn or erased across
// the text would damage it.
template <class Number>
void BasicTunnel<Number>::DrawFrame(Console& console) {
    if (!CheckBreak(console)) return;
    ScreenPainter painter(console);
    Advance(painter);

    // The credits stay in colour 15, which the ramp has turned a middle grey.
    Locate(console, 5, 5);
    PrintText(console, "ZORViK GaMeS", true);
    Locate(console, 6, 5);
    PrintText(console, "Presents", true);
    Locate(console, 10, 10);
    PrintText(console, "Pelvorin SiMULAATiO", true);
}

void ShowIntro(Console& console) {
    if (!CheckBreak(console)) return;
    Tunnel tunnel;
    Tunnel::WriteGreyRamp(console);
    // At least one frame is drawn even when a key is already waiting, because the queue is polled
    // only after the frame.
    do {
        tunnel.DrawFrame(console);
    } while (!PollKey(console) && !Stopping());
}

// The templates are defined here and only declared in the header, so other sources can link only
// to the number types instantiated below. A new template declared there needs its line in this
// macro.
#define PELVORIN_INTRO_FOR(Number)                                      \
    template std::int16_t GreyLevel<Number>(float);                     \
    template std::int16_t RingColour<Number>(float);                    \
    template float RingRadius<Number>(float);                           \
    template WaveRadians<Number> RingWaveRadians<Number>(float, float); \
    template struct BasicTunnel<Number>;
PELVORIN_INTRO_FOR(SoftExtended)
#ifdef PELVORIN_NATIVE_EXTENDED
PELVORIN_INTRO_FOR(long double)
#endif
#undef PELVORIN_INTRO_FOR

}  // namespace pelvorin
