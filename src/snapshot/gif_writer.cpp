/*
 * Turns timed frames into an animated GIF through giflib, sent to a file descriptor or a byte
 * vector. A picture's delay is known only once a different one follows, so it waits in `pending`
 * until AddFrame or Finish can tell how long it stayed. Put then writes the rectangle that differs
 * from `shown`, the picture a viewer has at that point. The first Put also writes the screen, the
 * loop block and the comment, so those settings must be made before it. The first failure stays in
 * `failure` and stops further frames, while Finish still closes the output and reports it.
 */
#include "snapshot/gif_writer.hpp"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "snapshot/share_picture.hpp"

namespace pelvorin {

namespace {

// The longest delay one frame can ask for; a picture that stays longer is held by frames that
// change nothing.
constexpr int longestDelay = 65535;

// A width of 0 stands for "nothing changed".
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest colour table GIF allows that holds every index up to `highest`: a power of two,
// at least 2.
int TableBits(int highest) {
    // Starts at 1 because two entries are the minimum. For a highest index of 4, tables of 2 and 4
    // are too small, so the result is 3 bits, which is 8 entries.
    int bits = 1;
    while ((1 << bits) <= highest) ++bits;
    return bits;
}

// The pixels whose colour differs between the two, as the rectangle around them; empty for none.
Rect ChangedRect(const SharedPicture& before, const SharedPicture& after) {
    // These start values are the reverse of an empty box, so the first differing row replaces all
    // four, and a bottom still at -1 means no row differed.
    int top = sharedHeight, bottom = -1, left = sharedWidth, right = -1;
    for (int y = 0; y < sharedHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * sharedWidth;
        int first = 0;
        // Colours are compared through each picture's own palette, not by index, so a reordered
        // palette alone counts as no change.
        while (first < sharedWidth &&
               before.colours[before.pixels[row + first]] == after.colours[after.pixels[row + first]])
            ++first;
        if (first == sharedWidth) continue;
        // Needs no lower bound: the scan from the left has already found a differing pixel in this
        // row, and this one stops there at the latest.
        int last = sharedWidth - 1;
        while (before.colours[before.pixels[row + last]] == after.colours[after.pixels[row + last]]) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The highest palette index used inside the rectangle, which decides how large a colour table the
// frame needs. The rectangle must not be empty, since the maximum of an empty row range cannot be
// read.
int HighestIn(const SharedPicture& picture, const Rect& rect) {
    std::uint8_t highest = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(y) * sharedWidth;
        highest = std::max(highest, *std::max_element(row + rect.x, row + rect.x + rect.width));
    }
    return highest;
}

// Owns one giflib colour table for the length of a scope. Copying is forbidden because two owners
// would free the same table twice.
struct ColourMap {
    ColorMapObject* map = nullptr;
    // Reads 1 << bits colours, so the array must hold that many even if fewer are used. Red is in
    // bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x102030 becomes 0x10, 0x20, 0x30.
    ColourMap(const std::uint32_t* colours, int bits) {
        const int count = 1 << bits;
        std::vector<GifColorType> entries(count);
        for (int i = 0; i < count; ++i)
            entries[i] = {static_cast<GifByteType>(colours[i] >> 16),
                          static_cast<GifByteType>(colours[i] >> 8), static_cast<GifByteType>(colours[i])};
        map = GifMakeMapObject(count, entries.data());
    }
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
};

// Where the GIF's bytes go: a file descriptor, or memory; counted either way.
struct GifOutput {
    // Owned once set: the destructor closes it unless Finish has done so and put -1 back.
    int fd = -1;
    std::vector<std::uint8_t>* memory = nullptr;
    std::uint64_t bytes = 0;
    int error = 0;  // errno of the first write that failed

    ~GifOutput() {
        if (fd >= 0) close(fd);
    }
    // A descriptor may take fewer bytes than asked, so the loop goes on from where it stopped and
    // retries after a signal. On failure the short count returned tells giflib that the write
    // failed, and `error` keeps the cause. `bytes` grows only by writes that went out whole.
    int Write(const GifByteType* data, int count) {
        if (memory) {
            memory->insert(memory->end(), data, data + count);
        } else {
            for (int done = 0; done < count;) {
                const ssize_t written = write(fd, data + done, static_cast<std::size_t>(count - done));
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) {
                    if (!error) error = written < 0 ? errno : ENOSPC;
                    return done;
                }
                done += static_cast<int>(written);
            }
        }
        bytes += static_cast<std::uint64_t>(count);
        return count;
    }
};

int WriteGif(GifFileType* gif, const GifByteType* data, int count) {
    return static_cast<GifOutput*>(gif->UserData)->Write(data, count);
}

}  // namespace

struct GifWriter::State {
    // Held by pointer so that its address, which giflib keeps as UserData, stays the same when the
    // GifWriter is moved.
    std::unique_ptr<GifOutput> output;
    GifFileType* gif = nullptr;
    bool loop = true;
    std::string comment;
    std::string failure;   // the first thing that could not be written
    bool started = false;  // the screen's description is written
    std::array<std::uint32_t, 256> global{};
    int globalSize = 0;
    SharedPicture shown;  // the picture the written frames leave
    bool shownAny = false;
    SharedPicture pending;  // the latest picture, its delay not known yet
    bool pendingAny = false;
    long long pendingTick = 0;
    long long latestTick = 0;
    bool timed = false;  // latestTick holds a time given
    SharedPicture incoming;

