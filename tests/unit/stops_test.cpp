// The break stop, the error stop and the common end every run finishes with.
#include "screen/stops.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <new>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/game.hpp"
#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/input.hpp"
#include "screen/keyboard.hpp"
#include "screen/text.hpp"
#include "support/cell_assertions.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

// Every key made here carries the same scan code, so code under test can tell these keys apart
// only by their character.
KeyPress Char(char character) {
    return {.scan = 0x1E, .character = static_cast<std::uint8_t>(character)};
}

// The screen and the text cursor as they were when the common end gave the display back.
struct ScreenAtEnd {
    // These are copies, not views: by the time a test can look, the console's own pixels are gone
    // and its cursor is back at row 1, column 1.
    std::vector<std::uint8_t> pixels;
    int width = 0;
    TextState text;

    // The cells of scene mode show the text's glyphs, lit in whatever colour (blank cells are ' ').
    ::testing::AssertionResult ShowsText(int row, int column, std::string_view shown) const {
        // The 16 is the cell height of scene mode, so this reads a picture taken in that mode
        // correctly and no other. Rows and columns count from 1.
        return TextShows(TextCells(pixels.data(), width, 16), row, column, shown, anyInk);
    }
    void Take(const Console& console) {
        pixels = console.display.pixels;
        width = console.display.width;
        text = console.text;
    }
};

// The fake device, keeping the last picture before the common end clears it.
class RecordingHost : public FakeDevice {
public:
    // Must be set before the run, since RestoreStartMode follows it without a null check. It can't
    // be a constructor argument because the console is itself built from the device.
    Console* console = nullptr;
    ScreenAtEnd atEnd;
    void RestoreStartMode() override {
        FakeDevice::RestoreStartMode();
        atEnd.Take(*console);
    }
};

// A device that is the console, so the stops wait for a key. Each poll runs the next step of
// its script; past the script the player leaves, so a test that waits too long still ends.
class ConsoleDevice : public Device {
public:
    using Step = std::function<void(ConsoleDevice&, KeyboardState&)>;

    // One step is used up per poll, whether the game or the final wait is the one polling, so a
    // script has to cover both in order.
    std::deque<Step> steps;
    int polls = 0;
    // Stays 0 when the run ended within its script. Anything else means the stop had to be forced
    // by the player leaving.
    int pollsPastScript = 0;
    // A plain member rather than a constant, so a step can turn it off in the middle of the wait.
    bool isConsole = true;
    bool restored = false;
    std::string output;
    // May stay null: the tests that build their own ConsoleDevice don't set it, and then atEnd
    // keeps its empty picture.
    Console* console = nullptr;
    ScreenAtEnd atEnd;

    void Poll(const Frame&, KeyboardState& keyboard) override {
        ++polls;
        if (steps.empty()) {
            ++pollsPastScript;
            keyboard.Leave();
            return;
        }
        // Copied out because pop_front destroys the element. Removing it before the call also
        // means that a step which raises a stop has already been used up.
        const Step step = steps.front();
        steps.pop_front();
        step(*this, keyboard);
    }
    void ModeChanged(const Frame&) override {}
    void RestoreStartMode() override {
        restored = true;
        if (console) atEnd.Take(*console);
    }
    TimeOfDay Now() override { return {}; }
    void Beep() override {}
    bool IsConsole() const override { return isConsole; }
    void ConsoleOutput(std::string_view bytes) override { output.append(bytes); }
    void Printer(std::string_view) override {}
};

// A poll during which no key arrives, for letting a pause or a wait go round once.
ConsoleDevice::Step Idle() {
    return [](ConsoleDevice&, KeyboardState&) {};
}
ConsoleDevice::Step Press(KeyPress key) {
    // The key is captured by value, since the step runs long after this call has returned.
    return [key](ConsoleDevice&, KeyboardState& keyboard) { keyboard.Press(key); };
}

// The game's wait for Enter.
void WaitForEnter(Console& console) {
    // Ends in two ways: Enter was read, or CheckBreak returned false because the run is stopping.
    // Other keys are read and dropped. The caller isn't told which it was, so a program that goes
    // on after this may already be stopped.
    while (CheckBreak(console))
        if (PollKey(console) == Key::Character(character::Enter)) return;
}

// A run-time error raised at one place, whose address the reports show.
constexpr std::source_location failSite = std::source_location::current();
// Worked out from the same place FailAt passes on, so the expected reports follow the code when it
// moves and no address has to be written into the tests.
const std::string failAddress = CodeAddress::Of(failSite).Text();
void FailAt(ErrorKind kind) {
    // The place is passed explicitly, so the report shows one known address whichever test calls
    // this.
    Raise(kind, failSite);
}

