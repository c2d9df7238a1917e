// What the console needs of the machine it runs on: a picture, key presses, a clock, a
// speaker, and the process's console. The hosts in src/platform provide it.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/display.hpp"

namespace pelvorin {

struct KeyboardState;

struct TimeOfDay {
    int hours = 12, minutes = 0, seconds = 0, hundredths = 0;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

class Device {
public:
    virtual ~Device() = default;

    // The game looks for keys. Shows `frame` if its version changed since it was last shown
    // (at the device's own pace), then hands every key press that has arrived to the keyboard
    // watch, while its queue has room. When the frame is unchanged and no key has arrived, the
    // device may sleep here until something happens.
    virtual void Poll(const Frame& frame, KeyboardState& keyboard) = 0;
    // A graphics mode was entered; the first one opens the picture.
    virtual void ModeChanged(const Frame& frame) = 0;
    // The common end: back to the display the program started with.
    virtual void RestoreStartMode() = 0;

    virtual TimeOfDay Now() = 0;
    virtual void Beep() = 0;
    // Whether keyboard input and screen output are the console (the stops then wait for a key).
    virtual bool IsConsole() const = 0;
    // A copy of what the console teletype writes (stop texts, error reports).
    virtual void ConsoleOutput(std::string_view bytes) = 0;
    // The printer echo; a machine without a printer drops the bytes.
    virtual void Printer(std::string_view bytes) = 0;
};

}  // namespace pelvorin
