// pelvorin-xprobe: looks at the game's window from outside, for the window tests and
// tools/footprint. Talks to the X server named by DISPLAY.
//
//   window NAME MS          waits for a shown window titled NAME; prints its id
//   gone ID MS              waits until the window is no more
//   match ID PNG MS [OUT]   waits until the window's pixels are exactly the PNG's; on a timeout
//                           says how they differ and writes what it saw to OUT (PPM)
//   match-top ID PNG ROWS MS [OUT]
//                           as match, for the top ROWS rows of pixels only
//   match-but ID PNG TOP ROWS MS [OUT]
//                           as match, leaving out the rows of pixels TOP to TOP+ROWS-1
//   match-centred ID PNG MS [OUT]
//                           as match, for a window larger than the PNG: the PNG in its middle
//                           (at half the difference in size, rounded down), black around it
//   colours ID PNG MS [OUT] waits until the window shows every colour of the PNG and no other
//                           but black, whatever its size; on a timeout says how many pixels are
//                           of other colours and writes what it saw to OUT (PPM)
//   shown ID PNG MS [TOP ROWS]
//                           as match, looking as fast as it can, at the PNG's rows TOP to
//                           TOP+ROWS-1 only if given, and also at a window that is a whole
//                           multiple of the PNG; prints the wall-clock time of the match in
//                           nanoseconds (as date +%s%N), the number of looks and the mean time
//                           between them in microseconds
//   moving ID MS            waits until the window's picture changes
//   still ID HOLD MS        waits until the window's picture stays the same for HOLD ms
//   close ID                asks the window to close, as a window manager's close button does
//   picture NAME MS         waits for a window titled NAME to show anything but black; prints
//                           the wall-clock time of that in nanoseconds (as date +%s%N)
//   numlock on|off          locks Num Lock on or off, as its key would
//   title ID TITLE MS       waits until the window's title (in UTF-8, as a desktop shows it) is
//                           TITLE; on a timeout says what it is
//
// A NAME or TITLE ending in * stands for every title that begins with the rest.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "snapshot/snapshot.hpp"

namespace {

using Clock = std::chrono::steady_clock;

Display* display = nullptr;
bool badWindow = false;

int OnError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadMatch || error->error_code == BadDrawable)
        badWindow = true;
    return 0;
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

std::string NameOf(Window window) {
    std::string name;
    XTextProperty property;
    if (XGetWMName(display, window, &property) && property.value) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return name;
}

// The title a desktop shows: _NET_WM_NAME, in UTF-8, where the window has one; else WM_NAME.
std::string TitleOf(Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    badWindow = false;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &value) == Success &&
        !badWindow && type == utf8 && value)
        title.assign(reinterpret_cast<const char*>(value), count);
    else
        title = NameOf(window);
    if (value) XFree(value);
    return title;
}

bool Viewable(Window window) {
    XWindowAttributes attributes;
    badWindow = false;
    return XGetWindowAttributes(display, window, &attributes) && !badWindow &&
           attributes.map_state == IsViewable;
}

bool NameMatches(const std::string& title, const std::string& name) {
    if (!name.empty() && name.back() == '*')
        return title.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0;
    return title == name;
}

// Under a window manager the game's window is inside the frame the manager drew round it.
std::optional<Window> FindWindowIn(Window under, const std::string& name, int depth) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    badWindow = false;
    if (!XQueryTree(display, under, &root, &parent, &children, &count) || badWindow) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i)
        if (NameMatches(NameOf(children[i]), name) && Viewable(children[i])) found = children[i];
    for (unsigned i = 0; i < count && !found && depth > 0; ++i)
        found = FindWindowIn(children[i], name, depth - 1);
    if (children) XFree(children);
    return found;
}

std::optional<Window> FindWindow(const std::string& name) {
    return FindWindowIn(DefaultRootWindow(display), name, 2);
}

