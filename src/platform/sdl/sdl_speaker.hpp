// The beep through SDL's sound: a square wave, on a device open only while it sounds.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/window/pacing.hpp"

namespace pelvorin {

class SdlSpeaker {
public:
    SdlSpeaker() = default;
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Starts SDL's sound; where it will not start, the beep is silent.
    void Open();
    // Sounds the beep (beep.hpp).
    void Beep();
    // While a beep sounds: when the device may be closed.
    std::optional<Pacer::Time> QuietAt() const;
    // Closes the device once the beep has been played out.
    void Quieten();

private:
    bool OpenDevice();

    bool mayBeep_ = false;  // there is a sound driver, and its device has not failed to open
    SDL_AudioDeviceID device_ = 0;
    std::vector<Sint16> samples_;
    Pacer::Time beepEnds_{};
    bool sounding_ = false;
};

}  // namespace pelvorin
