// Lines and circle outlines: the pixels they set, clipping, colours and the errors.
#include "screen/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/raster.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

using PointSet = std::set<std::pair<int, int>>;

// The set drops order and duplicates, so comparing two PointSets shows which pixels are lit but
// not how often or in what sequence they were set.
PointSet Points(std::initializer_list<Point> points) {
    PointSet set;
    for (const Point& p : points) set.insert({p.x, p.y});
    return set;
}

// Every pixel of the screen that is not colour 0, as offsets from `origin`.
PointSet Lit(const Display& display, Point origin = {}) {
    // A pixel drawn in colour 0 looks the same as one never drawn, so tests that use this must
    // draw in a non-zero colour. With origin (300,200), a lit pixel at (301,201) is returned as
    // (1,1).
    PointSet lit;
    for (int y = 0; y < display.height; ++y)
        for (int x = 0; x < display.width; ++x)
            if (display.pixels[static_cast<std::size_t>(y) * display.width + x] != 0)
                lit.insert({x - origin.x, y - origin.y});
    return lit;
}

// Gives each test a console of its own, already switched to a graphics mode. Members are built in
// declaration order, so host has to stay above console, whose initialiser uses it; the mode is set
// in the constructor body, once both exist.
struct Screen {
    explicit Screen(ScreenMode mode = ScreenMode::Scene) { SetScreenMode(console, mode); }
    const Display& display() const { return console.display; }
    // There is no bounds check, so the caller must keep x and y within the display.
    std::uint8_t At(int x, int y) const { return console.display.pixels[y * console.display.width + x]; }
    FakeDevice host;
    Console console{host};
};

// A buffer with a margin round the clip rectangle, to see that nothing lands outside it.
struct GuardedCanvas {
    // The buffer size uses stride, so stride must stay declared before buffer. A 640 by 480 clip
    // area with a guard of 8 gives a stride of 656 and 656 * 496 bytes, all starting at 0.
    GuardedCanvas(int clipWidth, int clipHeight, int guard)
        : width(clipWidth),
          height(clipHeight),
          margin(guard),
          stride(clipWidth + 2 * guard),
          buffer(static_cast<std::size_t>(stride) * (clipHeight + 2 * guard), 0) {}
    // The canvas pointer is set to clip pixel (0,0) inside the buffer, so a stray write at x = -1
    // lands in the margin where it can be found. With margin 8 and stride 656 that is offset 8 *
    // 656 + 8 = 5256. The clip rectangle includes its last column and row. The canvas points into
    // buffer, so this object must outlive it.
    Canvas canvas() {
        return {buffer.data() + static_cast<std::size_t>(margin) * stride + margin,
                stride,
                {0, 0, width - 1, height - 1}};
    }
    // Coordinates are relative to the clip area and may run from -margin to width + margin - 1,
    // and likewise for y. The margin is added to y before the cast, so a negative row inside the
    // margin gives a valid index.
    std::uint8_t At(int x, int y) const {
        return buffer[static_cast<std::size_t>(y + margin) * stride + x + margin];
    }
    // Detects non-zero writes within the margin only: a stray write of colour 0 goes unnoticed.
    // With a margin of 0 there is nothing to look at and the result is true.
    bool MarginUntouched() const {
        for (int y = -margin; y < height + margin; ++y)
            for (int x = -margin; x < width + margin; ++x)
                if ((x < 0 || x >= width || y < 0 || y >= height) && At(x, y) != 0) return false;
        return true;
    }
    PointSet Lit() const {
        PointSet lit;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != 0) lit.insert({x, y});
        return lit;
    }
    int width, height, margin, stride;
    std::vector<std::uint8_t> buffer;
};

// A wrong kind is recorded without ending the test, so the caller's later checks still run.
void ExpectError(ErrorKind kind, const std::function<void()>& call) {
    EXPECT_EQ(ErrorOf(call), kind) << "expected " << ErrorMessage(kind);
}

// ---- Lines ----

struct LineCase {
    // End points and pixels are relative to an origin that the test adds, which keeps the tables
    // small.
    const char* name;
    Point from, to;
    PointSet pixels;
};