// What the common end has to leave behind: text mode with no picture, the cursor at the top left,
// and neither a stored nor a waiting key that could leak into whatever reads the keyboard next.
// The label tells the cases of a table apart.
void ExpectBackAtTheStart(const Console& console, bool restored, const char* what) {
    EXPECT_TRUE(restored) << what;
    EXPECT_EQ(console.display.mode, ScreenMode::Text) << what;
    EXPECT_TRUE(console.display.pixels.empty()) << what;
    EXPECT_EQ(console.text.cursorRow, 1) << what;
    EXPECT_EQ(console.text.cursorColumn, 1) << what;
    EXPECT_TRUE(console.keyboard.Empty()) << what;
    EXPECT_FALSE(console.keyboard.Pending()) << what;
}

// For errors raised inside the program's own code, where the test can't work out the address: two
// groups of four upper-case hexadecimal digits with a colon between them.
constexpr const char* anyAddress = "[0-9A-F]{4}:[0-9A-F]{4}";

// One way for a run to stop. The keys are queued before the run begins, and the program runs in
// scene mode.
struct StopCase {
    const char* what;
    std::vector<KeyPress> keys;
    std::function<void(Console&)> program;
    std::string output;  // exactly, or as a regular expression when `pattern`
    bool pattern = false;
};

// Errors end with status 0 just as breaks do. On this device the output holds the report alone,
// without the prompt for a key that the ConsoleDevice tests expect. With no keys queued, the wait
// for Enter still ends, as a break.
TEST(Stops, EveryStopReportsRestoresTheDisplayAndEndsWithStatusZero) {
    // The report begins with a line end of its own even when the cursor is already in column 1,
    // whereas *Break* is written without one.
    const std::string errorReport =
        "\nIllegal function call in line 1 of module PELVORIN at address " + failAddress + "\n";
    const StopCase table[] = {
        {"Ctrl+Break at the wait for Enter", {Char('a'), BreakPress()}, WaitForEnter, "*Break*"},
        {"Ctrl+Break in the intro",
         {BreakPress()},
         [](Console& c) {
             SetScreenMode(c, ScreenMode::Title);
             while (CheckBreak(c))
                 if (PollKey(c)) return;
         },
         "*Break*"},
        {"the host runs out of keys", {}, WaitForEnter, "*Break*"},
        {"the player leaves",
         {},
         [](Console& c) {
             c.keyboard.Leave();
             WaitForEnter(c);
         },
         "*Break*"},
        {"BreakStop, as for Ctrl+C", {}, [](Console& c) { BreakStop(c); }, "*Break*"},
        {"Illegal function call", {}, [](Console&) { FailAt(ErrorKind::IllegalFunctionCall); }, errorReport},
        {"Overflow",
         {},
         [](Console&) { FailAt(ErrorKind::Overflow); },
         "\nOverflow in line 1 of module PELVORIN at address " + failAddress + "\n"},
#ifndef __EMSCRIPTEN__
        // The web build catches no exceptions: there memory running out ends the program.
        {"out of memory",
         {},
         [](Console&) { throw std::bad_alloc(); },
         std::string("\nOut of memory in line 1 of module PELVORIN at address ") + anyAddress + "\n",
         true},
#endif
        {"Locate on the bottom row with the key labels on",
         {},
         [](Console& c) {
             // The labels occupy the bottom row, so row 30 becomes an illegal position, though the
             // same Locate is accepted while they are off. The error is raised within Locate,
             // hence the address pattern instead of failAddress.
             ToggleKeyLabels(c);
             Locate(c, 30, 70);
         },
         std::string("\nIllegal function call in line 1 of module PELVORIN at address ") + anyAddress + "\n",
         true},
    };
    for (const StopCase& row : table) {
        FakeDevice host;
        Console console(host);
        host.PushKeys(row.keys);
        // Scene mode is entered first so that the end has a picture and a mode to undo. Without
        // that, the checks after the run would hold for a display that had never left its starting
        // state.
        const int status = RunWithStops(console, [&row](Console& c) {
            SetScreenMode(c, ScreenMode::Scene);
            row.program(c);
        });
        EXPECT_EQ(status, 0) << row.what;
        // regex_match has to cover the whole text, so anything extra before or after the report
        // fails the case, as it does in the exact comparison.
        if (row.pattern)
            EXPECT_TRUE(std::regex_match(host.ConsoleText(), std::regex(row.output)))
                << row.what << ": " << host.ConsoleText();
        else
            EXPECT_EQ(host.ConsoleText(), row.output) << row.what;
        ExpectBackAtTheStart(console, host.Restored(), row.what);
    }
}

