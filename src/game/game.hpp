// The game from start to stop: its state and its procedures, the turn loop, the redrawn scene,
// the pause for Enter and the reeling with its catch roll.
#pragma once

#include <cstdint>

#include "game/random.hpp"
#include "screen/draw.hpp"

namespace pelvorin {

struct Console;

// Where the line leaves the rod: every cast is drawn from here.
inline constexpr Point rodTip{300, 100};

// The speeds from 1 to 10 that make a catch possible; 3 and 7, outside it, count as too fast.
inline constexpr float catchWindowLow = 4;
inline constexpr float catchWindowHigh = 6;

struct GameState {
    float fishCount = 0;  // never reset while the game runs
    float castAngle = 0;
    float reelSpeed = 0;
    std::int16_t fishRoll = 0;  // 1 to 6; 3 and 4 are a catch
};

class Game {
public:
    explicit Game(Console& console) : console_(console) {}

    // Title mode, the intro, then turns for ever.
    void Play();
    // One turn: the scene, the tally, the cast and what follows from it.
    void PlayTurn();
    // A fresh screen with the landscape and the angler; colour 11 is left current.
    void RedrawScene();
    // Reads keys until Enter; every other key is dropped.
    void WaitForEnter();
    // The rest of a turn whose cast landed in the lake.
    void PlayReeling();

    GameState state;
    RandomGenerator random;

private:
    void ShowMiss(Point lineEnd);
    void ShowResult(const char* message, bool caught);
    void BreakReel();

    Console& console_;
};

// Title mode, the intro, then turns for ever, on the console; it comes back only once the run
// has stopped (the break, or a run-time error), which RunWithStops then shows.
void PlayGame(Console& console);

}  // namespace pelvorin
