// The lakeside behind every turn: the landscape, then the angler on it.
#pragma once

namespace pelvorin {

struct Console;

// The version label, the land with its tree, the lake, the clouds and the sun. Expects scene
// mode and a cleared screen; leaves colour 14 current and the text cursor at row 29, column 1.
// With the function-key label line shown, placing the label is "Illegal function call".
void DrawLandscape(Console& console);

// The angler with rod, reel and cap, over the landscape. Leaves colour 11 current, the
// colour of the fishing line the turn draws next.
void DrawAngler(Console& console);

}  // namespace pelvorin
