// What the page tells the game beside the host, and hears from it: the recording it was given to
// show as a demo, why one could not be played, and the lines of the game it records as it is
// played (the same lines pelvorin --record writes).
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

}  // namespace pelvorin
