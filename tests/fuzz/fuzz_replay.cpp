// Whole games from arbitrary bytes: each byte is a key press (or a few polls without one, or a
// new time of day), handed out from the intro on as the game asks for keys; when they run out,
// Ctrl+Break is pressed. Every game must end through a stop, with exit status 0, soon after
// that: a game that keeps asking for keys is a hang. The only error report ordinary keys can
// bring is the function-key label line's "Illegal function call", so any other report, or that
// one without Ctrl+T, is a fault.
//
//   0x00-0x1F  Ctrl with a letter, or Enter, Backspace, Tab, Esc and Ctrl+\ ] 6 -
//   0x20-0x7E  the character typed
//   0x7F       Ctrl+Break
//   0x80-0x9F  the cursor block, function keys, the pause, echo and lock keys
//   0xA0-0xBF  Alt with a letter or a digit
//   0xC0-0xDF  1 to 32 polls without a key
//   0xE0-0xEF  a new time of day (it decides the catch roll)
//   0xF0-0xFF  a code typed with Alt and the keypad
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.hpp"
#include "platform/headless/headless_host.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/stops.hpp"

namespace {

using namespace pelvorin;

// A game ends within this many polls after the last byte: the keys still queued are taken, a
// pause is left, the break is taken.
constexpr int pollsAfterTheEnd = 256;
// Enough for every byte to be a full screen's worth of polls; more is a hang.
constexpr int pollsPerByte = 64;
// Longer inputs play the same turns again; they only make each run slower.
constexpr std::size_t maxBytes = 2048;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "replay: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

std::vector<KeyPress> Named(const char* name) {
    const std::optional<std::vector<KeyPress>> presses = replay::KeyNamed(name);
    if (!presses) Fail("no such key name", name);
    return *presses;
}

struct KeyTables {
    std::vector<KeyPress> control[32];
    std::vector<KeyPress> special[32];
    std::vector<KeyPress> alt[32];

    KeyTables() {
        for (int code = 1; code <= 26; ++code) {
            const char ctrlName[] = {'C', 't', 'r', 'l', '+', static_cast<char>('a' + code - 1), '\0'};
            control[code] = Named(ctrlName);
        }
        control[0] = Named("Ctrl+2");
        control[8] = Named("Backspace");
        control[9] = Named("Tab");
        control[13] = Named("Enter");
        control[27] = Named("Esc");
        control[28] = Named("Ctrl+\\");
        control[29] = Named("Ctrl+]");
        control[30] = Named("Ctrl+6");
        control[31] = Named("Ctrl+-");

        std::istringstream specials(
            "Left Right Up Down Home End PgUp PgDn Ins Del F1 F10 F11 F12 Ctrl+Left Ctrl+Right Ctrl+End "
            "Ctrl+Home Ctrl+PgUp Shift+Tab Shift+F1 Ctrl+F1 Alt+F1 Ctrl+Enter Ctrl+NumLock Ctrl+PrtSc "
            "Ctrl+Alt+NumLock Ctrl+Alt+Break CapsLock NumLock Alt Ctrl+Backspace");
        std::string name;
        for (auto& presses : special)
            if (specials >> name) presses = Named(name.c_str());
        if (specials >> name || special[31].empty()) Fail("not 32 special keys");

        const char* alts = "abcdefghijklmnopqrstuvwxyz012345";
        for (int i = 0; i < 32; ++i) {
            const char altName[] = {'A', 'l', 't', '+', alts[i], '\0'};
            alt[i] = Named(altName);
        }
    }
};

const KeyTables& Keys() {
    static const KeyTables tables;
    return tables;
}

// A headless host that watches the game's polls for a hang.
class FuzzHost : public HeadlessHost {
public:
    bool console = false;
    bool inputOver = false;
    long pollLimit = 0;

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        ++polls_;
        if (inputOver && ++pollsSinceTheEnd_ > pollsAfterTheEnd) Fail("the game goes on after Ctrl+Break");
        if (polls_ > pollLimit) Fail("the game keeps polling without taking the keys");
        HeadlessHost::Poll(frame, keyboard);
    }
    bool IsConsole() const override { return console; }

private:
    long polls_ = 0;
    int pollsSinceTheEnd_ = 0;
};

