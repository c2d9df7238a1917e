#include "screen/stops.hpp"

#include <exception>
#include <new>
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
    while (!keyboard.leaving && device.IsConsole()) {
        if (PollKey(console)) return;
        // Ctrl+Break is a key press too, though the watch keeps it out of the queue.
        if (keyboard.breakRequested) return;
    }
}

void CommonEnd(Console& console) {
    KeyboardState& keyboard = console.keyboard;
    Device& device = console.device;
    try {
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
    } catch (const BreakSignal&) {
    } catch (const std::exception&) {
    }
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

// The stop texts themselves must not end the run any other way.
template <typename Report>
void Guarded(Report report) {
    try {
        report();
    } catch (const BreakSignal&) {
    } catch (const std::exception&) {
    }
}

}  // namespace

void BreakStop(Console& console) {
    console.keyboard.Discard();
    throw BreakSignal{};
}

int RunWithStops(Console& console, const std::function<void(Console&)>& program) {
    try {
        program(console);
    } catch (const BreakSignal&) {
        Guarded([&] { BreakReport(console); });
    } catch (const RuntimeError& error) {
        Guarded([&] { ErrorReport(console, ErrorMessage(error.Kind()), error.Address()); });
    } catch (const std::bad_alloc&) {
        Guarded([&] {
            ErrorReport(console, ErrorMessage(ErrorKind::OutOfMemory),
                        CodeAddress::Of(std::source_location::current()));
        });
    }
    CommonEnd(console);
    return 0;
}

}  // namespace pelvorin
