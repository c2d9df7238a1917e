// Which of SDL's video and sound drivers the game lets SDL try, and what to tell the player
// when no display would open.
#pragma once

#include <string>

namespace pelvorin {

// Only drivers that put a window in front of the player: left to itself SDL falls back to
// drawing off screen, and the game would run on unseen. Wayland is asked only where it could
// be found, in the session's runtime folder or by a full path, or its library complains on
// standard error. SDL_VIDEODRIVER still decides.
void ChooseVideoDrivers();

// Only sound drivers that can be heard without complaints on standard error; false when none
// is left (the beep is then silent). SDL_AUDIODRIVER still decides.
bool ChooseAudioDrivers();

// SDL only says which of its drivers found nothing; the player needs the display it looked for.
// An empty DISPLAY is as good as none.
std::string NoWindow();

}  // namespace pelvorin
