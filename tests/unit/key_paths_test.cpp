// The window's and the page's keys side by side: the same keys on the same layouts, as SDL and
// as the browser report them, make the same key events' presses, and the game reads the same
// keys from them. Built where the window is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_events.hpp"
#include "platform/web/dom_keys.hpp"
#include "platform/window/keys.hpp"
#include "screen/keyboard.hpp"
#include "support/keys.hpp"

namespace pelvorin {
namespace {

// state follows from type, so a press and a release cannot contradict themselves. mod is what SDL
// reports along with the event: Ctrl's own key-down already carries the Ctrl bit, and Alt's key-up
// no longer carries Alt.
SDL_Event SdlKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode symbol, Uint16 mod, bool repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = mod;
    return event;
}
SDL_Event SdlDown(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 mod = KMOD_NONE) {
    return SdlKey(SDL_KEYDOWN, scancode, symbol, mod, false);
}
SDL_Event SdlRepeat(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 mod) {
    return SdlKey(SDL_KEYDOWN, scancode, symbol, mod, true);
}
SDL_Event SdlUp(SDL_Scancode scancode, SDL_Keycode symbol, Uint16 mod = KMOD_NONE) {
    return SdlKey(SDL_KEYUP, scancode, symbol, mod, false);
}
SDL_Event SdlText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds. The event starts zeroed, so the last byte
    // stays zero and ends even a text that was cut short.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// A KeyboardEvent: its code, its key and what was held.
enum Held { ctrl = 1, alt = 2, shift = 4, altGraph = 8, repeat = 16, up = 32 };
// held is a sum of Held bits. Its default of 0 is a key-down with nothing held, which lets the
// plain rows give just a code and a key.
struct Dom {
    const char* code;
    const char* key;
    int held = 0;
};
// Adds the up bit to a copy and keeps the others: keypad 1 released while Alt is still down has 2
// + 32 = 34.
Dom DomUp(Dom event) {
    event.held |= up;
    return event;
}

// SDL's events in one batch, as the window drains them.
Watched ThroughSdl(const std::vector<SDL_Event>& events) {
    SdlKeys sdl;
    for (const SDL_Event& event : events) sdl.Take(event);
    // Must come before made is read. A key's text is a later event, so for a last key-down without
    // text, such as Enter's, only the end of the batch tells that none is coming.
    sdl.EndBatch();
    KeyTranslator translator;
    for (const KeyEvent& event : sdl.made) translator.Take(event);
    return Watch(translator);
}

// A browser event carries its text in key, so there is nothing to pair and no batch to end: one
// event in, one KeyEvent out.
Watched ThroughDom(const std::vector<Dom>& events) {
    KeyTranslator translator;
    for (const Dom& event : events)
        translator.Take(KeyEventOfDom({.down = !(event.held & up),
                                       .code = event.code,
                                       .key = event.key,
                                       .ctrl = (event.held & ctrl) != 0,
                                       .alt = (event.held & alt) != 0,
                                       .shift = (event.held & shift) != 0,
                                       .altGraph = (event.held & altGraph) != 0,
                                       .repeat = (event.held & repeat) != 0}));
    return Watch(translator);
}

// One case for both paths, with one set of expected results that the two must meet. The defaults
// stand for no request, so a row names only the requests it expects.
struct Row {
    const char* name;
    // Often longer than dom, because SDL's text is an event of its own: typing an a is three
    // events here and two there.
    std::vector<SDL_Event> sdl;
    std::vector<Dom> dom;
    std::vector<Key> keys;
    bool breakRequested = false;
    bool pauseRequested = false;
    // A count and not a flag, so that a held Alt+Enter whose repeat toggled again would show as 2
    // instead of 1.
    int fullscreenToggles = 0;
    int screenshots = 0;
};

// Left-hand keys only. The right Alt key is AltGr in these rows and has its own bit on either
// side, KMOD_RALT and altGraph.
constexpr Uint16 lctrl = KMOD_LCTRL, lalt = KMOD_LALT, lshift = KMOD_LSHIFT;
// The French layout's é and the Finnish one's ä, as SDL names the keys (their code points).
constexpr SDL_Keycode eAcute = 0xE9, aUmlaut = 0xE4;

const Row rows[] = {
    {"ALetter",
     {SdlDown(SDL_SCANCODE_A, SDLK_a), SdlText("a"), SdlUp(SDL_SCANCODE_A, SDLK_a)},
     {{"KeyA", "a"}, DomUp({"KeyA", "a"})},
     {Byte('a')}},
    {"ShiftAndALetter",
     {SdlDown(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, lshift), SdlDown(SDL_SCANCODE_A, SDLK_a, lshift),
      SdlText("A")},
     {{"ShiftLeft", "Shift", shift}, {"KeyA", "A", shift}},
     {Byte('A')}},
    {"AFinnishLetterInCodePage437",
     {SdlDown(SDL_SCANCODE_APOSTROPHE, aUmlaut), SdlText("\u00e4")},
     {{"Quote", "\u00e4"}},
     {Byte(132)}},
    {"Enter", {SdlDown(SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{"Enter", "Enter"}}, {Byte(13)}},
    {"CtrlC",
     {SdlDown(SDL_SCANCODE_LCTRL, SDLK_LCTRL, lctrl), SdlDown(SDL_SCANCODE_C, SDLK_c, lctrl)},
     {{"ControlLeft", "Control", ctrl}, {"KeyC", "c", ctrl}},
     {Byte(3)}},
    {"CtrlLeftIsAWordBack",
     {SdlDown(SDL_SCANCODE_LEFT, SDLK_LEFT, lctrl)},
     {{"ArrowLeft", "ArrowLeft", ctrl}},
     {Ext(115)}},
    {"ShiftTab", {SdlDown(SDL_SCANCODE_TAB, SDLK_TAB, lshift)}, {{"Tab", "Tab", shift}}, {Ext(15)}},
    {"Del", {SdlDown(SDL_SCANCODE_DELETE, SDLK_DELETE)}, {{"Delete", "Delete"}}, {Ext(83)}},
    // Dvorak puts c where QWERTY has I, j where it has C, b where it has N.
    {"DvorakCtrlWithTheKeyThatTypesCIsCtrlC",
     {SdlDown(SDL_SCANCODE_I, SDLK_c, lctrl)},
     {{"KeyI", "c", ctrl}},
     {Byte(3)}},
    {"DvorakCtrlOnTheCKeyIsCtrlJ",
     {SdlDown(SDL_SCANCODE_C, SDLK_j, lctrl)},
     {{"KeyC", "j", ctrl}},
     {Byte(10)}},
    {"DvorakCtrlShiftC",
     {SdlDown(SDL_SCANCODE_I, SDLK_c, lctrl | lshift)},
     {{"KeyI", "C", ctrl | shift}},
     {Byte(3)}},
    {"DvorakCtrlAltBIsTheBreak",
     {SdlDown(SDL_SCANCODE_N, SDLK_b, lctrl | lalt)},
     {{"KeyN", "b", ctrl | alt}},
     {},
     true},
    {"DvorakTypesC", {SdlDown(SDL_SCANCODE_I, SDLK_c), SdlText("c")}, {{"KeyI", "c"}}, {Byte('c')}},
    // AZERTY puts a where QWERTY has Q, z where it has W, and é on the 2 key (2 with Shift).
    {"AzertyCtrlA", {SdlDown(SDL_SCANCODE_Q, SDLK_a, lctrl)}, {{"KeyQ", "a", ctrl}}, {Byte(1)}},
    {"AzertyAltZ", {SdlDown(SDL_SCANCODE_W, SDLK_z, lalt), SdlText("z")}, {{"KeyW", "z", alt}}, {Ext(0x2C)}},
    {"AzertyTypesEAcute",
     {SdlDown(SDL_SCANCODE_2, eAcute), SdlText("\u00e9")},
     {{"Digit2", "\u00e9"}},
     {Byte(130)}},
    {"AzertyShiftTypesTheDigit",
     {SdlDown(SDL_SCANCODE_2, eAcute, lshift), SdlText("2")},
     {{"Digit2", "2", shift}},
     {Byte('2')}},
    {"AzertyCtrlOnTheDigitKeyIsCtrl2",
     {SdlDown(SDL_SCANCODE_2, eAcute, lctrl)},
     {{"Digit2", "\u00e9", ctrl}},
     {Ext(3)}},
    {"AltGrTypes",
     {SdlDown(SDL_SCANCODE_2, SDLK_2, KMOD_RALT), SdlText("@")},
     {{"Digit2", "@", altGraph}},
     {Byte('@')}},
    {"KeypadDecimalTypesAPointWhereItIsAComma",
     {SdlDown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), SdlText(",")},
     {{"NumpadDecimal", ","}},
     {Byte('.')}},
    {"KeypadWithoutNumLockIsTheCursorKey",
     {SdlDown(SDL_SCANCODE_KP_7, SDLK_KP_7)},
     {{"Numpad7", "Home"}},
     {Ext(71)}},
    {"AltKeypadNumber",
     {SdlDown(SDL_SCANCODE_LALT, SDLK_LALT, lalt), SdlDown(SDL_SCANCODE_KP_1, SDLK_KP_1, lalt),
      SdlUp(SDL_SCANCODE_KP_1, SDLK_KP_1, lalt), SdlDown(SDL_SCANCODE_KP_4, SDLK_KP_4, lalt),
      SdlDown(SDL_SCANCODE_KP_2, SDLK_KP_2, lalt), SdlUp(SDL_SCANCODE_LALT, SDLK_LALT)},
     {{"AltLeft", "Alt", alt},
      {"Numpad1", "1", alt},
      DomUp({"Numpad1", "1", alt}),
      {"Numpad4", "4", alt},
      {"Numpad2", "2", alt},
      DomUp({"AltLeft", "Alt"})},
     {Byte(142)}},
    {"PauseIsThePause", {SdlDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE)}, {{"Pause", "Pause"}}, {}, false, true},
    {"CtrlPauseIsTheBreak",
     {SdlDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, lctrl)},
     {{"Pause", "Cancel", ctrl}},
     {},
     true},
    {.name = "AltEnterIsFullScreenOnceHowLongItIsHeld",
     .sdl = {SdlDown(SDL_SCANCODE_RETURN, SDLK_RETURN, lalt),
             SdlRepeat(SDL_SCANCODE_RETURN, SDLK_RETURN, lalt)},
     .dom = {{"Enter", "Enter", alt}, {"Enter", "Enter", alt | repeat}},
     .keys = {},
     .fullscreenToggles = 1},
    {.name = "DvorakCtrlAltSIsTheScreenshot",
     .sdl = {SdlDown(SDL_SCANCODE_SEMICOLON, SDLK_s, lctrl | lalt)},
     .dom = {{"Semicolon", "s", ctrl | alt}},
     .keys = {},
     .screenshots = 1},
};