TEST(DrawLine, SetsThePixelsOfTheQuarterPixelRule) {
    // From (0,0) to (10,3) the exact height at column k is 0.3k, and the line moves to the next
    // row once the fraction reaches a quarter. Column 1 at 0.3 is already in row 1, column 4 at
    // 1.2 stays there, column 5 at 1.5 goes to row 2 and column 8 at 2.4 to row 3.
    const PointSet shallow =
        Points({{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}});
    PointSet steep, falling;
    // Steep swaps the axes. Falling mirrors the rows, so its rounding goes downwards in y: column
    // 1 has exact height 2.7 and is drawn in row 2. Both rely on the rule working from the left
    // end in the direction of travel.
    for (const auto& [x, y] : shallow) steep.insert({y, x}), falling.insert({x, 3 - y});
    const std::vector<LineCase> cases = {
        {"shallow", {0, 0}, {10, 3}, shallow},
        {"shallow reversed", {10, 3}, {0, 0}, shallow},
        {"steep", {0, 0}, {3, 10}, steep},
        {"steep reversed", {3, 10}, {0, 0}, steep},
        {"falling", {0, 3}, {10, 0}, falling},
        {"falling reversed", {10, 0}, {0, 3}, falling},
        {"diagonal", {0, 4}, {3, 1}, Points({{0, 4}, {1, 3}, {2, 2}, {3, 1}})},
        {"one pixel", {5, 7}, {5, 7}, Points({{5, 7}})},
        {"vertical upwards", {2, 5}, {2, 2}, Points({{2, 2}, {2, 3}, {2, 4}, {2, 5}})},
        {"horizontal leftwards", {6, 1}, {3, 1}, Points({{3, 1}, {4, 1}, {5, 1}, {6, 1}})},
    };
    // Far enough from every border that clipping plays no part in these cases.
    const Point origin{300, 200};
    for (const LineCase& c : cases) {
        // Lit collects the whole display, so each case needs a fresh screen or it would also see
        // the lines drawn before it.
        Screen screen;
        DrawLine(screen.console, {origin.x + c.from.x, origin.y + c.from.y},
                 {origin.x + c.to.x, origin.y + c.to.y});
        EXPECT_EQ(Lit(screen.display(), origin), c.pixels) << c.name;
    }
}

