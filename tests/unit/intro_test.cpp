// The intro: the grey ramp, the rings of the tunnel, the credits and the key that ends it.
#include "intro/intro.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/draw.hpp"
#include "support/cell_assertions.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

// Checks the intro from its arithmetic outwards: grey levels, ring colours and radii, whole frames
// on a 320 by 200 picture, and a running hash of the stored floats over long runs. A tunnel
// carries state from frame to frame, since the sway of one frame comes from a ring position the
// previous one stored, so the number of DrawFrame calls before a check matters. The ShowIntro
// tests feed keys through the fake device instead and read the number of frames from its polls.
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override { SetScreenMode(console, ScreenMode::Title); }
    // Gives a colour number, not an RGB value. Nothing checks the range: x must stay below 320 and
    // y below 200.
    int At(int x, int y) const { return console.display.pixels[static_cast<std::size_t>(y) * 320 + x]; }
    static KeyPress Letter() { return {.scan = 0x1E, .character = 'a'}; }

    FakeDevice host;
    Console console{host};
};

TEST(GreyRamp, LevelsRoundHalvesToEven) {
    // Element 0 only fills the place before entry 1. The levels fit 63 - 2.25 * entry: entry 2
    // gives 58.5 and goes down to 58, entry 6 gives 49.5 and goes up to 50.
    const int levels[29] = {-1, 61, 58, 56, 54, 52, 50, 47, 45, 43, 40, 38, 36, 34, 32,
                            29, 27, 25, 22, 20, 18, 16, 14, 11, 9,  7,  4,  2,  0};
    for (int entry = 1; entry <= 28; ++entry)
        EXPECT_EQ(GreyLevel(static_cast<float>(entry)), levels[entry]) << entry;
}

TEST_F(IntroTest, RampRewritesEntriesOneToTwentyEightOnly) {
    Tunnel::WriteGreyRamp(console);
    const Palette& palette = console.display.palette;
    EXPECT_EQ(palette[1], (Rgb6{61, 61, 61}));
    EXPECT_EQ(palette[15], (Rgb6{29, 29, 29}));  // the credits' colour: grey, not white
    EXPECT_EQ(palette[28], (Rgb6{0, 0, 0}));
    EXPECT_EQ(palette[0], DefaultTitlePalette()[0]);
    EXPECT_EQ(palette[29], DefaultTitlePalette()[29]);
    EXPECT_EQ(palette[255], DefaultTitlePalette()[255]);
}

TEST(Rings, ColourAndRadiusByDepth) {
    struct Ring {
        float depth;
        int colour;
        int pixels;  // the radius DrawCircle makes of the quotient
    };
    // From the farthest ring to the nearest. The colours fit three times the depth, halves to
    // even: 7.5 gives 22.5 and so 22, 6.5 gives 19.5 and so 20.
    const Ring rings[] = {
        {7.5f, 22, 35}, {7.25f, 22, 36}, {7.0f, 21, 37}, {6.75f, 20, 39}, {6.5f, 20, 40}, {6.25f, 19, 42},
        {6.0f, 18, 43}, {5.75f, 17, 45}, {5.5f, 16, 47}, {5.25f, 16, 50}, {5.0f, 15, 52}, {4.75f, 14, 55},
        {4.5f, 14, 58}, {4.25f, 13, 61}, {4.0f, 12, 65}, {3.75f, 11, 69}, {3.5f, 10, 74}, {3.25f, 10, 80},
        {3.0f, 9, 87},  {2.75f, 8, 95},  {2.5f, 8, 104}, {2.25f, 7, 116}, {2.0f, 6, 130}, {1.75f, 5, 149},
        {1.5f, 4, 173}, {1.25f, 4, 208},
    };
    for (const Ring& ring : rings) {
        EXPECT_EQ(RingColour(ring.depth), ring.colour) << ring.depth;
        EXPECT_EQ(RingRadius(ring.depth), static_cast<float>(260.0L / ring.depth)) << ring.depth;
        EXPECT_EQ(std::nearbyint(RingRadius(ring.depth)), ring.pixels) << ring.depth;
    }
}

TEST(RingArrayIndex, ThirtyElementsOnly) {
    RingArray ring;
    struct Case {
        float index;
        bool allowed;
    };
    // The index is rounded to the nearest whole number before the range check: -0.5 becomes 0 and
    // 29.4 becomes 29, while 29.5 becomes 30 and is refused.
    const Case cases[] = {{0, true},      {29, true},  {-0.5f, true}, {29.4f, true},
                          {29.5f, false}, {30, false}, {-1, false}};
    for (const Case& c : cases) {
        if (c.allowed) {
            EXPECT_EQ(ring(c.index), 0.0f) << static_cast<double>(c.index);
        } else {
            EXPECT_EQ(ErrorOf([&] { ring(c.index); }), ErrorKind::SubscriptOutOfRange)
                << "index " << static_cast<double>(c.index) << " was allowed";
        }
    }
}

