/*
 * Runs the game's turn loop: title mode and the intro once, then turns until the run stops. Each
 * turn draws the scene with the tally, reads an angle and passes it to a miss, to the reeling or
 * straight on to the next turn. The fish count carries over between turns, while each prompt
 * overwrites the angle. A stop travels by early returns, which lead back to the loop test in Play.
 */
#include "game/game.hpp"
#include "intro/intro.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/input.hpp"
#include "screen/keyboard.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

constexpr Point straightDown{300, 300};
constexpr Point backward{200, 300};

}  // namespace

void Game::Play() {
    SetScreenMode(console_, ScreenMode::Title);
    ShowIntro(console_);
    while (!Stopping()) PlayTurn();
}

void Game::PlayTurn() {
    ClearScreen(console_);
    // Only the first turn changes the mode; later ones find scene mode and keep everything.
    SetScreenMode(console_, ScreenMode::Scene);
    DrawLandscape(console_);
    DrawAngler(console_);

    Locate(console_, 3, 5);
    SetColour(console_, 14);
    PrintText(console_, "KALAT : ", false);
    PrintNumber(console_, state.fishCount);

    Locate(console_, 20, 3);
    SetColour(console_, 11);
    state.castAngle = InputNumber(console_, " Heittokulma : ");

    // Without this return, a stop at the prompt would still branch on whatever angle the input
    // left.
    if (!CheckBreak(console_)) return;
    if (state.castAngle == 90) {
        ShowMiss(straightDown);
    } else if (state.castAngle > 91) {
        ShowMiss(backward);
    } else if (state.castAngle < 89) {
        // Zero and negative angles land here too, as does 88.5.
        PlayReeling();
    }
    // From 89 to 91, 90 aside, the next turn begins at once.
}

void Game::ShowMiss(Point lineEnd) {
    RedrawScene();
    DrawLine(console_, rodTip, lineEnd);
    SetColour(console_, 11);
    Locate(console_, 20, 3);
    PrintText(console_, "HITTO... Meni ohi", true);
    SetColour(console_, 14);
    Locate(console_, 21, 3);
    PrintText(console_, "Paina ENTER jatkaaksesi", true);
    WaitForEnter();
}

void Game::RedrawScene() {
    ClearScreen(console_);
    DrawLandscape(console_);
    DrawAngler(console_);
}

// Returns on Enter or on a stop, so a return alone does not prove that Enter was pressed.
void Game::WaitForEnter() {
    while (CheckBreak(console_))
        if (PollKey(console_) == Key::Character(character::Enter)) return;
}

void PlayGame(Console& console) {
    Game game(console);
    game.Play();
}

}  // namespace pelvorin