std::optional<Image> Capture(Window window) {
    XWindowAttributes attributes;
    badWindow = false;
    if (!XGetWindowAttributes(display, window, &attributes) || badWindow) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || badWindow) return std::nullopt;
    Image result{attributes.width, attributes.height, {}};
    result.rgb.resize(static_cast<std::size_t>(result.width) * result.height * 3);
    struct Channel {
        int shift = 0;
        unsigned long mask = 0;
        std::uint8_t Of(unsigned long pixel) const {
            const unsigned long level = (pixel >> shift) & mask;
            return static_cast<std::uint8_t>(mask == 255 ? level : level * 255 / (mask ? mask : 1));
        }
    };
    auto channel = [](unsigned long mask) {
        Channel c;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++c.shift;
        }
        c.mask = mask;
        return c;
    };
    const Channel red = channel(image->red_mask), green = channel(image->green_mask),
                  blue = channel(image->blue_mask);
    // Pixel by pixel through XGetPixel takes longer than the game needs for its first picture.
    const bool words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    std::uint8_t* out = result.rgb.data();
    for (int y = 0; y < result.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                          static_cast<std::size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < result.width; ++x, out += 3) {
            unsigned long pixel;
            if (words) {
                std::uint32_t word;
                std::memcpy(&word, row + 4 * x, 4);
                pixel = word;
            } else {
                pixel = XGetPixel(image, x, y);
            }
            out[0] = red.Of(pixel);
            out[1] = green.Of(pixel);
            out[2] = blue.Of(pixel);
        }
    }
    XDestroyImage(image);
    return result;
}

bool Expired(Clock::time_point start, long milliseconds) {
    return Clock::now() - start > std::chrono::milliseconds(milliseconds);
}

void Rest(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int WaitForWindow(const std::string& name, long milliseconds) {
    const auto start = Clock::now();
    for (;;) {
        if (const auto window = FindWindow(name)) {
            std::printf("%lu\n", *window);
            return 0;
        }
        if (Expired(start, milliseconds)) break;
        Rest(10);
    }
    std::fprintf(stderr, "pelvorin-xprobe: no window \"%s\" within %ld ms\n", name.c_str(), milliseconds);
    return 1;
}

int WaitGone(Window window, long milliseconds) {
    const auto start = Clock::now();
    while (Viewable(window)) {
        if (Expired(start, milliseconds)) {
            std::fprintf(stderr, "pelvorin-xprobe: window %lu still there after %ld ms\n", window,
                         milliseconds);
            return 1;
        }
        Rest(10);
    }
    return 0;
}

int WaitForTitle(Window window, const std::string& title, long milliseconds) {
    const auto start = Clock::now();
    std::string seen;
    while (!NameMatches(seen = TitleOf(window), title)) {
        if (Expired(start, milliseconds)) {
            std::fprintf(stderr, "pelvorin-xprobe: the title is \"%s\", not \"%s\", after %ld ms\n",
                         seen.c_str(), title.c_str(), milliseconds);
            return 1;
        }
        Rest(10);
    }
    return 0;
}

void WritePpm(const Image& image, const std::string& path) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file);
        std::fclose(file);
    }
}

// The rows of pixels a comparison looks at: the top `rows` (all for -1), without the band of
// `skipRows` from `skipTop` on, which is painted black.
struct Rows {
    long rows = -1;
    long skipTop = 0, skipRows = 0;

    void Cut(Image& image) const {
        if (rows >= 0 && rows < image.height) {
            image.rgb.resize(static_cast<std::size_t>(rows) * image.width * 3);
            image.height = static_cast<int>(rows);
        }
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
        for (long y = std::max(0L, skipTop); y < std::min<long>(skipTop + skipRows, image.height); ++y)
            std::fill_n(image.rgb.begin() + static_cast<long>(y * rowBytes), rowBytes, 0);
    }
};

// `image` in the middle of a black one `width` x `height`, as the window letterboxes it.
Image Centred(const Image& image, int width, int height) {
    if (width < image.width || height < image.height) return image;
    Image framed{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0)};
    const int left = (width - image.width) / 2, top = (height - image.height) / 2;
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&framed.rgb[(static_cast<std::size_t>(top + y) * width + left) * 3],
                    &image.rgb[static_cast<std::size_t>(y) * rowBytes], rowBytes);
    return framed;
}

// The PNG's pixels; nothing, and a line that says so, where it cannot be read.
std::optional<Image> PngImage(const std::string& png) {
    Image image;
    if (pelvorin::ReadPng(png, image.width, image.height, image.rgb)) return image;
    std::fprintf(stderr, "pelvorin-xprobe: cannot read %s\n", png.c_str());
    return std::nullopt;
}

// Looks at the window until `good` takes what it shows, or the time is up: the last look,
// which `good` may have changed, and whether it was taken. Says so where the window could not
// be read at all.
struct Look {
    std::optional<Image> seen;
    bool good = false;
};

