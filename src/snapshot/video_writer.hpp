// A video of a game, for players to share: WebM with each screen as the window shows it (see
// share_picture.hpp) in lossless VP9, so every pixel decodes to its palette's exact colour, and
// the PC speaker's beeps in Opus at the times they sounded.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screen/display.hpp"
#include "screen/machine.hpp"

namespace pelvorin {

class VideoWriter {
public:
    // The window's beat: pictures are shown 35 times a second at most.
    static constexpr int defaultPicturesPerSecond = picturesPerSecond;

    // A new file at `path` (an old one there is replaced) whose pictures stand on a beat of
    // `beat` pictures a second. Nothing and a reason in `error` where it cannot be written.
    static std::optional<VideoWriter> Open(const std::string& path, std::string* error = nullptr,
                                           int beat = defaultPicturesPerSecond);

    // A writer moved from may only be assigned to or destroyed.
    VideoWriter(VideoWriter&&) noexcept;
    VideoWriter& operator=(VideoWriter&&) noexcept;
    ~VideoWriter();  // a writer not finished closes its file as it stands

    // The frame shown from `seconds` after the start of the recording, from the nearest beat on
    // (times never go back; an earlier one counts as the latest given). Of frames on one beat
    // the last is shown; a frame that looks as the last one did only lengthens it. False once
    // the file could not be written; Finish says why.
    bool AddFrame(const Frame& frame, double seconds);
    // The speaker beeps at `seconds`. A beep while one is sounding is not heard, as in the window.
    bool AddBeep(double seconds);
    // The last frame shown and the sound run until `seconds`, and the file closed. False and a
    // reason where anything could not be written.
    bool Finish(double seconds, std::string* error = nullptr);

    // The sound: 48 kHz, one channel, the beep as the window sounds it (screen/machine.hpp).
    static constexpr int sampleRate = 48000;

private:
    struct State;
    explicit VideoWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace pelvorin
