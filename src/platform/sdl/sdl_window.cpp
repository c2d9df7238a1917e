#include "platform/sdl/sdl_window.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/sdl/window_icon.hpp"
#include "platform/sdl/x11_title.hpp"
#include "platform/window/picture.hpp"

namespace pelvorin {
namespace {

constexpr int sceneWidth = 640, sceneHeight = 480;
constexpr char windowName[] = "Pelvorin";

std::string Failure(const char* what) {
    const std::string_view reason = SDL_GetError();
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A Wayland window is drawn only through a graphics library (OpenGL ES by EGL), and SDL
    // says nothing when none would start.
    if (reason.empty() && driver == "wayland")
        return std::string(what) +
               ": a Wayland window is drawn only through OpenGL, and none would start here (no graphics "
               "driver); with DISPLAY set the game plays through X";
    return std::string(what) + ": " + std::string(reason.empty() ? "no reason given" : reason);
}

}  // namespace

void SdlWindow::DropTextures() {
    if (prescaled) SDL_DestroyTexture(prescaled);
    if (texture) SDL_DestroyTexture(texture);
    prescaled = texture = nullptr;
    textureWidth = textureHeight = prescaledWidth = prescaledHeight = 0;
}

bool SdlWindow::Fullscreen() const {
    return ownFullscreen ||
           (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Where no window manager does full screen, the window itself covers the screen it is on, at
// its corner, as the window manager would make it; its place and size are kept to go back to.
void SdlWindow::EnterOwnFullscreen() {
    SDL_Rect before{};
    SDL_GetWindowPosition(window, &before.x, &before.y);
    SDL_GetWindowSize(window, &before.w, &before.h);
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) != 0) return;
    ownFullscreen = before;
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    SDL_RaiseWindow(window);
}

void SdlWindow::LeaveOwnFullscreen() {
    const SDL_Rect before = *ownFullscreen;
    ownFullscreen.reset();
    SDL_SetWindowSize(window, before.w, before.h);
    SDL_SetWindowPosition(window, before.x, before.y);
    windowedSize = {before.w, before.h};
}

// What the player made of the window, taken as it closes.
void SdlWindow::NoteHowLeft() {
    leftAs = {};
    leftAs.fullscreen = Fullscreen();
    leftAs.fullscreenSwitched = leftAs.fullscreen != startedFullscreen;
    if (!leftAs.fullscreen) {
        WindowSize now;
        SDL_GetWindowSize(window, &now.width, &now.height);
        SeeWindowedSize(now);
    }
    if (windowedSize != openedSize) leftAs.resized = windowedSize;
}

// The window's size out of full screen, as seen. One that opened larger than the desktop
// holds (--scale can ask for that) is the window manager's to make smaller: the size it
// is given is the one it opened at, and only the player's own change of size counts.
void SdlWindow::SeeWindowedSize(WindowSize seen) {
    const WindowSize room = RoomOnDesktop();
    if (openedSize.width > room.width || openedSize.height > room.height) openedSize = seen;
    windowedSize = seen;
}

void SdlWindow::Close() {
    if (window) NoteHowLeft();
    DropTextures();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    shown = false;
}

std::optional<std::string> SdlWindow::Open() {
    // Hidden until the game enters its first mode.
    openedSize = windowedSize = SizeForDesktop();
    startedFullscreen = plan.fullscreen;
    // A place written in by hand, where the window lands on a screen there.
    const bool placed =
        plan.x && plan.y && LandsOnDisplays(*plan.x, *plan.y, openedSize.width, openedSize.height);
    window = SDL_CreateWindow(windowName, placed ? *plan.x : SDL_WINDOWPOS_UNDEFINED,
                              placed ? *plan.y : SDL_WINDOWPOS_UNDEFINED, openedSize.width, openedSize.height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) return Failure("cannot create the game's window");
    SDL_SetWindowMinimumSize(window, smallestWindow.width, smallestWindow.height);
    SetWindowIcons(window);
    if (!placed) LeavePlacingToWindowManager(window);
    // Still hidden: full screen from the moment it is shown.
    if (plan.fullscreen) {
        if (WindowManagerDoesFullscreen(window))
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        else
            EnterOwnFullscreen();
    }

    if (MayHaveGraphicsCard())
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A graphics library that draws with the processor costs many times what our own
    // scaling does, and keeps a thread per core busy.
    if (renderer && DrawsWithProcessor()) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window)) return Failure("cannot draw into the game's window");
        return std::nullopt;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    targetsWork = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return std::nullopt;
}