// The closed form of the rule, against the integer stepping that draws.
TEST(DrawLine, SteppingMatchesTheClosedFormForEverySmallLine) {
    // C++ division truncates towards zero, so one is taken off when there is a remainder and the
    // signs differ: -7 / 4 gives -2 instead of -1.
    auto floorDiv = [](long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    // Ten values for each of four coordinates make 10,000 lines, including both directions,
    // verticals, diagonals and single points.
    for (int x0 = 0; x0 <= 9; ++x0)
        for (int y0 = 0; y0 <= 9; ++y0)
            for (int x1 = 0; x1 <= 9; ++x1)
                for (int y1 = 0; y1 <= 9; ++y1) {
                    // The expected walk starts at the left end whichever way the line was given.
                    // Ends with equal x are not swapped, so a vertical line runs in the order
                    // given.
                    Point p{x0, y0}, q{x1, y1};
                    if (q.x < p.x) std::swap(p, q);
                    // The longer axis is stepped one pixel at a time and the other follows from
                    // floor(k * m / n + 3/4), scaled by 4 to stay in integers. For n = 10, m = 3,
                    // k = 5 that is (60 + 30) / 40 = 2. Equal lengths take the second branch. A
                    // line with n = 0 takes the last one, as a single point would otherwise divide
                    // by m = 0.
                    const long n = q.x - p.x, dy = q.y - p.y, m = std::labs(dy), s = dy < 0 ? -1 : 1;
                    std::vector<Point> expected;
                    if (m < n)
                        for (long k = 0; k <= n; ++k)
                            expected.push_back(
                                {int(p.x + k), int(p.y + s * floorDiv(4 * k * m + 3 * n, 4 * n))});
                    else if (n > 0)
                        for (long k = 0; k <= m; ++k)
                            expected.push_back(
                                {int(p.x + floorDiv(4 * k * n + 3 * m, 4 * m)), int(p.y + s * k)});
                    else
                        for (long k = 0; k <= m; ++k) expected.push_back({p.x, int(p.y + s * k)});
                    // Vectors, unlike the sets used elsewhere, also compare the order of the
                    // pixels and show any pixel visited twice.
                    std::vector<Point> traced;
                    TraceLine(Point{x0, y0}, Point{x1, y1}, [&](int x, int y) { traced.push_back({x, y}); });
                    ASSERT_EQ(traced, expected) << x0 << "," << y0 << " - " << x1 << "," << y1;
                }
}

struct ClipCase {
    // The clipped points have a meaning only when kept is true; rejected lines leave them at their
    // defaults.
    const char* name;
    Point a, b;
    bool kept;
    Point clippedA, clippedB;  // as an unordered pair
};

TEST(ClipLine, MovesEndPointsOntoTheBorderRoundingTheRemainderAwayFromZero) {
    const ClipRect screen{0, 0, 639, 479};
    // The share is measured from the end that lies outside. From (-1,0) to (2,5), one of three
    // columns is cut, 5/3 = 1.67 becomes 2 and the new end is (0,2); with the slope reversed,
    // -1.67 becomes -2 and 5 - 2 = 3. In the last case the ends are not beyond one common side,
    // yet at x = 0 the line is at y = -5, so only working out the crossing can reject it.
    const std::vector<ClipCase> cases = {
        {"inside", {3, 4}, {600, 400}, true, {3, 4}, {600, 400}},
        {"left, share 1.67", {-1, 0}, {2, 5}, true, {0, 2}, {2, 5}},
        {"left, share -1.67", {-1, 5}, {2, 0}, true, {0, 3}, {2, 0}},
        {"left, share 1.5 goes up", {-2, 0}, {2, 3}, true, {0, 2}, {2, 3}},
        {"left, share -1.5 goes down", {-2, 3}, {2, 0}, true, {0, 1}, {2, 0}},
        {"top", {0, -2}, {3, 2}, true, {2, 0}, {3, 2}},
        {"right", {641, 100}, {637, 103}, true, {639, 102}, {637, 103}},
        {"bottom and right", {200, 200}, {423, 480}, true, {200, 200}, {422, 479}},
        {"through the corner", {-3, -3}, {3, 3}, true, {0, 0}, {3, 3}},
        {"both ends out", {-10, 100}, {650, 100}, true, {0, 100}, {639, 100}},
        {"both beyond the left", {-5, 10}, {-1, 400}, false, {}, {}},
        {"both beyond the bottom", {10, 480}, {600, 900}, false, {}, {}},
        {"passes the corner by", {-10, 5}, {5, -10}, false, {}, {}},
    };
    for (const ClipCase& c : cases) {
        // ClipLine changes its arguments in place, so it gets copies and the table entry stays
        // intact for the comparison.
        Point a = c.a, b = c.b;
        ASSERT_EQ(ClipLine(a, b, screen), c.kept) << c.name;
        if (!c.kept) continue;
        // ClipLine may hand the two ends back exchanged, so either order is accepted.
        const bool same = a == c.clippedA && b == c.clippedB;
        const bool exchanged = a == c.clippedB && b == c.clippedA;
        EXPECT_TRUE(same || exchanged)
            << c.name << ": got (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
    }
}

TEST(DrawLine, ClipsToTheScreen) {
    // The line leaving through the bottom must match the one drawn between its clipped ends, pixel
    // for pixel. This fixes the order of work: the end points are clipped first, and the stepping
    // then follows the slightly different slope between the new ends.
    Screen shore, inside;
    DrawLine(shore.console, {200, 200}, {423, 480});
    DrawLine(inside.console, {200, 200}, {422, 479});
    EXPECT_EQ(shore.display().pixels, inside.display().pixels);

    Screen run;
    DrawLine(run.console, {200, 200}, {640, 200});
    PointSet expected;
    for (int x = 200; x <= 639; ++x) expected.insert({x, 200});
    EXPECT_EQ(Lit(run.display()), expected);

    // The first three lines lie wholly beyond the left, right and top sides. The fourth cuts past
    // the top left corner, with its ends beyond different sides.
    for (auto [a, b] : {std::pair<Point, Point>{{-5, 10}, {-1, 400}},
                        {{700, 0}, {640, 479}},
                        {{0, -1}, {639, -9}},
                        {{-10, 5}, {5, -10}}}) {
        Screen nothing;
        DrawLine(nothing.console, a, b);
        EXPECT_TRUE(Lit(nothing.display()).empty()) << a.x << "," << a.y;
    }
}

// Lines anywhere, up to the whole integer range: nothing lands outside the clip rectangle, and
// what is drawn keeps within a pixel of the unclipped line. (Not the other way round: a steep line
// leaving through a side loses the last pixels the unclipped one has in the border column.)
TEST(DrawLine, NeverWritesOutsideAndStaysCloseToTheUnclippedLine) {
    // A fixed seed makes a failing line come up again on the next run with the same standard
    // library.
    std::mt19937 random(20240611);
    // These ranges reach 300 pixels past each side of a 640 by 480 area, giving a mix of inside,
    // crossing and missed lines.
    std::uniform_int_distribution<int> nearX(-300, 940), nearY(-300, 780);
    std::uniform_int_distribution<int> anywhere(std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max());
    for (int i = 0; i < 600; ++i) {
        // Every fourth line takes its ends from the whole integer range, 150 of the 600, to put
        // the clipping arithmetic under extreme differences.
        const bool far = i % 4 == 3;
        const Point a = far ? Point{anywhere(random), anywhere(random)} : Point{nearX(random), nearY(random)};
        const Point b = far ? Point{anywhere(random), anywhere(random)} : Point{nearX(random), nearY(random)};
        GuardedCanvas clipped(640, 480, 8);
        DrawLineOn(clipped.canvas(), a, b, 9);
        ASSERT_TRUE(clipped.MarginUntouched()) << a.x << "," << a.y << " - " << b.x << "," << b.y;
        // The comparison below traces the line unclipped, which could take billions of steps for
        // these end points, so they are checked for stray writes only.
        if (far) continue;

        PointSet whole;
        TraceLine(a, b, [&](int x, int y) {
            if (x >= 0 && x < 640 && y >= 0 && y < 480) whole.insert({x, y});
        });
        const PointSet drawn = clipped.Lit();
        // Accepts a match in the 3 by 3 block round the pixel. Some slack is needed because
        // clipping rounds the end points and so shifts the slope a little.
        auto near = [](const PointSet& set, std::pair<int, int> p) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (set.count({p.first + dx, p.second + dy})) return true;
            return false;
        };
        for (const auto& p : drawn)
            ASSERT_TRUE(near(whole, p)) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
}

// ---- Circles ----

// The '#' of a picture as offsets from its middle.
PointSet Picture(std::initializer_list<const char*> rows) {
    PointSet set;
    const int height = static_cast<int>(rows.size());
    // Pictures need an odd number of rows to have a true middle: five rows run from -2 to 2, while
    // four would run from -2 to 1.
    int y = -height / 2;
    for (const char* row : rows) {
        // Each row is centred by its own length, so the trailing spaces in the pictures count:
        // dropping them would shift that row to the right.
        const int width = static_cast<int>(std::strlen(row));
        for (int x = 0; x < width; ++x)
            if (row[x] == '#') set.insert({x - width / 2, y});
        ++y;
    }
    return set;
}

TEST(DrawCircle, SetsTheOutlineOffsetsOfSmallRadii) {
    struct Case {
        ScreenMode mode;
        float radius;
        PointSet offsets;
        std::size_t count;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {ScreenMode::Scene, 0, Picture({"#"}), 1},
        {ScreenMode::Scene, 1, Picture({" # ",
                                        "# #",
                                        " # "}), 4},
        {ScreenMode::Scene, 2, Picture({" ### ",
                                        "#   #",
                                        "#   #",
                                        "#   #",
                                        " ### "}), 12},
        {ScreenMode::Scene, 3, Picture({"  ###  ",
                                        " #   # ",
                                        "#     #",
                                        "#     #",
                                        "#     #",
                                        " #   # ",
                                        "  ###  "}), 16},
        // Vertical offsets 1, 2, 3 become 1, 2, 2 (0.83, 1.66 and 2.50 to nearest, halves up).
        {ScreenMode::Title, 1, Picture({" # ",
                                        "# #",
                                        " # "}), 4},
        {ScreenMode::Title, 3, Picture({" ##### ",
                                        "#     #",
                                        "#     #",
                                        "#     #",
                                        " ##### "}), 16},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.mode == ScreenMode::Title ? "title" : "scene") << " radius " << c.radius);
        Screen screen(c.mode);
        DrawCircle(screen.console, Point{100, 100}, c.radius);
        // In title mode at radius 3, rows 2 and 3 of the round outline fall together on row 2.
        // Their offsets -2 and 2, and -1 to 1, join into the five pixels of the top and bottom
        // lines.
        EXPECT_EQ(Lit(screen.display(), {100, 100}), c.offsets);
        // Checks the table rather than the drawing, to catch a slip in a picture: radius 2 has 3 +
        // 2 + 2 + 2 + 3 = 12 pixels.
        EXPECT_EQ(c.offsets.size(), c.count);
    }
}

