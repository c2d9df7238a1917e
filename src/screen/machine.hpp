// What the game's PC did at its own pace, which every window and every recording of a run
// keeps: the speaker's beep and the display's beat.
#pragma once

#include <chrono>
#include <cstdint>

namespace pelvorin {

// The beep: a square wave of 800 Hz for a quarter of a second.
inline constexpr int beepFrequency = 800;
inline constexpr std::chrono::milliseconds beepLength{250};
// Played as 16-bit samples, `sampleRate` a second, at 6000 of their 32767: sample `n` of it.
inline constexpr std::int16_t beepAmplitude = 6000;
constexpr std::int16_t BeepSample(long long n, int sampleRate) {
    return (n * 2 * beepFrequency / sampleRate) % 2 ? -beepAmplitude : beepAmplitude;
}

// The beat: 35 pictures a second, every second refresh of the 70 Hz VGA display. The intro draws
// a frame a picture.
inline constexpr int picturesPerSecond = 35;

}  // namespace pelvorin