// PrintText ends its line, which leaves the cursor at row 21, column 1, and the break text goes
// there without another line end. The picture is checked from the copy taken by RecordingHost.
TEST(Stops, BreakStandsAtColumnOneBelowTheContinuePrompt) {
    RecordingHost host;
    Console console(host);
    host.console = &console;
    host.PushKey(BreakPress());
    RunWithStops(console, [](Console& c) {
        SetScreenMode(c, ScreenMode::Scene);
        Locate(c, 20, 1);
        PrintText(c, "Paina ENTER jatkaaksesi", true);
        WaitForEnter(c);
    });
    const ScreenAtEnd& screen = host.atEnd;
    EXPECT_TRUE(screen.ShowsText(20, 1, "Paina ENTER jatkaaksesi"));
    // The blank after the text is part of the check: nothing may have been drawn in the cell that
    // follows. Seven characters from column 1 leave the cursor in column 8.
    EXPECT_TRUE(screen.ShowsText(21, 1, "*Break* "));
    EXPECT_EQ(screen.text.cursorRow, 21);
    EXPECT_EQ(screen.text.cursorColumn, 8);
    EXPECT_EQ(host.ConsoleText(), "*Break*");
}

// The device is declared before the console because members are built in that order and the
// console needs the device. The pointer back can therefore only be filled in afterwards, in SetUp.
struct ConsoleStopTest : ::testing::Test {
    ConsoleDevice device;
    Console console{device};
    void SetUp() override { device.console = &console; }
};

// Poll 1 brings the break to the game's wait. Poll 2 belongs to the pause, so its 'a' doesn't
// count as the answer. Poll 3 finds no key, and poll 4 takes 'b' and ends the wait. That makes
// four polls and leaves 'c' as the one step not run.
TEST_F(ConsoleStopTest, BreakOnTheConsoleWaitsForOneFreshKey) {
    device.steps = {Press(BreakPress()),
                    Press(Char('a')),  // arrives during the short pause: thrown away
                    Idle(), Press(Char('b')), Press(Char('c'))};
    EXPECT_EQ(RunWithStops(console, WaitForEnter), 0);
    EXPECT_EQ(device.output, "*Break*\nHit any key to return to system\n");
    EXPECT_EQ(device.polls, 4);
    EXPECT_EQ(device.pollsPastScript, 0);
    EXPECT_EQ(device.steps.size(), 1u) << "the wait takes exactly one key";
    ExpectBackAtTheStart(console, device.restored, "break");
}

// The program itself uses no poll, so the first step serves the pause and the second the final
// wait. From row 5 the leading line end puts the report on row 6, two line ends leave row 7 empty,
// the prompt stands on row 8, and its own line end moves the cursor to row 9.
TEST_F(ConsoleStopTest, ErrorReportThenAnEmptyRowThenTheKeyPrompt) {
    device.steps = {Idle(), Press(Char('b'))};
    RunWithStops(console, [](Console& c) {
        SetScreenMode(c, ScreenMode::Scene);
        Locate(c, 5, 10);
        FailAt(ErrorKind::IllegalFunctionCall);
    });
    EXPECT_EQ(device.output, "\nIllegal function call in line 1 of module PELVORIN at address " +
                                 failAddress +
                                 "\n"
                                 "\nHit any key to return to system\n");
    EXPECT_EQ(device.pollsPastScript, 0);
    const ScreenAtEnd& screen = device.atEnd;
    EXPECT_TRUE(screen.ShowsText(
        6, 1, "Illegal function call in line 1 of module PELVORIN at address " + failAddress + " "));
    // Eighty blanks cover the full width of scene mode, so the whole row has to be empty and not
    // just its beginning.
    EXPECT_TRUE(screen.ShowsText(7, 1, std::string(80, ' ')));
    EXPECT_TRUE(screen.ShowsText(8, 1, "Hit any key to return to system "));
    EXPECT_EQ(screen.text.cursorRow, 9);
    EXPECT_EQ(screen.text.cursorColumn, 1);
    ExpectBackAtTheStart(console, device.restored, "error");
}

// One way for the final wait to finish, with the number of polls it should take to get there.
struct WaitEnd {
    const char* what;
    std::vector<ConsoleDevice::Step> steps;  // after the poll that ends the short pause
    int polls;                               // of the wait, all told
};