    // Covers a writer dropped without Finish. The body runs before the members are destroyed, so
    // giflib can still write its last bytes through `output`.
    ~State() {
        if (gif) EGifCloseFile(gif, nullptr);
    }

    // Keeps the first failure and ignores later ones, since they usually follow from it. Returns
    // false from then on, even for a call that succeeded, so chains of && stop.
    bool Check(int result, const char* what) {
        if (result == GIF_OK || !failure.empty()) return failure.empty();
        failure = std::string("cannot write the GIF's ") + what + ": " + GifErrorString(gif->Error);
        return false;
    }

    // The NETSCAPE2.0 block right after the screen, asking to play the frames again for ever (a
    // count of 0); without one, browsers and viewers play them once and stay on the last.
    bool PutLoop() {
        if (!loop) return true;
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType forever[] = {1, 0, 0};
        return Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop block") &&
               Check(EGifPutExtensionBlock(gif, sizeof application, application), "loop block") &&
               Check(EGifPutExtensionBlock(gif, sizeof forever, forever), "loop block") &&
               Check(EGifPutExtensionTrailer(gif), "loop block");
    }

    // The comment in blocks of at most 255 bytes.
    bool PutComment() {
        if (comment.empty()) return true;
        if (!Check(EGifPutExtensionLeader(gif, COMMENT_EXT_FUNC_CODE), "comment")) return false;
        // A comment of 600 bytes goes out as blocks of 255, 255 and 90.
        for (std::size_t at = 0; at < comment.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, comment.size() - at);
            if (!Check(EGifPutExtensionBlock(gif, static_cast<int>(length), comment.data() + at), "comment"))
                return false;
        }
        return Check(EGifPutExtensionTrailer(gif), "comment");
    }

    // Rounds to the nearest tick and never runs backwards: after tick 50, a time that rounds to 40
    // gives 50, so no delay comes out negative. Rounding the time itself, not the gaps between
    // frames, keeps rounding errors from adding up.
    long long TickOf(double seconds) {
        const long long tick = std::llround(seconds * ticksPerSecond);
        latestTick = timed ? std::max(latestTick, tick) : tick;
        timed = true;
        return latestTick;
    }

    bool PutDelay(int delay) {
        GraphicsControlBlock control{};
        // The frame must stay on the screen, because the next one may cover just the part that
        // changed.
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        return Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
                     "frame delay");
    }

    // A frame that changes nothing: the top left pixel again, in its own colour.
    bool PutUnchanged(int delay) {
        // Both entries hold the same colour because a table has at least two. The frame brings its
        // own table, so it does not depend on the global one. `shown` must already hold a written
        // picture.
        const std::uint32_t colour[2] = {shown.colours[shown.pixels[0]], shown.colours[shown.pixels[0]]};
        const ColourMap map(colour, 1);
        GifPixelType pixel = 0;
        return PutDelay(delay) && Check(EGifPutImageDesc(gif, 0, 0, 1, 1, false, map.map), "frame") &&
               Check(EGifPutLine(gif, &pixel, 1), "pixels");
    }

    // The picture shown for `delay` hundredths: the rectangle of it that changed, in the global
    // colours where its palette has them, else in colours of its own.
    bool Put(SharedPicture& picture, long long delay) {
        if (!started) {
            // The first picture's palette becomes the global table, sized by its highest index.
            // Later pictures are measured against this copy.
            const int bits = TableBits(picture.highestIndex);
            global = picture.colours;
            globalSize = 1 << bits;
            const ColourMap map(global.data(), bits);
            // GIF89a for the frames' delays.
            EGifSetGifVersion(gif, true);
            if (!Check(EGifPutScreenDesc(gif, sharedWidth, sharedHeight, 8, 0, map.map), "screen") ||
                !PutLoop() || !PutComment())
                return false;
            started = true;
        }
        // The first frame must cover the whole screen, as there is nothing beneath it yet.
        const Rect rect = shownAny ? ChangedRect(shown, picture) : Rect{0, 0, sharedWidth, sharedHeight};
        const int first = static_cast<int>(std::min<long long>(delay, longestDelay));
        if (rect.width == 0) {
            if (!PutUnchanged(first)) return false;
        } else {
            const int highest = HighestIn(picture, rect);
            // Only the entries up to the highest index used in the rectangle have to agree. With 8
            // global entries and a highest index of 9, the frame gets a local table of 16.
            const bool inGlobal =
                highest < globalSize &&
                std::equal(picture.colours.begin(), picture.colours.begin() + highest + 1, global.begin());
            std::optional<ColourMap> local;
            if (!inGlobal) local.emplace(picture.colours.data(), TableBits(highest));
            if (!PutDelay(first) || !Check(EGifPutImageDesc(gif, rect.x, rect.y, rect.width, rect.height,
                                                            false, local ? local->map : nullptr),
                                           "frame"))
                return false;
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                if (!Check(
                        EGifPutLine(
                            gif, picture.pixels.data() + static_cast<std::size_t>(y) * sharedWidth + rect.x,
                            rect.width),
                        "pixels"))
                    return false;
            // Afterwards `picture` holds the previously shown one, so the caller must treat it as
            // spent.
            std::swap(shown, picture);
            shownAny = true;
        }
        // A delay of 70000 is written as 65535 on the frame itself and 4465 on one unchanged
        // frame.
        for (long long left = delay - first; left > 0; left -= longestDelay)
            if (!PutUnchanged(static_cast<int>(std::min<long long>(left, longestDelay)))) return false;
        return true;
    }
};