template <typename Good>
Look Watch(Window window, long milliseconds, const std::string& out, Good good) {
    const auto start = Clock::now();
    Look look;
    for (;;) {
        look.seen = Capture(window);
        if (look.seen && good(*look.seen)) {
            look.good = true;
            return look;
        }
        if (Expired(start, milliseconds)) break;
        Rest(20);
    }
    if (!look.seen)
        std::fprintf(stderr, "pelvorin-xprobe: window %lu cannot be read\n", window);
    else if (!out.empty())
        WritePpm(*look.seen, out);
    return look;
}

int Match(Window window, const std::string& png, Rows rows, long milliseconds, const std::string& out,
          bool centred = false) {
    const std::optional<Image> picture = PngImage(png);
    if (!picture) return 2;
    Image expected = *picture;
    rows.Cut(expected);
    const Look look = Watch(window, milliseconds, out, [&](Image& seen) {
        rows.Cut(seen);
        if (centred && (seen.width != expected.width || seen.height != expected.height)) {
            expected = Centred(*picture, seen.width, seen.height);
            rows.Cut(expected);
        }
        return seen.width == expected.width && seen.height == expected.height && seen.rgb == expected.rgb;
    });
    if (look.good) return 0;
    if (!look.seen) return 1;
    const Image& seen = *look.seen;
    if (seen.width != expected.width || seen.height != expected.height) {
        std::fprintf(stderr, "pelvorin-xprobe: the window is %dx%d, %s is %dx%d\n", seen.width, seen.height,
                     png.c_str(), expected.width, expected.height);
        return 1;
    }
    long differing = 0, first = -1;
    for (std::size_t i = 0; i < expected.rgb.size(); i += 3)
        if (std::memcmp(&expected.rgb[i], &seen.rgb[i], 3) != 0) {
            if (first < 0) first = static_cast<long>(i / 3);
            ++differing;
        }
    const long x = first % expected.width, y = first / expected.width;
    const std::size_t at = static_cast<std::size_t>(first) * 3;
    std::fprintf(
        stderr,
        "pelvorin-xprobe: %ld pixels differ from %s; the first at (%ld, %ld) is %d,%d,%d, not %d,%d,%d\n",
        differing, png.c_str(), x, y, seen.rgb[at], seen.rgb[at + 1], seen.rgb[at + 2], expected.rgb[at],
        expected.rgb[at + 1], expected.rgb[at + 2]);
    return 1;
}

std::uint32_t ColourAt(const Image& image, std::size_t pixel) {
    return static_cast<std::uint32_t>(image.rgb[3 * pixel]) << 16 | image.rgb[3 * pixel + 1] << 8 |
           image.rgb[3 * pixel + 2];
}

int Colours(Window window, const std::string& png, long milliseconds, const std::string& out) {
    const std::optional<Image> expected = PngImage(png);
    if (!expected) return 2;
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < expected->rgb.size() / 3; ++i) colours.push_back(ColourAt(*expected, i));
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    long others = 0;
    std::size_t missing = 0;
    const Look look = Watch(window, milliseconds, out, [&](const Image& seen) {
        std::vector<bool> shown(colours.size());
        others = 0;
        for (std::size_t i = 0; i < seen.rgb.size() / 3; ++i) {
            const std::uint32_t colour = ColourAt(seen, i);
            const auto at = std::lower_bound(colours.begin(), colours.end(), colour);
            if (at != colours.end() && *at == colour)
                shown[at - colours.begin()] = true;
            else if (colour != 0)
                ++others;
        }
        missing = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), false));
        return others == 0 && missing == 0;
    });
    if (look.good) {
        std::printf("%zu colours\n", colours.size());
        return 0;
    }
    if (look.seen)
        std::fprintf(
            stderr,
            "pelvorin-xprobe: %ld pixels of colours not in %s, and %zu of its %zu colours not shown\n",
            others, png.c_str(), missing, colours.size());
    return 1;
}

long long WallClockNanoseconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// Every pixel as a k x k block, as the window shows a picture at a whole multiple.
Image BlownUp(const Image& image, int k) {
    Image big{image.width * k, image.height * k, {}};
    big.rgb.resize(static_cast<std::size_t>(big.width) * big.height * 3);
    std::uint8_t* out = big.rgb.data();
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x, out += 3)
            std::memcpy(out, &image.rgb[(static_cast<std::size_t>(y / k) * image.width + x / k) * 3], 3);
    return big;
}