// The polls are counted to show exactly where each wait ended. For Shift, the pause takes one
// poll, Shift the second and 'k' the third, so 1 + 2 are expected. When the console goes away, the
// prompt has already been written and stays in the output.
TEST(ConsoleStop, TheFinalWaitEndsOnAKeyOrWhenThereIsNoOneToWaitFor) {
    const WaitEnd table[] = {
        {"a key", {Idle(), Idle(), Press(Char('k'))}, 3},
        {"a key without a character", {Press({.scan = scan::F1})}, 1},
        {"Shift alone is no key", {Press({.scan = scan::LeftShift}), Press(Char('k'))}, 2},
        {"Ctrl+Break", {Press(BreakPress())}, 1},
        {"the player leaves", {Idle(), [](ConsoleDevice&, KeyboardState& k) { k.Leave(); }}, 2},
        {"the console goes away", {[](ConsoleDevice& d, KeyboardState&) { d.isConsole = false; }}, 1},
    };
    for (const WaitEnd& row : table) {
        ConsoleDevice device;
        Console console(device);
        device.steps.push_back(Idle());
        device.steps.insert(device.steps.end(), row.steps.begin(), row.steps.end());
        // One key more than the wait should need. A wait that overlooked its end would take this
        // key and push the poll count one too high.
        device.steps.push_back(Press(Char('z')));
        EXPECT_EQ(RunWithStops(console, [](Console& c) { BreakStop(c); }), 0) << row.what;
        EXPECT_EQ(device.polls, 1 + row.polls) << row.what;
        EXPECT_EQ(device.pollsPastScript, 0) << row.what;
        EXPECT_EQ(device.output, "*Break*\nHit any key to return to system\n") << row.what;
        ExpectBackAtTheStart(console, device.restored, row.what);
    }
}

// The leaving is noticed at the game's own poll. After that there is no pause, no line end and no
// prompt, so the output is the bare break text and the count stays at one.
TEST_F(ConsoleStopTest, LeavingSkipsTheFinalWait) {
    device.steps = {[](ConsoleDevice&, KeyboardState& k) { k.Leave(); }};
    EXPECT_EQ(RunWithStops(console, WaitForEnter), 0);
    EXPECT_EQ(device.output, "*Break*");
    EXPECT_EQ(device.polls, 1);
    ExpectBackAtTheStart(console, device.restored, "leaving");
}

// The program has already stopped when the second step raises another stop from inside the final
// wait's poll. RunWithStops must still restore the display, return 0 and leave no stop pending for
// the next run.
TEST(ConsoleStop, AFaultDuringTheCommonEndDoesNotEscapeIt) {
    const std::pair<const char*, ConsoleDevice::Step> table[] = {
        {"break", [](ConsoleDevice&, KeyboardState&) { RaiseBreak(); }},
        {"error", [](ConsoleDevice&, KeyboardState&) { FailAt(ErrorKind::Overflow); }},
    };
    for (const auto& [what, fault] : table) {
        ConsoleDevice device;
        Console console(device);
        device.steps = {Idle(), fault};
        int status = -1;
        status = RunWithStops(console, [](Console& c) {
            SetScreenMode(c, ScreenMode::Scene);
            BreakStop(c);
        });
        EXPECT_FALSE(Stopping()) << what << ": the run is left stopped";
        EXPECT_EQ(status, 0) << what;
        ExpectBackAtTheStart(console, device.restored, what);
    }
}