TEST(DrawCircle, TakesRadiusAndCentreToTheNearestHalvesToEven) {
    struct Case {
        float centreX, centreY, radius;
        Point centre;
        int r;
    };
    // Ties go to the even neighbour: radius 2.5 becomes 2 but 3.5 becomes 4, and centre (300.5,
    // 201.5) becomes (300, 202). The last row puts the centre just off the screen, where part of
    // the outline still shows.
    const std::vector<Case> cases = {
        {320, 240, 2.5f, {320, 240}, 2},  {320, 240, 3.5f, {320, 240}, 4},
        {320, 240, 0.5f, {320, 240}, 0},  {320, 240, 0.3f, {320, 240}, 0},
        {320, 240, 7.49f, {320, 240}, 7}, {300.5f, 201.5f, 5, {300, 202}, 5},
        {-0.4f, 100.5f, 3, {0, 100}, 3},  {640.5f, 479.5f, 6, {640, 480}, 6},
    };
    for (const Case& c : cases) {
        Screen given, expected;
        DrawCircle(given.console, c.centreX, c.centreY, c.radius);
        DrawCircle(expected.console, c.centre, static_cast<float>(c.r));
        EXPECT_EQ(given.display().pixels, expected.display().pixels)
            << c.centreX << "," << c.centreY << " r " << c.radius;
        // Two blank screens would also compare equal, so this makes sure that something was drawn.
        EXPECT_FALSE(Lit(given.display()).empty());
    }
}

