// The lakeside behind every turn: the landscape, then the angler on it.
#pragma once

#include <span>

namespace pelvorin {

struct Console;

// One stroke of a picture. Rings are concentric outlines, from the largest radius down.
struct Stroke {
    enum class Op { Locate, Colour, PrintLine, Line, Circle, Rings };
    Op op;
    int a = 0, b = 0, c = 0, d = 0;
    const char* text = nullptr;
};

// The version label, the land with its tree, the lake, the clouds and the sun. Expects scene
// mode and a cleared screen; leaves colour 14 current and the text cursor at row 29, column 1.
// With the function-key label line shown, placing the label is "Illegal function call".
void DrawLandscape(Console& console);

// The angler with rod, reel and cap, over the landscape. Leaves colour 11 current, the
// colour of the fishing line the turn draws next.
void DrawAngler(Console& console);

// The angler's strokes, in the order DrawAngler draws them: colours, lines, circles and rings.
std::span<const Stroke> AnglerStrokes();

}  // namespace pelvorin
