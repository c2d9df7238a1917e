// An animated GIF of a game, for players to share: each screen as the window shows it (see
// share_picture.hpp), in its palette's exact colours, at the game's own pace, played over and
// over (a NETSCAPE2.0 block), or once. A screen that stays is one frame held by its delay.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

class GifWriter {
public:
    // A new file at `path` (an old one there is replaced), or the file open for writing on `fd`,
    // which is the writer's from then on (closed by Finish, or where Open fails). Nothing and a
    // reason in `error` where it cannot be written.
    static std::optional<GifWriter> Open(const std::string& path, std::string* error = nullptr);
    static std::optional<GifWriter> Open(int fd, std::string* error = nullptr);
    // The GIF kept in `memory`, which must outlive the writer.
    static std::optional<GifWriter> Open(std::vector<std::uint8_t>& memory, std::string* error = nullptr);

    // A writer moved from may only be assigned to or destroyed.
    GifWriter(GifWriter&&) noexcept;
    GifWriter& operator=(GifWriter&&) noexcept;
    ~GifWriter();  // a writer not finished closes its file as it stands

    // Before the first frame: played once, as a picture that stops on its last frame (the
    // file then has no loop block); and a line for the file's comment block.
    void PlayOnce();
    void Describe(const std::string& comment);

    // The frame shown from `seconds` after the start of the recording (times never go back; an
    // earlier one counts as the latest given). A frame that looks as the last one did only
    // lengthens it. False once the file could not be written; Finish says why.
    bool AddFrame(const Frame& frame, double seconds);
    // The last frame shown until `seconds`, and the file closed. False and a reason where
    // anything could not be written.
    bool Finish(double seconds, std::string* error = nullptr);

    // The bytes the file holds so far.
    std::uint64_t Bytes() const;

    // How GIF times its frames: in hundredths of a second.
    static constexpr int ticksPerSecond = 100;
    // Browsers show a frame asking for less than this as a tenth of a second: a picture that
    // would stay for a shorter time gives way to the next one, which then shows from its time.
    static constexpr int shortestDelay = 2;

private:
    struct State;
    explicit GifWriter(std::unique_ptr<State> state);
    static std::optional<GifWriter> Begin(std::unique_ptr<State> state, std::string* error);
    std::unique_ptr<State> state_;
};

}  // namespace pelvorin