TEST(DrawCircle, TitleModeSquashesTheVerticalReach) {
    Screen screen(ScreenMode::Title);
    DrawCircle(screen.console, Point{160, 100}, 100);
    const PointSet lit = Lit(screen.display(), {160, 100});
    int left = 0, right = 0, top = 0, bottom = 0;
    for (const auto& [x, y] : lit) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, -100);
    EXPECT_EQ(right, 100);
    // The title mode factor of about 0.83 turns a vertical reach of 100 into 83, while the
    // horizontal reach stays 100.
    EXPECT_EQ(top, -83);
    EXPECT_EQ(bottom, 83);
    EXPECT_TRUE(lit.count({0, 83}) && lit.count({0, -83}) && lit.count({100, 0}) && lit.count({-100, 0}));
}

// Whatever path a circle takes, the screen shows exactly what a screen with room round it
// would show within its bounds, and nothing lands off it.
TEST(DrawCircle, OffScreenPartsAreSkippedExactly) {
    struct Case {
        ScreenMode mode;
        Point centre;
        int r;
    };
    // Many cases come in pairs on either side of a border. Centre x 20 with radius 20 just touches
    // column 0, and 19 reaches column -1. In title mode the vertical reach for radius 100 is 83,
    // so centre y 83 touches row 0 and 82 crosses it, while 116 touches row 199 and 117 crosses
    // it.
    const std::vector<Case> cases = {
        {ScreenMode::Scene, {320, 240}, 50},  {ScreenMode::Scene, {0, 0}, 30},
        {ScreenMode::Scene, {639, 479}, 1},   {ScreenMode::Scene, {20, 240}, 20},
        {ScreenMode::Scene, {19, 240}, 20},   {ScreenMode::Scene, {619, 240}, 20},
        {ScreenMode::Scene, {620, 240}, 20},  {ScreenMode::Scene, {320, 20}, 20},
        {ScreenMode::Scene, {320, 19}, 20},   {ScreenMode::Scene, {320, 459}, 20},
        {ScreenMode::Scene, {320, 460}, 20},  {ScreenMode::Scene, {-40, 240}, 60},
        {ScreenMode::Scene, {320, 240}, 400}, {ScreenMode::Scene, {900, 240}, 200},
        {ScreenMode::Scene, {-1, -1}, 0},     {ScreenMode::Title, {160, 100}, 100},
        {ScreenMode::Title, {160, 83}, 100},  {ScreenMode::Title, {160, 82}, 100},
        {ScreenMode::Title, {160, 116}, 100}, {ScreenMode::Title, {160, 117}, 100},
        {ScreenMode::Title, {100, 100}, 250}, {ScreenMode::Title, {319, 199}, 7},
    };
    // Must be wide enough for every listed circle to fit whole on the big canvas, or the reference
    // would be clipped too. The widest reach is x = 900 + 200 = 1100, which becomes 1600 on a
    // canvas 1640 wide.
    const int margin = 500;
    for (const Case& c : cases) {
        Screen screen(c.mode);
        DrawCircle(screen.console, c.centre, static_cast<float>(c.r), 12);
        const Display& display = screen.display();

        GuardedCanvas big(display.width + 2 * margin, display.height + 2 * margin, 0);
        DrawCircleOn(big.canvas(), c.centre.x + margin, c.centre.y + margin, c.r, display.aspectNumerator,
                     12);
        PointSet expected;
        for (const auto& [x, y] : big.Lit())
            if (x >= margin && x < margin + display.width && y >= margin && y < margin + display.height)
                expected.insert({x - margin, y - margin});
        EXPECT_EQ(Lit(display), expected) << c.centre.x << "," << c.centre.y << " r " << c.r;

        // Draws the circle again on a canvas of screen size, since the real display has no margin
        // in which a stray write could be seen.
        GuardedCanvas guarded(display.width, display.height, 300);
        DrawCircleOn(guarded.canvas(), c.centre.x, c.centre.y, c.r, display.aspectNumerator, 12);
        EXPECT_TRUE(guarded.MarginUntouched()) << c.centre.x << "," << c.centre.y << " r " << c.r;
        EXPECT_EQ(guarded.Lit(), expected);
    }
}

