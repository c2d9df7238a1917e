#include "game/game.hpp"
#include "runtime/numeric.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/input.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

constexpr Point intoTheLake{600, 400};

bool IsAcceptedSpeed(float speed) {
    for (int accepted = 1; accepted <= 10; ++accepted)
        if (speed == static_cast<float>(accepted)) return true;
    return false;
}

}  // namespace

void Game::PlayReeling() {
    for (;;) {
        RedrawScene();
        DrawLine(console_, rodTip, intoTheLake);
        Locate(console_, 20, 3);
        // No colour of its own: the prompt shows in the 11 the scene left.
        state.reelSpeed = InputNumber(console_, " Kelaus nopeus (1 - 10) : ");
        if (!CheckBreak(console_)) return;
        if (IsAcceptedSpeed(state.reelSpeed)) break;
        if (state.reelSpeed > 11) {
            BreakReel();
            return;
        }
        // 11, anything below 1 and any fraction: the same question again, without a word.
    }

    const bool tooFast = state.reelSpeed > 7;
    const bool inWindow = state.reelSpeed >= catchWindowLow && state.reelSpeed <= catchWindowHigh;
    const bool tooSlow = state.reelSpeed < 3;
    if (!CheckBreak(console_)) return;
    if (tooFast) {
        ShowResult("KELASiT LiiAN NOPEASTI!!!", false);
    } else if (inWindow) {
        // Seeded again before every roll, from the clock.
        random.SeedRandom(SecondsOfDay(console_.device.Now()));
        state.fishRoll = FishRoll(random);
        if (!CheckBreak(console_)) return;
        if (state.fishRoll == 3 || state.fishRoll == 4)
            ShowResult("SAIT KALAN!!!", true);
        else
            ShowResult("KALA P\x8E\x8ESI KARKUUN!!!", false);
    } else if (tooSlow) {
        ShowResult("KELASiT LiiAN HITAASTI!!!", false);
    } else {
        // 3 and 7: neither in the window nor too slow, so they count as too fast.
        ShowResult("KELASiT LiiAN NOPEASTI!!!", false);
    }
}

// The reel-speed screen stays: the typed answer is still in view above these lines.
void Game::BreakReel() {
    Locate(console_, 23, 3);
    SetColour(console_, 12);
    PrintText(console_, "RIKOIT KELAN!!", true);
    Locate(console_, 24, 3);
    PrintText(console_, "OTA HOMMA ALUSTA!!", true);
    Locate(console_, 25, 3);
    SetColour(console_, 14);
    PrintText(console_, "Paina ENTER jatkaaksesi", true);
    WaitForEnter();
}

void Game::ShowResult(const char* message, bool caught) {
    RedrawScene();
    Locate(console_, 23, 3);
    SetColour(console_, 12);
    PrintText(console_, message, true);
    if (caught) state.fishCount = Store(state.fishCount + Extended{1});
    SetColour(console_, 14);
    Locate(console_, 24, 3);
    PrintText(console_, "Paina ENTER jatkaaksesi", true);
    WaitForEnter();
}

}  // namespace pelvorin