TEST_F(IntroTest, KeyAlreadyWaitingGivesExactlyOneFrame) {
    host.PushKey(Letter());
    ShowIntro(console);
    EXPECT_EQ(host.Polls(), 1);
    EXPECT_TRUE(console.keyboard.Empty());
    EXPECT_TRUE(TextShows(console.display, 5, 5, "ZORViK GaMeS", 15));
    EXPECT_TRUE(TextShows(console.display, 6, 5, "Presents", 15));
    EXPECT_TRUE(TextShows(console.display, 10, 10, "Pelvorin SiMULAATiO", 15));
    EXPECT_EQ(console.display.palette[15], (Rgb6{29, 29, 29}));

    // The first frame's nearest ring, drawn last, is whole where nothing covers it: its left
    // end lies 208 pixels left of a centre swayed by nothing but its own sine and cosine.
    const double z = 1.25;
    // The 0.5 is the time after one frame's step. The centre comes out at 285, 178, so the left
    // end lies at x = 77; the right end, at 493, would be off the picture.
    const int centreX = static_cast<int>(std::floor(190 * std::sin(0.5 / 3.7 + z / 1.5) / z)) + 160;
    const int centreY = static_cast<int>(std::floor(190 * std::cos(0.5 / 2.6 + z / 1.5) / z)) + 100;
    EXPECT_EQ(At(centreX - 208, centreY), 4);
}

TEST_F(IntroTest, KeysEndTheIntroOnlyAfterAWholeFrame) {
    int looks = 0;
    host.SetFeeder([&](FakeDevice& feeding) {
        // Four polls find nothing, and the fifth brings the feeder's second turn and with it the
        // key.
        if (++looks == 1)
            feeding.PushIdle(4);
        else
            feeding.PushKey({.scan = scan::F1});  // an extended key ends it too
        return true;
    });
    ShowIntro(console);
    EXPECT_EQ(host.Polls(), 5);
}

TEST_F(IntroTest, SwayComesFromRingSixOfThePreviousFrame) {
    Tunnel tunnel;
    tunnel.DrawFrame(console);
    EXPECT_EQ(tunnel.swayX, 0.0f);
    EXPECT_EQ(tunnel.swayY, 0.0f);
    EXPECT_EQ(tunnel.ringIndex, 25.0f);
    // Copied now because the next frame overwrites both elements while its sway still comes from
    // these values.
    const float ringX6 = tunnel.ringX(6), ringY6 = tunnel.ringY(6);
    tunnel.DrawFrame(console);
    EXPECT_EQ(tunnel.prevSwayX, 0.0f);
    EXPECT_EQ(tunnel.swayX, static_cast<float>(190.0L * ringX6));
    EXPECT_EQ(tunnel.swayY, static_cast<float>(190.0L * ringY6));
    EXPECT_EQ(tunnel.tunnelTime, 1.0f);
}

TEST_F(IntroTest, ErasingLeavesNoTrails) {
    Tunnel tunnel;
    for (int frame = 0; frame < 300; ++frame) tunnel.DrawFrame(console);

    // Every lit pixel outside the credits belongs to one of this frame's outlines.
    FakeDevice otherHost;
    Console outlines(otherHost);
    SetScreenMode(outlines, ScreenMode::Title);
    float depth = 7.5f;
    // Redraws the last frame alone from the tunnel's stored state, far to near, so that nearer
    // rings cover farther ones as they do in the picture. A quarter is exact in binary, so depth
    // gathers no error.
    for (int k = 0; k < Tunnel::ringCount; ++k, depth -= 0.25f) {
        const float shiftX = static_cast<float>((190.0L * tunnel.ringX(k) + tunnel.swayX) / depth);
        const float shiftY = static_cast<float>((190.0L * tunnel.ringY(k) + tunnel.swayY) / depth);
        DrawCircle(outlines, std::floor(shiftX) + 160, std::floor(shiftY) + 100, RingRadius(depth),
                   RingColour(depth));
    }
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
        // Text rows 5, 6 and 10, each eight pixels high.
        const bool creditRow = (y >= 32 && y < 48) || (y >= 72 && y < 80);
        for (int x = 0; x < 320; ++x) {
            if (creditRow || At(x, y) == 0) continue;
            ++lit;
            ASSERT_EQ(At(x, y), outlines.display.pixels[static_cast<std::size_t>(y) * 320 + x])
                << x << "," << y;
        }
    }
    // An empty picture would pass the loop above without a single comparison.
    EXPECT_GT(lit, 1000);
}