// The offsets of the octant walk, mirrored, for every radius the screens can show: symmetric,
// and each within a pixel of the true circle.
TEST(DrawCircle, OutlineStaysOnTheCircle) {
    for (int r = 0; r <= 400; ++r) {
        PointSet offsets;
        // With 256 the outline is not squashed, which the swapped offsets (dy, dx) checked below
        // depend on. The set absorbs offsets reported more than once where mirrored parts meet.
        TraceCircle(r, 256, [&](int dx, int dy) { offsets.insert({dx, dy}); });
        for (const auto& [dx, dy] : offsets) {
            ASSERT_TRUE(offsets.count({dy, dx}) && offsets.count({-dx, dy}) && offsets.count({dx, -dy}));
            ASSERT_LT(std::fabs(std::hypot(dx, dy) - r), 1.0) << "r " << r << " at " << dx << "," << dy;
        }
        ASSERT_TRUE(offsets.count({r, 0}) && offsets.count({0, r}));
    }
}

TEST(DrawCircle, HandlesTheLargestRadius) {
    Screen screen;
    // 32767.4 rounds to 32767, the largest radius accepted. The outline is then far outside on all
    // sides and the screen stays blank.
    DrawCircle(screen.console, Point{320, 240}, 32767.4f);
    EXPECT_TRUE(Lit(screen.display()).empty());
    // The centre is at x = 32867, so the leftmost point of the outline comes back to 32867 - 32767
    // = 100 on row 240.
    DrawCircle(screen.console, Point{32767 + 100, 240}, 32767);
    EXPECT_TRUE(screen.At(100, 240) != 0);
}