// Whether the presses can bring the byte 20 (Ctrl+T, the label line) to the line editor.
bool BringsCtrlT(const std::vector<KeyPress>& presses, int altKeypadCode) {
    if (altKeypadCode % 256 == 20) return true;
    for (const KeyPress& press : presses)
        if (press.ctrl && !press.alt && press.scan == 0x14) return true;
    return false;
}

void PlayBytes(const std::uint8_t* data, std::size_t size) {
    const KeyTables& keys = Keys();
    FuzzHost host;
    // The first byte's low bit: whether keyboard and screen are the console, so that the stops
    // also wait for their key.
    host.console = size > 0 && (data[0] & 1);
    size = std::min(size, maxBytes);
    host.pollLimit = static_cast<long>(size + 1) * pollsPerByte + pollsAfterTheEnd;
    Console console(host);

    bool ctrlTPressed = false;
    std::size_t next = 0;
    host.SetFeeder([&](HeadlessHost& feeding) {
        if (next == size) {
            host.inputOver = true;
            return false;
        }
        const std::size_t at = next;
        const std::uint8_t byte = data[next++];
        std::vector<KeyPress> presses;
        int altKeypadCode = -1;
        if (byte < 0x20) {
            presses = keys.control[byte];
        } else if (byte < 0x7F) {
            const char character = static_cast<char>(byte);
            presses = *replay::TypedKeys(std::string_view(&character, 1));
        } else if (byte == 0x7F) {
            presses = {CtrlBreakPress()};
        } else if (byte < 0xA0) {
            presses = keys.special[byte - 0x80];
        } else if (byte < 0xC0) {
            presses = keys.alt[byte - 0xA0];
        } else if (byte < 0xE0) {
            feeding.PushIdle(byte - 0xBF);
        } else if (byte < 0xF0) {
            // Times spread over the day, and over the hundredths, where the roll's seed changes.
            feeding.SetClock(TimeOfDay{.hours = (byte & 15) + 4,
                                       .minutes = static_cast<int>(at * 7 % 60),
                                       .seconds = static_cast<int>(at * 13 % 60),
                                       .hundredths = static_cast<int>(at % 100)});
        } else {
            altKeypadCode = (byte - 0xF0) * 17 + 3;
            presses = *replay::KeyNamed("Alt+Keypad" + std::to_string(altKeypadCode));
        }
        ctrlTPressed = ctrlTPressed || BringsCtrlT(presses, altKeypadCode);
        feeding.PushKeys(presses);
        return true;
    });

    const int status = RunWithStops(console, PlayGame);
    if (status != 0) Fail("exit status not 0");
    if (!host.Restored()) Fail("the start-up display was never restored");
    // The stop texts with their line ends shown, for the report of a fault.
    std::string said;
    for (char c : host.ConsoleText()) said += c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string_view labelLineReport =
        "\\nIllegal function call in line 1 of module PELVORIN at address ";
    if (said.starts_with("\\n") &&
        said.find(" in line 1 of module PELVORIN at address ") != std::string::npos) {
        if (!said.starts_with(labelLineReport)) Fail("an error report that keys alone cannot bring", said);
        if (!ctrlTPressed) Fail("the label line's error report without Ctrl+T", said);
    } else if (!said.starts_with("*Break*")) {
        Fail("the game ended without a stop text", said);
    }
    const bool waitedForKey = said.find("Hit any key to return to system") != std::string::npos;
    if (waitedForKey != host.console) Fail("the final key wait is wrong for the console", said);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlayBytes(data, size);
    return 0;
}