TEST_F(IntroTest, TimeStopsAtItsLargestStepWithoutError) {
    Tunnel tunnel;
    // This is 2 to the power 23, where neighbouring floats lie 1 apart: adding the step of 0.5
    // gives a tie, which rounds back to the even 8388608.
    tunnel.tunnelTime = 8388608.0f;
    tunnel.DrawFrame(console);
    EXPECT_EQ(tunnel.tunnelTime, 8388608.0f);
    // Two more frames until the sway and the erased outlines have caught up with the standstill.
    tunnel.DrawFrame(console);
    tunnel.DrawFrame(console);
    const std::vector<std::uint8_t> picture = console.display.pixels;
    tunnel.DrawFrame(console);
    EXPECT_EQ(tunnel.tunnelTime, 8388608.0f);
    EXPECT_EQ(console.display.pixels, picture);
}

// Every stored single of a frame, and every circle it hands on, folded into one number.
template <class Number>
class Fingerprint final : public RingPainter {
public:
    bool BeginRing() override {
        Mix(0xB1u);
        return true;
    }
    void Circle(float centreX, float centreY, float radius, std::int16_t colour) override {
        // The bit patterns go in, not the values, so even a difference in the last bit or between
        // 0 and -0 changes the hash.
        Mix(std::bit_cast<std::uint32_t>(centreX)), Mix(std::bit_cast<std::uint32_t>(centreY));
        Mix(std::bit_cast<std::uint32_t>(radius)), Mix(static_cast<std::uint16_t>(colour));
    }
    void Frame(BasicTunnel<Number>& tunnel) {
        // Advance calls BeginRing and Circle on this object, so the circles are mixed in before
        // the values the frame leaves behind.
        tunnel.Advance(*this);
        for (const float value : {tunnel.tunnelTime, tunnel.ringIndex, tunnel.swayX, tunnel.swayY,
                                  tunnel.prevSwayX, tunnel.prevSwayY, tunnel.shiftX, tunnel.shiftY})
            Mix(std::bit_cast<std::uint32_t>(value));
        for (int k = 0; k < 30; ++k)
            Mix(std::bit_cast<std::uint32_t>(tunnel.ringX(static_cast<float>(k)))),
                Mix(std::bit_cast<std::uint32_t>(tunnel.ringY(static_cast<float>(k))));
    }
    std::uint64_t hash = 14695981039346656037u;

private:
    void Mix(std::uint32_t word) {
        // FNV-1a, low byte first by shifting, so the byte order of the machine has no influence.
        // The hash is not reset between frames: it depends on every word so far and on their
        // order.
        for (int byte = 0; byte < 4; ++byte) hash = (hash ^ ((word >> (8 * byte)) & 0xFF)) * 1099511628211u;
    }
};

// The same frames, stored single for stored single, on every machine: the fingerprint of the
// first 100,000 frames and of the last ones before the time stands still were taken on an x86
// with its own extended arithmetic.
TEST(TunnelArithmetic, LongRunsStoreTheSameSinglesOnEveryMachine) {
    // The second run reaches 8388608 after 1216 steps of 0.5, so its remaining 784 frames also
    // cover the standstill.
    const struct {
        float startTime;
        int frames;
        std::uint64_t expected;
    } runs[] = {
        {0.0f, 100000, 0xedb48d9296f58095u},
        {8388000.0f, 2000, 0xb7430739020593ddu},
    };
    for (const auto& run : runs) {
        BasicTunnel<SoftExtended> soft;
        soft.tunnelTime = run.startTime;
        Fingerprint<SoftExtended> softPrint;
#ifdef PELVORIN_NATIVE_EXTENDED
        BasicTunnel<long double> x87;
        x87.tunnelTime = run.startTime;
        Fingerprint<long double> x87Print;
#endif
        for (int frame = 0; frame < run.frames; ++frame) {
            softPrint.Frame(soft);
#ifdef PELVORIN_NATIVE_EXTENDED
            x87Print.Frame(x87);
            // Compared after each frame, so a failure names the first frame where the two
            // arithmetics part; the expected value is checked only at the end of the run.
            ASSERT_EQ(softPrint.hash, x87Print.hash) << "frame " << frame << " from time " << run.startTime;
#endif
        }
        EXPECT_EQ(softPrint.hash, run.expected)
            << std::hex << softPrint.hash << " from time " << run.startTime;
    }
}

TEST_F(IntroTest, BreakStopsTheIntroBeforeTheNextFrame) {
    host.PushKey(BreakPress());
    EXPECT_TRUE(BreaksAt([&] { ShowIntro(console); }));
    // The one poll follows the first frame; a second would mean that the intro had gone on after
    // the break.
    EXPECT_EQ(host.Polls(), 1);
}

}  // namespace
}  // namespace pelvorin