// Where the kernel offers no graphics device, any graphics library draws with the
// processor; trying one first would only cost a tenth of a second at the start.
bool SdlWindow::MayHaveGraphicsCard() {
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland" && driver != "KMSDRM") return true;
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error);
}

bool SdlWindow::DrawsWithProcessor() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
    const std::string_view name = info.name ? info.name : "";
    if (name.substr(0, 6) != "opengl") return false;
    constexpr unsigned glRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(glRenderer) : nullptr;
    if (!text) return false;
    const std::string_view gl(reinterpret_cast<const char*>(text));
    for (const std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (gl.find(soft) != std::string_view::npos) return true;
    return false;
}

// The size asked for on the command line, else the remembered one or the desktop's best,
// in the room on the desktop.
WindowSize SdlWindow::SizeForDesktop(bool* framed, std::optional<FrameExtents> extents) {
    if (plan.scale) return {sceneWidth * *plan.scale, sceneHeight * *plan.scale};
    const WindowSize room = RoomOnDesktop(framed, extents);
    return plan.size ? FittedSize(*plan.size, room.width, room.height) : OpeningSize(room.width, room.height);
}

// The usable part of the desktop less the window's frame. The frame counts once the window
// exists and the window manager has said how big it is.
WindowSize SdlWindow::RoomOnDesktop(bool* framed, std::optional<FrameExtents> extents) {
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {0, 0, sceneWidth, sceneHeight};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (extents) {
        top = extents->top, left = extents->left, bottom = extents->bottom, right = extents->right;
    } else if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    if (framed) *framed = top || left || bottom || right;
    return {usable.w - left - right, usable.h - top - bottom};
}

// Window managers tell the frame's size only once the window is up.
void SdlWindow::Show() {
    // The frame asked for first, where the window manager tells it: the window is then
    // shown at its size, and placed as what it is.
    if (!startedFullscreen && !plan.scale)
        if (const auto extents = FrameBeforeShowing(window)) {
            const WindowSize size = SizeForDesktop(nullptr, extents);
            SDL_SetWindowSize(window, size.width, size.height);
            openedSize = windowedSize = size;
        }
    SDL_ShowWindow(window);
    shown = true;
    if (!startedFullscreen) StartFitting();
}

void SdlWindow::NewMode(const Frame& mode) {
    frameWidth = mode.width;
    frameHeight = mode.height;
    frame.assign(static_cast<std::size_t>(frameWidth) * frameHeight, 0);
    hasPicture = false;
}

void SdlWindow::ShowFrame(const Frame& given) {
    hasPicture = true;
    if (given.width != frameWidth || given.height != frameHeight || !given.pixels) return;
    ConvertFrame(given, XrgbOf(*given.palette), frame.data(), frameWidth);
    Render();
}

// Makes `made` `width` x `height` (kept when it already is); false when the card cannot.
bool SdlWindow::MakeTexture(SDL_Texture*& made, int& madeWidth, int& madeHeight, int width, int height,
                            SDL_TextureAccess access, SDL_ScaleMode scaling) {
    if (made && width == madeWidth && height == madeHeight) return true;
    if (made) SDL_DestroyTexture(made);
    made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, access, width, height);
    madeWidth = made ? width : 0;
    madeHeight = made ? height : 0;
    if (made) SDL_SetTextureScaleMode(made, scaling);
    return made != nullptr;
}

// The frame itself, streamed in and blown up by nearest-neighbour (or, for the smooth filter,
// stretched linearly) as the layout says.
bool SdlWindow::Texture(int width, int height) {
    return MakeTexture(texture, textureWidth, textureHeight, width, height, SDL_TEXTUREACCESS_STREAMING,
                       SDL_ScaleModeNearest);
}

// The sharp filter's whole-multiple picture, at or above the picture's size, shrunk linearly
// the rest of the way (picture.hpp says why). Linear all the way would blur every pixel of
// title mode's 1.2; nearest all the way would give rows of uneven height.
bool SdlWindow::Prescale(int width, int height) {
    return MakeTexture(prescaled, prescaledWidth, prescaledHeight, width, height, SDL_TEXTUREACCESS_TARGET,
                       SDL_ScaleModeLinear);
}

bool SdlWindow::Visible() const {
    return window && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
}

void SdlWindow::RepaintIfAsked() {
    if (repaint) Render();
}

void SdlWindow::Render() {
    repaint = false;
    if (!hasPicture || frame.empty() || !Visible()) return;
    if (renderer)
        RenderOnCard();
    else
        RenderIntoWindow();
}