std::vector<std::uint32_t> WordsOf(const Image& image) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint32_t>(image.rgb[3 * i]) << 16 | image.rgb[3 * i + 1] << 8 |
                   image.rgb[3 * i + 2];
    return words;
}

// Whether the window's rows from `top` on show `expected` (as many rows as it has), straight
// from the X image where its pixels are XRGB words as `words` holds them: converting every
// pixel would make the probe look less often than the game draws at 2x.
bool LooksLike(Window window, int top, const Image& expected, const std::vector<std::uint32_t>& words) {
    badWindow = false;
    XImage* image = XGetImage(display, window, 0, top, expected.width, expected.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || badWindow) return false;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst || image->red_mask != 0xFF0000 ||
        image->green_mask != 0xFF00 || image->blue_mask != 0xFF) {
        XDestroyImage(image);
        std::optional<Image> seen = Capture(window);
        if (!seen || seen->width != expected.width || seen->height < top + expected.height) return false;
        const std::size_t rowBytes = static_cast<std::size_t>(expected.width) * 3;
        return std::memcmp(&seen->rgb[top * rowBytes], expected.rgb.data(), expected.rgb.size()) == 0;
    }
    bool same = true;
    for (int y = 0; y < expected.height && same; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                          static_cast<std::size_t>(y) * image->bytes_per_line;
        const std::uint32_t* want = &words[static_cast<std::size_t>(y) * expected.width];
        for (int x = 0; x < expected.width && same; ++x) {
            std::uint32_t word;
            std::memcpy(&word, row + 4 * x, 4);
            same = (word & 0xFFFFFF) == want[x];
        }
    }
    XDestroyImage(image);
    return same;
}

int Shown(Window window, const std::string& png, long milliseconds, long top, long rows) {
    const std::optional<Image> read = PngImage(png);
    if (!read) return 2;
    const Image& expected = *read;
    if (rows < 0 || top < 0 || top + rows > expected.height) top = 0, rows = expected.height;
    // A window at a whole multiple of the picture shows it blown up.
    XWindowAttributes attributes;
    badWindow = false;
    long k = 1;
    if (XGetWindowAttributes(display, window, &attributes) && !badWindow && expected.width > 0 &&
        attributes.width > expected.width && attributes.width % expected.width == 0 &&
        attributes.height == attributes.width / expected.width * expected.height)
        k = attributes.width / expected.width;
    Image band{expected.width, static_cast<int>(rows), {}};
    const std::size_t rowBytes = static_cast<std::size_t>(expected.width) * 3;
    band.rgb.assign(expected.rgb.begin() + top * rowBytes, expected.rgb.begin() + (top + rows) * rowBytes);
    if (k > 1) band = BlownUp(band, static_cast<int>(k));
    const std::vector<std::uint32_t> words = WordsOf(band);
    const auto start = Clock::now();
    long looks = 0;
    for (;;) {
        ++looks;
        if (LooksLike(window, static_cast<int>(top * k), band, words)) {
            const long long at = WallClockNanoseconds();
            const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            std::printf("%lld %ld %lld\n", at, looks, static_cast<long long>(spent.count() / looks));
            return 0;
        }
        if (Expired(start, milliseconds)) break;
    }
    std::fprintf(stderr, "pelvorin-xprobe: the window did not show %s within %ld ms\n", png.c_str(),
                 milliseconds);
    return 1;
}

int Moving(Window window, long milliseconds) {
    const auto start = Clock::now();
    const std::optional<Image> first = Capture(window);
    if (!first) {
        std::fprintf(stderr, "pelvorin-xprobe: window %lu cannot be read\n", window);
        return 1;
    }
    while (!Expired(start, milliseconds)) {
        Rest(10);
        const std::optional<Image> now = Capture(window);
        if (now && now->rgb != first->rgb) return 0;
    }
    std::fprintf(stderr, "pelvorin-xprobe: the picture did not change within %ld ms\n", milliseconds);
    return 1;
}

int Still(Window window, long hold, long milliseconds) {
    const auto start = Clock::now();
    std::optional<Image> last = Capture(window);
    auto since = Clock::now();
    while (!Expired(start, milliseconds)) {
        Rest(10);
        std::optional<Image> now = Capture(window);
        if (!now) continue;
        if (!last || now->rgb != last->rgb) {
            last = std::move(now);
            since = Clock::now();
        } else if (Expired(since, hold)) {
            return 0;
        }
    }
    std::fprintf(stderr, "pelvorin-xprobe: the picture did not stand still for %ld ms within %ld ms\n", hold,
                 milliseconds);
    return 1;
}

