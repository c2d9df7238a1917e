// The game's window and its picture: made to fit the desktop, the frame through the palette
// onto the graphics card (or straight into the window without one), full screen on and off.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/placement.hpp"
#include "platform/sdl/window_plan.hpp"
#include "platform/window/pacing.hpp"
#include "screen/display.hpp"

namespace pelvorin {

class SdlWindow {
public:
    explicit SdlWindow(WindowPlan p) : plan(std::move(p)) {}
    ~SdlWindow() { Close(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Makes the window, still hidden; what failed otherwise.
    std::optional<std::string> Open();
    // Notes how the player left the window, and closes it.
    void Close();
    bool IsOpen() const { return window != nullptr; }
    SDL_Window* Handle() const { return window; }
    // Puts the window on the screen.
    void Show();
    bool Shown() const { return shown; }
    // The player can see it: it is shown and not minimised.
    bool Visible() const;

    // A new mode: nothing of the last one is drawn again.
    void NewMode(const Frame& mode);
    void ShowFrame(const Frame& frame);
    void ToggleFullscreen();
    // The game's name in the title, with the note after it where there is one.
    void ShowInTitle(std::string_view note);

    // What the window's events ask of it.
    void Resized(WindowSize size);
    void Repaint() { repaint = true; }
    // Draws the last frame again where an event asked for it.
    void RepaintIfAsked();
    // The player has started to play: the window is not resized under the keys.
    void KeyPressed() { fitting = false; }

    const WindowPlan& Plan() const { return plan; }
    // Once the window has closed.
    const WindowLeft& Left() const { return leftAs; }

private:
    static bool MayHaveGraphicsCard();
    bool DrawsWithProcessor();
    WindowSize SizeForDesktop(bool* framed = nullptr, std::optional<FrameExtents> extents = std::nullopt);
    WindowSize RoomOnDesktop(bool* framed = nullptr, std::optional<FrameExtents> extents = std::nullopt);
    void SeeWindowedSize(WindowSize seen);
    bool Fullscreen() const;
    void EnterOwnFullscreen();
    void LeaveOwnFullscreen();
    void NoteHowLeft();
    void DropTextures();
    bool MakeTexture(SDL_Texture*& made, int& madeWidth, int& madeHeight, int width, int height,
                     SDL_TextureAccess access, SDL_ScaleMode scaling);
    bool Texture(int width, int height);
    bool Prescale(int width, int height);
    void Render();
    void RenderOnCard();
    void RenderIntoWindow();
    void StartFitting();
    void Fit();

    WindowPlan plan;
    WindowLeft leftAs;
    WindowSize openedSize;    // the window's size as the game chose it
    WindowSize windowedSize;  // its size out of full screen, as last seen
    bool startedFullscreen = false;
    // In full screen made by the game itself, where no window manager does it: the window's
    // place and size before, to go back to.
    std::optional<SDL_Rect> ownFullscreen;
    // The window is made to fit the desktop with its frame once it is out of full screen. The
    // window manager tells the frame's size a moment after it has put the window up, and
    // resizes it then: until the frame is known (for a second at most, and never after the
    // player's first key) every new size is fitted again.
    bool fitted = false;
    bool fitting = false;
    Pacer::Time fittingEnds{};

    SDL_Window* window = nullptr;
    // With a graphics card: the frame as a texture, scaled on the card as the picture's layout
    // says. Without one, no renderer: ScalePicture writes the picture straight into the window.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* prescaled = nullptr;
    int textureWidth = 0, textureHeight = 0;
    int prescaledWidth = 0, prescaledHeight = 0;
    bool targetsWork = false;
    bool vsync = false;
    VsyncWatch vsyncWatch;
    bool shown = false;  // the window is on the screen
    int frameWidth = 0, frameHeight = 0;
    std::vector<std::uint32_t> frame;   // the last frame shown, through its palette
    std::vector<std::uint32_t> scaled;  // the picture, for a window whose pixels are not XRGB
    bool hasPicture = false;            // a frame of this mode is in `frame`
    bool repaint = false;
};

}  // namespace pelvorin
