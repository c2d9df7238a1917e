#include "screen/stops.hpp"

#include <new>
#include <optional>
#include <source_location>
#include <string>

#include "runtime/errors.hpp"
#include "screen/console.hpp"

namespace pelvorin {
namespace {

void ClearRequestsAndPause(KeyboardState& keyboard) {
    keyboard.paused = keyboard.breakRequested = keyboard.pauseToggleRequested = keyboard.echoToggleRequested =
        false;
}

// Long enough for the hand to leave the break key, so that its last press does not end the
// final wait; tied to no clock.
void ShortPause() {
    volatile int steps = 0;
    for (int outer = 0; outer < 200; ++outer)
        for (int inner = 0; inner < 1000; ++inner) steps = steps + 1;
}

void WaitForOneKey(Console& console) {
    KeyboardState& keyboard = console.keyboard;
    Device& device = console.device;
    while (!keyboard.leaving && device.IsConsole() && !Stopping()) {
        if (PollKey(console)) return;
        // Ctrl+Break is a key press too, though the watch keeps it out of the queue.
        if (keyboard.breakRequested) return;
    }
}

void CommonEnd(Console& console) {
    KeyboardState& keyboard = console.keyboard;
    Device& device = console.device;
    if (device.IsConsole() && !keyboard.leaving) {
        TeletypeLineEnd(console);
        TeletypeWrite(console, "Hit any key to return to system");
        ShortPause();
        // Whatever arrived during the pause is thrown away with the rest; the touch makes
        // the device show the text instead of sleeping on a key that would then be lost.
        console.display.Touch();
        device.Poll(console.display.View(), keyboard);
        keyboard.Discard();
        ClearRequestsAndPause(keyboard);
        WaitForOneKey(console);
        TeletypeLineEnd(console);
    }
    // Nothing in the common end stops the run a second time.
    TakeStop();
    keyboard.Discard();
    ClearRequestsAndPause(keyboard);
    device.RestoreStartMode();
    Display& display = console.display;
    const std::uint64_t version = display.version;
    display = Display{};
    display.version = version + 1;
    console.text = TextState{};
}

void BreakReport(Console& console) {
    TeletypeWrite(console, "*Break*");
}

void ErrorReport(Console& console, const char* message, CodeAddress address) {
    TeletypeLineEnd(console);
    TeletypeWrite(console,
                  std::string(message) + " in line 1 of module PELVORIN at address " + address.Text());
    TeletypeLineEnd(console);
}

}  // namespace

void BreakStop(Console& console) {
    console.keyboard.Discard();
    RaiseBreak();
}

int RunWithStops(Console& console, const std::function<void(Console&)>& program) {
    TakeStop();
    std::optional<Stop> stop;
    try {
        program(console);
        stop = TakeStop();
    } catch (const std::bad_alloc&) {
        // Where the language has exceptions, memory running out on the way is the error stop too.
        stop = Stop{.kind = Stop::Kind::Error,
                    .error = ErrorKind::OutOfMemory,
                    .address = CodeAddress::Of(std::source_location::current())};
    }
    // The stop texts themselves end the run no other way: a stop reached while they are written
    // (the break key again) leaves the rest of them out.
    if (stop && stop->IsBreak())
        BreakReport(console);
    else if (stop)
        ErrorReport(console, ErrorMessage(stop->error), stop->address);
    TakeStop();
    CommonEnd(console);
    return 0;
}

}  // namespace pelvorin