int Close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return badWindow ? 1 : 0;
}

// Anything but black, read straight from the image: converting every pixel would make the
// probe slower to notice than the game is to draw.
bool ShowsAnything(Window window) {
    XWindowAttributes attributes;
    badWindow = false;
    if (!XGetWindowAttributes(display, window, &attributes) || badWindow) return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || badWindow) return false;
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    bool any = false;
    for (int y = 0; y < image->height && !any; ++y) {
        if (image->bits_per_pixel == 32) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width && !any; ++x) any = (row[x] & colour) != 0;
        } else {
            for (int x = 0; x < image->width && !any; ++x) any = (XGetPixel(image, x, y) & colour) != 0;
        }
    }
    XDestroyImage(image);
    return any;
}

int WaitForPicture(const std::string& name, long milliseconds) {
    const auto start = Clock::now();
    std::optional<Window> window;
    for (;;) {
        if (!window) window = FindWindow(name);
        if (window && ShowsAnything(*window)) {
            std::printf("%lld\n", WallClockNanoseconds());
            return 0;
        }
        if (Expired(start, milliseconds)) break;
        Rest(1);
    }
    std::fprintf(stderr, "pelvorin-xprobe: no picture in \"%s\" within %ld ms\n", name.c_str(), milliseconds);
    return 1;
}

int NumLock(const std::string& state) {
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (!mask || (state != "on" && state != "off")) return 2;
    XkbLockModifiers(display, XkbUseCoreKbd, mask, state == "on" ? mask : 0);
    XSync(display, False);
    return 0;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: pelvorin-xprobe window NAME MS | gone ID MS | match ID PNG MS [OUT] |"
        " match-top ID PNG ROWS MS [OUT] | match-but ID PNG TOP ROWS MS [OUT] |"
        " match-centred ID PNG MS [OUT] | colours ID PNG MS [OUT] |"
        " shown ID PNG MS [TOP ROWS] | moving ID MS | still ID HOLD MS | close ID | picture NAME MS |"
        " numlock on|off | title ID TITLE MS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pelvorin-xprobe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(OnError);
    const std::string command = argv[1];
    auto number = [&](int i) { return i < argc ? std::strtol(argv[i], nullptr, 10) : 0L; };
    auto id = [&](int i) { return static_cast<Window>(std::strtoul(argv[i], nullptr, 0)); };
    int status = 2;
    if (command == "window" && argc == 4)
        status = WaitForWindow(argv[2], number(3));
    else if (command == "gone" && argc == 4)
        status = WaitGone(id(2), number(3));
    else if (command == "match" && (argc == 5 || argc == 6))
        status = Match(id(2), argv[3], {}, number(4), argc == 6 ? argv[5] : "");
    else if (command == "match-top" && (argc == 6 || argc == 7))
        status = Match(id(2), argv[3], {.rows = number(4)}, number(5), argc == 7 ? argv[6] : "");
    else if (command == "match-but" && (argc == 7 || argc == 8))
        status = Match(id(2), argv[3], {.skipTop = number(4), .skipRows = number(5)}, number(6),
                       argc == 8 ? argv[7] : "");
    else if (command == "match-centred" && (argc == 5 || argc == 6))
        status = Match(id(2), argv[3], {}, number(4), argc == 6 ? argv[5] : "", true);
    else if (command == "colours" && (argc == 5 || argc == 6))
        status = Colours(id(2), argv[3], number(4), argc == 6 ? argv[5] : "");
    else if (command == "shown" && (argc == 5 || argc == 7))
        status = Shown(id(2), argv[3], number(4), argc == 7 ? number(5) : -1, argc == 7 ? number(6) : -1);
    else if (command == "moving" && argc == 4)
        status = Moving(id(2), number(3));
    else if (command == "still" && argc == 5)
        status = Still(id(2), number(3), number(4));
    else if (command == "close" && argc == 3)
        status = Close(id(2));
    else if (command == "picture" && argc == 4)
        status = WaitForPicture(argv[2], number(3));
    else if (command == "numlock" && argc == 3)
        status = NumLock(argv[2]);
    else if (command == "title" && argc == 5)
        status = WaitForTitle(id(2), argv[3], number(4));
    else
        status = Usage();
    XCloseDisplay(display);
    return status;
}