// ---- Colours ----

TEST(Drawing, ColourRules) {
    enum Shape { Line, Circle };
    struct Case {
        ScreenMode mode;
        Shape shape;
        std::optional<int> colour;
        std::uint8_t drawn;
    };
    // A colour is cut to its low byte, and scene mode then limits it to 15: 300 becomes 44 and
    // then 15, 260 becomes 4, and 16 becomes 15 rather than 0. Title mode keeps the byte, so -200
    // gives 56. No colour means the current one, 11. For a circle -1 means the same, but for a
    // line it is an ordinary value that gives 255 or 15.
    const std::vector<Case> cases = {
        {ScreenMode::Scene, Line, std::nullopt, 11},
        {ScreenMode::Scene, Circle, std::nullopt, 11},
        {ScreenMode::Scene, Circle, -1, 11},
        {ScreenMode::Title, Circle, -1, 11},
        {ScreenMode::Scene, Line, 4, 4},
        {ScreenMode::Scene, Circle, 0, 0},
        {ScreenMode::Scene, Line, 300, 15},
        {ScreenMode::Scene, Circle, 300, 15},
        {ScreenMode::Scene, Line, 260, 4},
        {ScreenMode::Scene, Circle, 271, 15},
        {ScreenMode::Scene, Line, 16, 15},
        {ScreenMode::Scene, Line, -1, 15},
        {ScreenMode::Title, Line, 300, 44},
        {ScreenMode::Title, Circle, 300, 44},
        {ScreenMode::Title, Line, 255, 255},
        {ScreenMode::Title, Line, -1, 255},
        {ScreenMode::Title, Circle, 16, 16},
        {ScreenMode::Title, Line, -200, 56},
    };
    for (const Case& c : cases) {
        Screen screen(c.mode);
        SetColour(screen.console, 11);
        // A pixel that already holds a colour takes the new one whatever it held.
        DrawLine(screen.console, {0, 10}, {50, 10}, 7);
        // A line with equal ends and a circle of radius 0 both set just the pixel (10,10), so one
        // check serves both shapes.
        if (c.shape == Line)
            DrawLine(screen.console, {10, 10}, {10, 10}, c.colour);
        else
            DrawCircle(screen.console, Point{10, 10}, 0, c.colour);
        EXPECT_EQ(screen.At(10, 10), c.drawn) << (c.shape == Line ? "line" : "circle") << " colour "
                                              << (c.colour ? std::to_string(*c.colour) : "none");
        // A colour given for one drawing must not replace the current colour.
        EXPECT_EQ(screen.display().currentColour, 11);
    }
}

TEST(Drawing, EachDrawingShowsInTheFrame) {
    Screen screen;
    std::uint64_t version = screen.display().version;
    DrawLine(screen.console, {0, 0}, {639, 479});
    EXPECT_NE(screen.display().version, version);
    // Read again so that the circle has to change the version by itself and cannot pass on the
    // change made by the line.
    version = screen.display().version;
    DrawCircle(screen.console, 100.0f, 100.0f, 50.0f, 3);
    EXPECT_NE(screen.display().version, version);
}

// ---- Errors ----