GifWriter::GifWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
GifWriter::GifWriter(GifWriter&&) noexcept = default;
GifWriter& GifWriter::operator=(GifWriter&&) noexcept = default;
// Defaulted here, where State is complete, because destroying the unique_ptr needs its full
// definition.
GifWriter::~GifWriter() = default;

std::optional<GifWriter> GifWriter::Open(const std::string& path, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return Open(fd, error);
}

std::optional<GifWriter> GifWriter::Begin(std::unique_ptr<State> state, std::string* error) {
    int code = 0;
    state->gif = EGifOpen(state->output.get(), WriteGif, &code);
    if (!state->gif) {
        if (error) *error = std::string("cannot write the GIF: ") + GifErrorString(code);
        return std::nullopt;
    }
    return GifWriter(std::move(state));
}

// Takes over the descriptor: it is closed by Finish or on destruction, and also when Begin fails.
std::optional<GifWriter> GifWriter::Open(int fd, std::string* error) {
    auto state = std::make_unique<State>();
    state->output = std::make_unique<GifOutput>();
    state->output->fd = fd;
    return Begin(std::move(state), error);
}

// Empties the vector and keeps a pointer to it, so it must outlive the writer.
std::optional<GifWriter> GifWriter::Open(std::vector<std::uint8_t>& memory, std::string* error) {
    auto state = std::make_unique<State>();
    state->output = std::make_unique<GifOutput>();
    memory.clear();
    state->output->memory = &memory;
    return Begin(std::move(state), error);
}

// Has an effect only until the first picture is written, which happens at a later AddFrame or at
// Finish. The same holds for Describe.
void GifWriter::PlayOnce() {
    state_->loop = false;
}

void GifWriter::Describe(const std::string& comment) {
    state_->comment = comment;
}

std::uint64_t GifWriter::Bytes() const {
    return state_->output ? state_->output->bytes : 0;
}

bool GifWriter::AddFrame(const Frame& frame, double seconds) {
    State& s = *state_;
    if (!s.failure.empty() || !s.gif) return false;
    const long long tick = s.TickOf(seconds);
    // A frame that StretchFrame turns down is left out without counting as a failure, though its
    // time has already moved the clock on.
    if (!StretchFrame(frame, s.incoming)) return true;
    if (s.pendingAny && SameColours(s.incoming, s.pending)) return true;
    // Say one picture has been pending since tick 100 and another comes at 130. If 30 reaches
    // shortestDelay, the first is written with delay 30 and the second starts at 130. Otherwise
    // the second replaces it and keeps the start of 100, so the total time stays right.
    if (s.pendingAny && tick - s.pendingTick >= shortestDelay) {
        if (!s.Put(s.pending, tick - s.pendingTick)) return false;
        s.pendingTick = tick;
    } else if (!s.pendingAny) {
        s.pendingTick = tick;
    }
    std::swap(s.pending, s.incoming);
    s.pendingAny = true;
    return true;
}

// Gives the last picture its delay, up to `seconds`, then closes the GIF and the descriptor even
// after an earlier failure. A second call returns false.
bool GifWriter::Finish(double seconds, std::string* error) {
    State& s = *state_;
    if (!s.gif) {
        if (error) *error = "the GIF is finished already";
        return false;
    }
    const long long tick = s.TickOf(seconds);
    if (s.failure.empty()) {
        if (s.pendingAny)
            s.Put(s.pending, tick - s.pendingTick);
        else
            s.failure = "no picture to write";
    }
    int code = 0;
    if (EGifCloseFile(s.gif, &code) != GIF_OK && s.failure.empty())
        s.failure = std::string("cannot write the GIF: ") + GifErrorString(code);
    // Keeps ~State from closing it again, and makes later AddFrame calls return false.
    s.gif = nullptr;
    if (s.failure.empty() && s.output->error)
        s.failure = std::string("cannot write the GIF: ") + std::strerror(s.output->error);
    // Closing comes last because giflib's own close still writes, and a close can itself report a
    // write that failed late. The exchange leaves -1, so the destructor does not close the
    // descriptor a second time.
    if (s.output->fd >= 0 && close(std::exchange(s.output->fd, -1)) != 0 && s.failure.empty())
        s.failure = std::string("cannot write the GIF: ") + std::strerror(errno);
    if (!s.failure.empty() && error) *error = s.failure;
    return s.failure.empty();
}

}  // namespace pelvorin
