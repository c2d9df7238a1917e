// A host: the machine under the game. The console calls it through Device; the entry point
// also asks it to start.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "screen/device.hpp"

namespace pelvorin {

class Host : public Device {
public:
    // Makes the host ready to run the game; the reason it cannot, in one line, otherwise.
    virtual std::optional<std::string> Start() = 0;
    // The next poll sleeps no longer than this, however quiet things are: a demo has a key due.
    virtual void WakeWithin(std::chrono::milliseconds limit) = 0;
    // A demo's script has run out; its last screen stays until the player's key.
    virtual void DemoOver() {}
    // A demo plays on this host (or has ended, `playing` false), its game paused or not: a
    // window may say so.
    virtual void ShowDemo(bool /*playing*/, bool /*paused*/) {}
};

}  // namespace pelvorin