// googletest finds this by argument-dependent lookup, so it must stay in Row's namespace. Without
// it a failure would print the row's raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class BothKeyPaths : public ::testing::TestWithParam<Row> {};

TEST_P(BothKeyPaths, MakeTheSamePressesAndTheGameReadsItsKeys) {
    const Row& row = GetParam();
    const Watched window = ThroughSdl(row.sdl), page = ThroughDom(row.dom);
    // The rows list no presses, so the two paths are held against each other here. This catches a
    // difference in the presses even where both end in the same key.
    EXPECT_EQ(window.presses, page.presses);
    for (const Watched* outcome : {&window, &page}) {
        // The checks in this loop are the same for both paths, so the trace is what tells in a
        // failure which of them went wrong.
        SCOPED_TRACE(outcome == &window ? "the window" : "the page");
        EXPECT_EQ(outcome->keys, row.keys);
        EXPECT_EQ(outcome->breakRequested, row.breakRequested);
        EXPECT_EQ(outcome->pauseRequested, row.pauseRequested);
        EXPECT_EQ(outcome->fullscreenToggles, row.fullscreenToggles);
        EXPECT_EQ(outcome->screenshots, row.screenshots);
    }
}

// The row's name becomes part of the test's name. googletest takes only letters, digits and
// underscores there and wants no two alike, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(KeyPaths, BothKeyPaths, ::testing::ValuesIn(rows),
                         [](const auto& tested) { return std::string(tested.param.name); });