TEST(Drawing, ErrorsStopBeforeAnythingIsDrawn) {
    struct Case {
        const char* name;
        ScreenMode mode;
        std::function<void(Console&)> call;
        ErrorKind kind;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Radius -0.3 would round to 0 and -0.0 does not compare less than zero, yet both are refused,
    // so the sign has to be examined before rounding and not by a plain comparison. From 32767.5
    // upwards the radius overflows, as do infinity and not a number. A centre of 3e9 is beyond the
    // int range. The last case has two faults, and the kind reported shows which is checked first.
    const std::vector<Case> cases = {
        {"line in text mode", ScreenMode::Text,
         [](Console& c) {
             DrawLine(c, {1, 1}, {5, 5});
         },
         ErrorKind::IllegalFunctionCall},
        {"circle in text mode", ScreenMode::Text,
         [](Console& c) {
             DrawCircle(c, Point{5, 5}, 2);
         },
         ErrorKind::IllegalFunctionCall},
        {"float circle in text mode", ScreenMode::Text, [](Console& c) { DrawCircle(c, 5.0f, 5.0f, 2.0f); },
         ErrorKind::IllegalFunctionCall},
        {"radius -0.3", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{5, 5}, -0.3f);
         },
         ErrorKind::IllegalFunctionCall},
        {"radius -0", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{5, 5}, -0.0f);
         },
         ErrorKind::IllegalFunctionCall},
        {"radius -5, float centre", ScreenMode::Title,
         [](Console& c) { DrawCircle(c, 5.0f, 5.0f, -5.0f, 3); }, ErrorKind::IllegalFunctionCall},
        {"colour -2", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{50, 50}, 5, -2);
         },
         ErrorKind::IllegalFunctionCall},
        {"colour -300", ScreenMode::Title, [](Console& c) { DrawCircle(c, 50.0f, 50.0f, 5.0f, -300); },
         ErrorKind::IllegalFunctionCall},
        {"radius 32768", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{50, 50}, 32768);
         },
         ErrorKind::Overflow},
        {"radius 32767.5 rounds to 32768", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{50, 50}, 32767.5f);
         },
         ErrorKind::Overflow},
        {"radius 1e10", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{50, 50}, 1e10f);
         },
         ErrorKind::Overflow},
        {"radius infinite", ScreenMode::Scene,
         [inf](Console& c) {
             DrawCircle(c, Point{50, 50}, inf);
         },
         ErrorKind::Overflow},
        {"radius not a number", ScreenMode::Scene,
         [](Console& c) {
             DrawCircle(c, Point{50, 50}, std::numeric_limits<float>::quiet_NaN());
         },
         ErrorKind::Overflow},
        {"centre 3e9", ScreenMode::Title, [](Console& c) { DrawCircle(c, 3e9f, 50.0f, 5.0f); },
         ErrorKind::Overflow},
        {"centre -3e9", ScreenMode::Title, [](Console& c) { DrawCircle(c, 50.0f, -3e9f, 5.0f); },
         ErrorKind::Overflow},
        {"centre is taken before the colour", ScreenMode::Title,
         [](Console& c) { DrawCircle(c, 3e9f, 50.0f, 5.0f, -2); }, ErrorKind::Overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice host;
        Console console(host);
        // The text mode cases use the console as constructed, without setting a mode.
        if (c.mode != ScreenMode::Text) SetScreenMode(console, c.mode);
        ExpectError(c.kind, [&] { c.call(console); });
        // The condition also holds for an empty pixel buffer, so it can be asked in every mode.
        EXPECT_TRUE(std::all_of(console.display.pixels.begin(), console.display.pixels.end(),
                                [](std::uint8_t p) { return p == 0; }));
    }
}

TEST(Drawing, ABreakRequestIsTakenFirst) {
    FakeDevice host;
    Console console(host);
    SetScreenMode(console, ScreenMode::Scene);
    // The third call also has a negative radius and a bad colour, so it would end in an error if
    // its arguments were checked before the break request.
    const std::vector<std::function<void()>> calls = {
        [&] {
            DrawLine(console, {1, 1}, {5, 5});
        },
        [&] {
            DrawCircle(console, Point{50, 50}, 5);
        },
        [&] { DrawCircle(console, 50.0f, 50.0f, -1.0f, -7); },
    };
    for (const auto& call : calls) {
        // Set afresh before each call, so that no call depends on what the previous one did with
        // the request.
        console.keyboard.breakRequested = true;
        EXPECT_TRUE(BreaksAt(call));
        console.keyboard.breakRequested = false;
    }
    // One check at the end covers all three calls, because they share the console and nothing
    // clears it in between.
    EXPECT_TRUE(Lit(console.display).empty());
}

}  // namespace
}  // namespace pelvorin
