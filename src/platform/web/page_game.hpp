// What the page tells the game beside the host, and hears from it: the recording it was given to
// show as a demo, or the game it kept from an earlier visit; why one could not be played; and
// the lines of the game it records as it is played (the same lines pelvorin --record writes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvorin {

// The demo the page was given, as it was given; nothing for a game to play.
std::optional<std::string> DemoFromPage();
// The page says, in one line, why the demo it was given cannot be played.
void TellPageRefused(const std::string& why);
// One line of the recording, for Save recording and Copy link.
void TellPageRecorded(std::string_view line);

// The game the page kept (its recording, as it was kept); nothing for a new game.
std::optional<std::string> KeptGameFromPage();
// The kept game cannot go on: the page drops it and says why, in one line.
void TellPageDropped(const std::string& why);
// The kept game goes on: its recording so far, the lines the page keeps from now on.
void TellPageContinued(std::string_view recording);
// The recording has reached a limit of replay scripts, in a sentence.
void TellPageLimit(const std::string& what);

}  // namespace pelvorin