void SdlWindow::RenderOnCard() {
    int outputWidth = 0, outputHeight = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return;
    const PictureLayout layout =
        LayoutPicture(outputWidth, outputHeight, frameWidth, frameHeight, plan.style);
    const PictureRect& area = layout.picture;
    if (area.width <= 0 || area.height <= 0 || !Texture(frameWidth, frameHeight)) return;
    SDL_UpdateTexture(texture, nullptr, frame.data(), frameWidth * static_cast<int>(sizeof(std::uint32_t)));
    SDL_Texture* source = texture;
    // Nothing blown up first: the frame stretched linearly straight to the picture.
    const bool linearOnly =
        layout.smooth && layout.prescaleWidth == frameWidth && layout.prescaleHeight == frameHeight;
    SDL_SetTextureScaleMode(texture, linearOnly ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (layout.smooth && !linearOnly && targetsWork &&
        Prescale(layout.prescaleWidth, layout.prescaleHeight)) {
        SDL_SetRenderTarget(renderer, prescaled);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        source = prescaled;
    }
    if (area.width < outputWidth || area.height < outputHeight) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    const SDL_Rect picture{area.x, area.y, area.width, area.height};
    SDL_RenderCopy(renderer, source, nullptr, &picture);
    const Pacer::Time before = SteadyClock();
    SDL_RenderPresent(renderer);
    if (vsync && vsyncWatch.Presented(SteadyClock() - before)) {
        SDL_RenderSetVSync(renderer, 0);
        vsync = false;
    }
}

void SdlWindow::RenderIntoWindow() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    const PictureLayout layout = LayoutPicture(surface->w, surface->h, frameWidth, frameHeight, plan.style);
    const PictureRect& area = layout.picture;
    if (area.width <= 0 || area.height <= 0) return;
    const SDL_Rect bands[] = {{0, 0, surface->w, area.y},
                              {0, area.y + area.height, surface->w, surface->h - area.y - area.height},
                              {0, area.y, area.x, area.height},
                              {area.x + area.width, area.y, surface->w - area.x - area.width, area.height}};
    for (const SDL_Rect& band : bands)
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* corner = static_cast<std::uint8_t*>(surface->pixels) + area.y * surface->pitch +
                   area.x * surface->format->BytesPerPixel;
    if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
        ScalePicture(frame.data(), frameWidth, frameHeight, layout, reinterpret_cast<std::uint32_t*>(corner),
                     surface->pitch / static_cast<int>(sizeof(std::uint32_t)));
    } else {
        scaled.resize(static_cast<std::size_t>(area.width) * area.height);
        ScalePicture(frame.data(), frameWidth, frameHeight, layout, scaled.data(), area.width);
        SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_XRGB8888, scaled.data(),
                          area.width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
                          corner, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

void SdlWindow::ToggleFullscreen() {
    if (!window) return;
    const bool leaving = Fullscreen();
    if (ownFullscreen)
        LeaveOwnFullscreen();
    else if (!leaving && !WindowManagerDoesFullscreen(window))
        EnterOwnFullscreen();
    else
        SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // A game that started in full screen has not yet had its window's frame counted.
    if (leaving && !fitted) StartFitting();
    Render();
}

void SdlWindow::ShowInTitle(std::string_view note) {
    if (!window) return;
    const std::string title =
        note.empty() ? windowName : std::string(windowName) + " \u2014 " + std::string(note);
    SDL_SetWindowTitle(window, title.c_str());
    GiveXTheTitle(window, title);
}

// Smaller if the window with its frame does not fit the desktop.
void SdlWindow::StartFitting() {
    fitted = fitting = true;
    fittingEnds = SteadyClock() + std::chrono::seconds(1);
    Fit();
}

void SdlWindow::Fit() {
    if (plan.scale || SteadyClock() > fittingEnds) {
        fitting = false;
        return;
    }
    bool framed = false;
    const WindowSize size = SizeForDesktop(&framed);
    if (framed) fitting = false;
    WindowSize now;
    SDL_GetWindowSize(window, &now.width, &now.height);
    if (size.width < now.width || size.height < now.height) {
        SDL_SetWindowSize(window, size.width, size.height);
        openedSize = windowedSize = size;
    }
}

void SdlWindow::Resized(WindowSize size) {
    if (window && !Fullscreen()) {
        SeeWindowedSize(size);
        if (fitting) Fit();
    }
    repaint = true;
}

}  // namespace pelvorin