// Once the run has stopped, every step after it is left undone, whatever it would have done:
// nothing drawn, written, printed, sounded or read, and no look at the keyboard.
TEST(Stops, AfterTheStopEveryStepIsLeftUndone) {
    const std::pair<const char*, std::function<void(Console&)>> steps[] = {
        {"SetScreenMode", [](Console& c) { SetScreenMode(c, ScreenMode::Title); }},
        {"ClearScreen", [](Console& c) { ClearScreen(c); }},
        {"SetColour", [](Console& c) { SetColour(c, 3); }},
        {"WriteColourRegister", [](Console& c) { WriteColourRegister(c, 1, 63, 0, 0); }},
        {"Locate", [](Console& c) { Locate(c, 9, 9); }},
        {"PrintText", [](Console& c) { PrintText(c, "KALAT : ", true); }},
        {"PrintNumber", [](Console& c) { PrintNumber(c, 12); }},
        {"WriteChar", [](Console& c) { WriteChar(c, 'A'); }},
        {"LineEnd", [](Console& c) { LineEnd(c); }},
        {"ToggleKeyLabels", [](Console& c) { ToggleKeyLabels(c); }},
        {"DrawLine",
         [](Console& c) {
             DrawLine(c, {0, 0}, {639, 479});
         }},
        {"DrawCircle",
         [](Console& c) {
             DrawCircle(c, Point{320, 240}, 100);
         }},
        {"DrawCircle at a computed centre", [](Console& c) { DrawCircle(c, 320.0f, 240.0f, 100.0f, 4); }},
        {"PollKey", [](Console& c) { EXPECT_EQ(PollKey(c), std::nullopt); }},
        {"InputNumber", [](Console& c) { EXPECT_EQ(InputNumber(c, " Heittokulma : "), 0); }},
        {"the game", [](Console& c) { PlayGame(c); }},
    };
    // Each step is tried after both kinds of stop, on a fresh console each time.
    for (const bool broken : {false, true}) {
        for (const auto& [what, takeStep] : steps) {
            // Gives the lambda below an ordinary reference to capture, because not every compiler
            // accepts capturing a structured binding.
            const std::function<void(Console&)>& step = takeStep;
            SCOPED_TRACE(testing::Message() << what << (broken ? " after the break" : " after an error"));
            FakeDevice host;
            Console console(host);
            SetScreenMode(console, ScreenMode::Scene);
            // With the echo on, any text that a step still wrote would turn up in the printer's
            // output, which is checked below.
            console.text.printerEcho = true;
            // A digit and Enter lie ready, so a step that did read would have something to find:
            // InputNumber has to return 0 although "1" could be entered.
            host.PushKeys({Char('1'), {.scan = 0x1C, .character = 13}});
            // Taken after the mode switch and before the stop, so a difference later can only come
            // from the stop or from the step.
            const Display display = console.display;
            const TextState text = console.text;
            const std::optional<Stop> stop = StopOf([&] {
                if (broken)
                    BreakStop(console);
                else
                    Raise(ErrorKind::Overflow);
                // Runs although the stop has been raised, because raising records the stop and
                // control carries on. The step itself may raise again, which must not replace the
                // first stop.
                step(console);
                EXPECT_FALSE(CheckBreak(console));
            });
            ASSERT_TRUE(stop);
            EXPECT_EQ(stop->IsBreak(), broken) << "the first stop is the one kept";
            EXPECT_EQ(console.display.pixels, display.pixels);
            EXPECT_EQ(console.display.palette, display.palette);
            EXPECT_EQ(console.display.mode, display.mode);
            EXPECT_EQ(console.display.currentColour, display.currentColour);
            EXPECT_EQ(console.display.version, display.version);
            EXPECT_EQ(console.text.cursorRow, text.cursorRow);
            EXPECT_EQ(console.text.cursorColumn, text.cursorColumn);
            EXPECT_EQ(console.text.keyLabelsOn, text.keyLabelsOn);
            EXPECT_EQ(host.PrinterText(), "");
            EXPECT_EQ(host.Beeps(), 0);
            EXPECT_EQ(host.Polls(), 0);
        }
    }
}

// The stop the run reached first is the one reported, though the program goes on to more steps
// that would stop it again; and the next run starts with no stop.
TEST(Stops, TheFirstStopIsTheOneReported) {
    // Execution continues past the first FailAt, so the break, the illegal position 99, 99 and the
    // overflow are all reached, yet only the division by zero is reported.
    FakeDevice host;
    Console console(host);
    RunWithStops(console, [](Console& c) {
        SetScreenMode(c, ScreenMode::Scene);
        FailAt(ErrorKind::DivisionByZero);
        BreakStop(c);
        Locate(c, 99, 99);
        FailAt(ErrorKind::Overflow);
    });
    EXPECT_EQ(host.ConsoleText(),
              "\nDivision by zero in line 1 of module PELVORIN at address " + failAddress + "\n");
    EXPECT_FALSE(Stopping());

    // A second run in the same process shows that the stop was cleared: PollKey returns the key
    // here, where a stopped run would get nothing.
    FakeDevice next;
    Console nextConsole(next);
    next.PushKey(Char('a'));
    RunWithStops(nextConsole, [](Console& c) {
        SetScreenMode(c, ScreenMode::Scene);
        EXPECT_FALSE(Stopping());
        EXPECT_EQ(PollKey(c), Key::Character('a'));
    });
    EXPECT_EQ(next.ConsoleText(), "") << "a run that comes back by itself has no stop to report";
}

// A test that left a stop behind would find the next one stopped before its first step.
class EveryTestStartsWithNoStop : public ::testing::EmptyTestEventListener {
    // The stop is taken only to be dropped. On a clean start there is none and nothing changes.
    void OnTestStart(const ::testing::TestInfo&) override { TakeStop(); }
};
// Registered while the program's globals are initialised, before any test can run. Google Test
// takes ownership of the listener and calls it for all tests of the program, including those in
// other files linked with this one.
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EveryTestStartsWithNoStop);
    return true;
}();

}  // namespace
}  // namespace pelvorin
