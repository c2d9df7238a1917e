// A video of a game, for players to share, each screen as the window shows it (see
// share_picture.hpp) and the PC speaker's beeps at the times they sounded. The file's extension
// picks the kind: MP4 (H.264 and AAC) and WebM (VP9 and Opus), both in 4:2:0, for chat apps,
// phones and web pages; or Matroska with lossless VP9 in planar RGB, where every pixel decodes
// to its palette's exact colour.
//
// A clip has one size throughout, the shared picture doubled by default: each of its pixels is
// then a whole 2 x 2 block, so the halved colour planes of 4:2:0 lose nothing of it. Its frame
// rate is constant, the window's beat; a screen that stays is held by repeated pictures, which
// the encoders store as next to nothing.
//
// The file is opened as a local file (open(2)) and handed to FFmpeg as our own I/O, so nothing in
// its name is ever read as a protocol or a device; FFmpeg's messages are caught and told in the
// writer's reasons, escaped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/display.hpp"
#include "screen/machine.hpp"

namespace pelvorin {

enum class ClipFormat {
    Mp4,       // H.264 High in yuv420p, AAC; the index first (+faststart), for playing at once
    WebM,      // VP9 profile 0 in yuv420p, Opus
    Matroska,  // lossless VP9 in planar RGB (profile 1), Opus: the exact archive
};

// The kind a file's name asks for, by its extension (.mp4, .webm or .mkv, in any case); none
// for any other.
std::optional<ClipFormat> ClipFormatOf(std::string_view path);

class VideoWriter {
public:
    // The window's beat: pictures are shown 35 times a second at most.
    static constexpr int defaultPicturesPerSecond = picturesPerSecond;

    struct Settings {
        ClipFormat format = ClipFormat::WebM;
        // 1: the shared picture's 640 x 480; 2: 1280 x 960, each of its pixels a 2 x 2 block.
        int scale = 2;
        int picturesPerSecond = defaultPicturesPerSecond;
    };

    // A new file at `path` (an old regular file there is emptied; anything but a regular file
    // is refused, at once), or the clip kept in `memory`, which must outlive the writer. Nothing
    // and a reason in `error` where it cannot be written.
    static std::optional<VideoWriter> Open(const std::string& path, const Settings& settings,
                                           std::string* error = nullptr);
    static std::optional<VideoWriter> Open(std::vector<std::uint8_t>& memory, const Settings& settings,
                                           std::string* error = nullptr);

    // A writer moved from may only be assigned to or destroyed.
    VideoWriter(VideoWriter&&) noexcept;
    VideoWriter& operator=(VideoWriter&&) noexcept;
    ~VideoWriter();  // a writer not finished closes its file as it stands

    // A line for the file's metadata (its "comment"); only before the first frame.
    void Describe(const std::string& comment);

    // The frame shown from `seconds` after the start of the clip (times never go back; an
    // earlier one counts as the latest given). Of frames on one beat the last is shown; a frame
    // that looks as the last one did only lengthens it. False once the file could not be
    // written; Finish says why.
    bool AddFrame(const Frame& frame, double seconds);
    // The clip written up to `seconds`, the picture shown then held until there: so that a
    // screen that stays long is written a little at a time, between other work.
    bool Advance(double seconds);
    // The speaker beeps at `seconds`. A beep while one is sounding is not heard, as in the window.
    bool AddBeep(double seconds);
    // The last frame shown and the sound run until `seconds`, and the file closed. False and a
    // reason where anything could not be written.
    bool Finish(double seconds, std::string* error = nullptr);

    // The bytes the file holds so far.
    std::uint64_t Bytes() const;

    // The sound: 48 kHz, one channel, the beep as the window sounds it (screen/machine.hpp).
    static constexpr int sampleRate = 48000;

private:
    struct State;
    explicit VideoWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The picture as 4:2:0 at `scale` (1 or 2) into three planes (luma, then blue and red
// difference), each row `strides[i]` bytes apart: BT.709 in the limited range, in whole integer
// steps so that every machine gives the same levels. Each colour plane's sample comes from the
// sum of the 2 x 2 block of pixels under it, so a block of one colour keeps that colour exactly.
struct SharedPicture;
void ToYuv420(const SharedPicture& picture, int scale, std::uint8_t* const planes[3], const int strides[3]);

}  // namespace pelvorin