// SDL reports a key's text as an event of its own just after the key-down: the window pairs them
// into one key event, and never pairs text with a key it did not follow.
TEST(SdlKeys, PairEachKeyDownWithTheTextThatFollowsIt) {
    // SDL's scan codes are the USB keyboard usage numbers, so they serve as usage without a table.
    // down is left at its default, a press, which aUp below turns off.
    const KeyEvent a{.usage = SDL_SCANCODE_A, .letter = 'a'};
    // Works on a copy, so a and b stay without text for the cases that expect a key that typed
    // nothing.
    const auto typing = [](KeyEvent event, std::string text) {
        event.text = std::move(text);
        return event;
    };
    const KeyEvent b{.usage = SDL_SCANCODE_B, .letter = 'b'};
    const KeyEvent aUp{.down = false, .usage = SDL_SCANCODE_A, .letter = 'a'};
    // Text joins a key-down only when it comes right after it in the same batch. With a down, b
    // down and then the text b, a is left without text and b gets it. Text that follows a key-up,
    // stands alone or opens a later batch becomes an event with text and no key. The modifier case
    // shows that right Ctrl and right Shift count as ctrl and shift, and that KMOD_MODE counts as
    // the right Alt.
    const struct {
        const char* what;
        std::vector<std::vector<SDL_Event>> batches;
        std::vector<KeyEvent> made;
    } cases[] = {
        {"a key and its text", {{SdlDown(SDL_SCANCODE_A, SDLK_a), SdlText("a")}}, {typing(a, "a")}},
        {"a key that typed nothing", {{SdlDown(SDL_SCANCODE_A, SDLK_a)}}, {a}},
        {"text after its key in a later batch",
         {{SdlDown(SDL_SCANCODE_A, SDLK_a)}, {SdlText("a")}},
         {a, {.text = "a"}}},
        {"the next key's text is not the first key's",
         {{SdlDown(SDL_SCANCODE_A, SDLK_a), SdlDown(SDL_SCANCODE_B, SDLK_b), SdlText("b")}},
         {a, typing(b, "b")}},
        {"text after a key-up came without a key",
         {{SdlDown(SDL_SCANCODE_A, SDLK_a), SdlUp(SDL_SCANCODE_A, SDLK_a), SdlText("x")}},
         {a, aUp, {.text = "x"}}},
        {"a dead key that did not compose",
         {{SdlDown(SDL_SCANCODE_A, SDLK_a), SdlText("`a")}},
         {typing(a, "`a")}},
        {"an input method's text", {{SdlText("\u00c4")}}, {{.text = "\u00c4"}}},
        {"the layout's letter and the modifiers",
         {{SdlDown(SDL_SCANCODE_I, SDLK_c, KMOD_RCTRL | KMOD_RSHIFT | KMOD_MODE)}},
         {{.usage = SDL_SCANCODE_I,
           .modifiers = {.ctrl = true, .rightAlt = true, .shift = true},
           .letter = 'c'}}},
        {"no letter on a key of another character",
         {{SdlDown(SDL_SCANCODE_2, eAcute)}},
         {{.usage = SDL_SCANCODE_2}}},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so no key or text carries over, but shared by the case's
        // batches, since the text in a later batch must meet the state its key left behind.
        SdlKeys sdl;
        for (const std::vector<SDL_Event>& batch : c.batches) {
            for (const SDL_Event& event : batch) sdl.Take(event);
            // Called after every batch and not once at the end: it is what parts the key-down in
            // the first batch from the text in the second.
            sdl.EndBatch();
        }
        EXPECT_EQ(sdl.made, c.made) << c.what;
    }
}

}  // namespace
}  // namespace pelvorin
