#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sdl/placing.hpp"
#include "platform/sdl/wayland.hpp"
#include "platform/sdl/window_icon.hpp"
#include "platform/window/keys.hpp"
#include "platform/window/pacing.hpp"
#include "platform/window/picture.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {
namespace {

// The key tables go by USB HID usage, which is what SDL's scancodes number.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_PAUSE == 0x48 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LALT == 0xE2 && SDL_SCANCODE_RALT == 0xE6);

// The PC speaker's beep: 800 Hz for a quarter of a second.
constexpr int beepFrequency = 800;
constexpr int beepMilliseconds = 250;
constexpr int sampleRate = 48000;
constexpr Sint16 beepAmplitude = 6000;

constexpr int sceneWidth = 640, sceneHeight = 480;

std::atomic<bool> stopSignalled{false};
// SDL's event queue takes events from other threads from the start of SDL to its end.
std::atomic<bool> eventsOpen{false};

// SIGINT, SIGTERM and SIGHUP (a closed terminal) all mean the player has gone. They are taken
// by a thread of their own, which wakes the window's event wait with a quit: with nothing
// happening the game sleeps until an event comes, and looks at nothing on a clock. Every
// thread started after this one (SDL's own too) leaves the signals to it.
void WatchStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::thread([signals] {
            for (;;) {
                int signal = 0;
                if (sigwait(&signals, &signal) != 0) continue;
                stopSignalled = true;
                if (eventsOpen) {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
            }
        }).detach();
    });
}

Pacer::Time Clock() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

KeyModifiers ModifiersOf(Uint16 mod) {
    KeyModifiers modifiers;
    modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    modifiers.leftAlt = (mod & KMOD_LALT) != 0;
    modifiers.rightAlt = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    modifiers.shift = (mod & KMOD_SHIFT) != 0;
    return modifiers;
}

// Only drivers that put a window in front of the player: left to itself SDL falls back to
// drawing off screen, and the game would run on unseen. Wayland is asked only where it could
// be found, in the session's runtime folder or by a full path, or its library complains on
// standard error. SDL_VIDEODRIVER still decides.
// A Wayland display without a keyboard is passed over, and the reason kept for the one line.
std::optional<std::string> waylandUnfit;

// libdecor draws a Wayland window's title bar through a plugin; without one it does nothing
// but complain on standard error.
bool TitleBarsCanBeDrawn() {
    const char* chosen = SDL_getenv("LIBDECOR_PLUGIN_DIR");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(chosen && *chosen ? chosen : PELVORIN_LIBDECOR_PLUGINS, error))
        if (entry.path().extension() == ".so") return true;
    return false;
}

void ChooseVideoDrivers() {
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    bool wayland = (runtime && *runtime) || (socket && socket[0] == '/');
    if (wayland) waylandUnfit = WaylandUnfit();
    if (waylandUnfit) wayland = false;
    if (wayland && !TitleBarsCanBeDrawn()) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev" || (name == "wayland" && !wayland))
            continue;
        drivers += drivers.empty() ? "" : ",";
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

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

// SDL only says which of its drivers found nothing; the player needs the display it looked for.
// An empty DISPLAY is as good as none.
std::string NoWindow() {
    std::string failure = "cannot open the game's window: ";
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return failure + SDL_GetError();
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11)
        failure += std::string("cannot reach the X display ") + x11;
    else
        failure += "DISPLAY is not set";
    if (waylandUnfit) return failure + "; " + *waylandUnfit;
    if (wayland && *wayland) failure += std::string(", nor the Wayland display ") + wayland;
    return failure + " (" + SDL_GetError() + ")";
}

}  // namespace

struct SdlHost::Window {
    explicit Window(WindowPlan p) : plan(std::move(p)) {}

    WindowPlan plan;
    WindowLeft leftAs;
    WindowSize openedSize;    // the window's size as the game chose it
    WindowSize windowedSize;  // its size out of full screen, as last seen
    bool startedFullscreen = false;
    // The window is made to fit the desktop with its frame once it is out of full screen. The
    // window manager tells the frame's size a moment after it has put the window up, and
    // resizes it then: until the frame is known (for a second at most, and never after the
    // player's first key) every new size is fitted again.
    bool fitted = false;
    bool fitting = false;
    Pacer::Time fittingEnds{};

    SDL_Window* window = nullptr;
    // With a graphics card: the frame as a texture, blown up by whole multiples on the card.
    // Without one, no renderer: ScalePicture writes the picture straight into the window.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* prescaled = nullptr;
    int textureWidth = 0, textureHeight = 0;
    int prescaledWidth = 0, prescaledHeight = 0;
    bool targetsWork = false;
    bool vsync = false;
    bool shown = false;  // the window is on the screen
    int frameWidth = 0, frameHeight = 0;
    std::vector<std::uint32_t> frame;   // the last frame shown, through its palette
    std::vector<std::uint32_t> scaled;  // the picture, for a window whose pixels are not XRGB
    std::optional<std::uint64_t> shownVersion;
    bool repaint = false;

    KeyTranslator keys;
    std::optional<int> wakeWithin;  // milliseconds the next poll may sleep at most
    Pacer pacer;
    VsyncWatch vsyncWatch;
    bool left = false;
    bool leaveSent = false;

    bool mayBeep = false;  // there is a sound driver, and its device has not failed to open
    SDL_AudioDeviceID speaker = 0;
    std::vector<Sint16> beepSamples;
    Pacer::Time beepEnds{};
    bool sounding = false;

    ~Window() {
        Close();
        if (speaker) SDL_CloseAudioDevice(speaker);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL wakes its own event wait with a message to the window over a second X
        // connection. One still on its way when the window closed comes back as an error,
        // which SDL_Quit would read, and Xlib's answer to it is to end the process with
        // status 1. The X server tidies up after a client that leaves anyway.
        eventsOpen = false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string_view(driver) != "x11") SDL_Quit();
    }

    void DropTextures() {
        if (prescaled) SDL_DestroyTexture(prescaled);
        if (texture) SDL_DestroyTexture(texture);
        prescaled = texture = nullptr;
        textureWidth = textureHeight = prescaledWidth = prescaledHeight = 0;
    }

    bool Fullscreen() const {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }

    // What the player made of the window, taken as it closes.
    void NoteHowLeft() {
        leftAs = {};
        leftAs.fullscreen = Fullscreen();
        leftAs.fullscreenSwitched = leftAs.fullscreen != startedFullscreen;
        if (!leftAs.fullscreen) SDL_GetWindowSize(window, &windowedSize.width, &windowedSize.height);
        if (windowedSize != openedSize) leftAs.resized = windowedSize;
    }

    void Close() {
        if (window) NoteHowLeft();
        DropTextures();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        shown = false;
    }

    std::optional<std::string> Open() {
        // Hidden until the game enters its first mode.
        openedSize = windowedSize = SizeForDesktop();
        startedFullscreen = plan.fullscreen;
        const bool placed = plan.x && plan.y;
        window = SDL_CreateWindow(
            "Pelvorin", placed ? *plan.x : SDL_WINDOWPOS_UNDEFINED,
            placed ? *plan.y : SDL_WINDOWPOS_UNDEFINED, openedSize.width, openedSize.height,
            SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (plan.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (!window) return Failure("cannot create the game's window");
        SDL_SetWindowMinimumSize(window, smallestWindow.width, smallestWindow.height);
        SetWindowIcons(window);
        if (!placed) LeavePlacingToWindowManager(window);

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
    static bool MayHaveGraphicsCard() {
        const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver != "x11" && driver != "wayland" && driver != "KMSDRM") return true;
        std::error_code error;
        return std::filesystem::exists("/dev/dri", error);
    }

    bool DrawsWithProcessor() {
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
    // in the usable part of the desktop less the window's frame. The frame counts once the
    // window exists and the window manager has said how big it is.
    WindowSize SizeForDesktop(bool* framed = nullptr, std::optional<FrameExtents> frame = std::nullopt) {
        if (plan.scale) return {sceneWidth * *plan.scale, sceneHeight * *plan.scale};
        const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {0, 0, sceneWidth, sceneHeight};
        int top = 0, left = 0, bottom = 0, right = 0;
        if (frame) {
            top = frame->top, left = frame->left, bottom = frame->bottom, right = frame->right;
        } else if (!window || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
            top = left = bottom = right = 0;
        }
        if (framed) *framed = top || left || bottom || right;
        const int width = usable.w - left - right, height = usable.h - top - bottom;
        return plan.size ? FittedSize(*plan.size, width, height) : OpeningSize(width, height);
    }

    // Window managers tell the frame's size only once the window is up.
    void Show() {
        // The frame asked for first, where the window manager tells it: the window is then
        // shown at its size, and placed as what it is.
        if (!startedFullscreen && !plan.scale)
            if (const auto frame = FrameBeforeShowing(window)) {
                const WindowSize size = SizeForDesktop(nullptr, frame);
                SDL_SetWindowSize(window, size.width, size.height);
                openedSize = windowedSize = size;
            }
        SDL_ShowWindow(window);
        shown = true;
        if (!startedFullscreen) StartFitting();
    }

    void NewMode(const Frame& mode) {
        frameWidth = mode.width;
        frameHeight = mode.height;
        frame.assign(static_cast<std::size_t>(frameWidth) * frameHeight, 0);
        shownVersion.reset();
    }

    void ShowFrame(const Frame& shown) {
        shownVersion = shown.version;
        if (shown.width != frameWidth || shown.height != frameHeight || !shown.pixels) return;
        ConvertFrame(shown, XrgbOf(*shown.palette), frame.data(), frameWidth);
        Render();
    }

    // Makes `made` `width` x `height` (kept when it already is); false when the card cannot.
    bool MakeTexture(SDL_Texture*& made, int& madeWidth, int& madeHeight, int width, int height,
                     SDL_TextureAccess access, SDL_ScaleMode scaling) {
        if (made && width == madeWidth && height == madeHeight) return true;
        if (made) SDL_DestroyTexture(made);
        made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, access, width, height);
        madeWidth = made ? width : 0;
        madeHeight = made ? height : 0;
        if (made) SDL_SetTextureScaleMode(made, scaling);
        return made != nullptr;
    }
    // The frame itself, streamed in and blown up by whole multiples.
    bool Texture(int width, int height) {
        return MakeTexture(texture, textureWidth, textureHeight, width, height, SDL_TEXTUREACCESS_STREAMING,
                           SDL_ScaleModeNearest);
    }
    // The whole-multiple picture, stretched the rest of the way.
    bool Prescale(int width, int height) {
        return MakeTexture(prescaled, prescaledWidth, prescaledHeight, width, height,
                           SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    }

    // Nearest-neighbour up to the largest whole multiple that fits, so every game pixel is a
    // block of equal size; only what is left, less than one more multiple, is stretched
    // linearly. An edge between two game pixels is then softened over one prescaled pixel (one
    // or two screen pixels take a mix, all others show one game pixel), and at a whole multiple
    // nothing is mixed at all. Linear all the way would blur every pixel of title mode's 1.2;
    // nearest all the way would give rows of uneven height.
    bool Visible() const {
        return window && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    }

    void Render() {
        repaint = false;
        if (!shownVersion || frame.empty() || !Visible()) return;
        if (renderer)
            RenderOnCard();
        else
            RenderIntoWindow();
    }

    void RenderOnCard() {
        int outputWidth = 0, outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return;
        const PictureLayout layout = LayoutPicture(outputWidth, outputHeight, frameWidth, frameHeight);
        const PictureRect& area = layout.picture;
        if (area.width <= 0 || area.height <= 0 || !Texture(frameWidth, frameHeight)) return;
        SDL_UpdateTexture(texture, nullptr, frame.data(),
                          frameWidth * static_cast<int>(sizeof(std::uint32_t)));
        SDL_Texture* source = texture;
        if (layout.smooth && targetsWork && Prescale(layout.prescaleWidth, layout.prescaleHeight)) {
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
        const Pacer::Time before = Clock();
        SDL_RenderPresent(renderer);
        if (vsync && vsyncWatch.Presented(Clock() - before)) {
            SDL_RenderSetVSync(renderer, 0);
            vsync = false;
        }
    }

    void RenderIntoWindow() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return;
        const PictureLayout layout = LayoutPicture(surface->w, surface->h, frameWidth, frameHeight);
        const PictureRect& area = layout.picture;
        if (area.width <= 0 || area.height <= 0) return;
        const SDL_Rect bands[] = {
            {0, 0, surface->w, area.y},
            {0, area.y + area.height, surface->w, surface->h - area.y - area.height},
            {0, area.y, area.x, area.height},
            {area.x + area.width, area.y, surface->w - area.x - area.width, area.height}};
        for (const SDL_Rect& band : bands)
            if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, SDL_MapRGB(surface->format, 0, 0, 0));
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* corner = static_cast<std::uint8_t*>(surface->pixels) + area.y * surface->pitch +
                       area.x * surface->format->BytesPerPixel;
        if (surface->format->format == SDL_PIXELFORMAT_XRGB8888) {
            ScalePicture(frame.data(), frameWidth, frameHeight, layout,
                         reinterpret_cast<std::uint32_t*>(corner),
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

    void ToggleFullscreen() {
        const bool leaving = Fullscreen();
        SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // A game that started in full screen has not yet had its window's frame counted.
        if (leaving && !fitted) StartFitting();
        repaint = true;
    }

    // Smaller if the window with its frame does not fit the desktop.
    void StartFitting() {
        fitted = fitting = true;
        fittingEnds = Clock() + std::chrono::seconds(1);
        Fit();
    }

    void Fit() {
        if (plan.scale || Clock() > fittingEnds) {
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

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                left = true;
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        left = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window && !Fullscreen()) {
                            windowedSize = {event.window.data1, event.window.data2};
                            if (fitting) Fit();
                        }
                        repaint = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                repaint = true;
                break;
            case SDL_KEYDOWN: {
                fitting = false;
                // The letter the layout puts on the key, for Ctrl and Alt with a letter.
                const SDL_Keycode symbol = event.key.keysym.sym;
                const char letter = symbol >= SDLK_a && symbol <= SDLK_z ? static_cast<char>(symbol) : 0;
                keys.KeyDown(event.key.keysym.scancode, ModifiersOf(event.key.keysym.mod),
                             event.key.repeat != 0, letter);
                break;
            }
            case SDL_KEYUP:
                keys.KeyUp(event.key.keysym.scancode);
                break;
            case SDL_TEXTINPUT:
                keys.Text(event.text.text);
                break;
            default:
                break;
        }
    }

    // Takes every event that is waiting, then hands the keys over.
    void Drain(KeyboardState& keyboard) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
        keys.Flush();
        if (stopSignalled) left = true;
        for (; keys.fullscreenToggles > 0; --keys.fullscreenToggles)
            if (window) ToggleFullscreen();
        if (repaint) Render();
        Deliver(keyboard);
    }

    void Deliver(KeyboardState& keyboard) {
        if (left) {
            if (!leaveSent) keyboard.Leave();
            leaveSent = true;
            keys.presses.clear();
            return;
        }
        HandOver(keys.presses, keyboard);
    }

    // Sleeps until an event comes, for at most `milliseconds` (-1: however long it takes).
    void Wait(int milliseconds, KeyboardState& keyboard) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, milliseconds)) Handle(event);
        Drain(keyboard);
    }

    void WaitUntil(Pacer::Time due, KeyboardState& keyboard) {
        for (Pacer::Time now = Clock(); now < due && !left; now = Clock()) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(due - now);
            Wait(static_cast<int>(rest.count()), keyboard);
        }
    }

    void OpenSpeaker() {
        // Without a sound card, ALSA (under sndio too) fills standard error with complaints before it gives
        // up; the player's own SDL_AUDIODRIVER still wins over this list.
        const bool soundCard = std::filesystem::exists("/dev/snd");
        // PipeWire's library, installed without its server running, complains on standard error.
        const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
        const char* remote = SDL_getenv("PIPEWIRE_REMOTE");
        const bool pipewire =
            (remote && *remote) ||
            (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0"));
        std::string drivers;
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
            const std::string_view name = SDL_GetAudioDriver(i);
            if (name == "disk" || name == "dummy" || ((name == "alsa" || name == "sndio") && !soundCard) ||
                (name == "pipewire" && !pipewire))
                continue;
            drivers += drivers.empty() ? "" : ",";
            drivers += name;
        }
        if (drivers.empty()) return;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pelvorin");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        mayBeep = true;
        const int count = sampleRate * beepMilliseconds / 1000;
        beepSamples.resize(count);
        for (int i = 0; i < count; ++i)
            beepSamples[i] = (i * 2 * beepFrequency / sampleRate) % 2 ? -beepAmplitude : beepAmplitude;
    }

    // An open audio device keeps a thread of SDL's waking every few milliseconds, even paused:
    // the device is open only while a beep sounds. One that will not open is not asked again.
    bool OpenDevice() {
        if (speaker || !mayBeep) return speaker != 0;
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        speaker = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        mayBeep = speaker != 0;
        return mayBeep;
    }

    void QuietenSpeaker() {
        if (sounding && Clock() >= beepEnds && SDL_GetQueuedAudioSize(speaker) == 0) {
            SDL_CloseAudioDevice(speaker);
            speaker = 0;
            sounding = false;
        }
    }
};

SdlHost::SdlHost(WindowPlan plan) : window_(std::make_unique<Window>(std::move(plan))) {}

SdlHost::~SdlHost() = default;

std::optional<std::string> SdlHost::Start() {
    WatchStopSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game waits at its prompts for as long as the player likes; the desktop may sleep.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window among others: the desktop's compositor stays on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    ChooseVideoDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoWindow();
    auto failure = window_->Open();
    // A Wayland display that cannot be drawn on, beside an X display that can.
    const char* x11 = SDL_getenv("DISPLAY");
    if (failure && std::string_view(SDL_GetCurrentVideoDriver()) == "wayland" && x11 && *x11 &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        window_->Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return *failure + "; " + NoWindow();
        failure = window_->Open();
    }
    if (failure) return failure;
    eventsOpen = true;
    SDL_StartTextInput();
    if (window_->plan.sound) window_->OpenSpeaker();
    return std::nullopt;
}

void SdlHost::Poll(const Frame& frame, KeyboardState& keyboard) {
    Window& w = *window_;
    w.Drain(keyboard);
    bool showed = false;
    if (w.shown && !w.left && w.shownVersion != frame.version) {
        const Pacer::Time due = w.pacer.Due(Clock());
        w.WaitUntil(due, keyboard);
        if (!w.left) {
            // Nothing to convert for a minimised window, but the beat goes on: the intro runs
            // at its pace, and the frame is shown once the window is back.
            if (w.Visible()) w.ShowFrame(frame);
            w.pacer.Shown(due, Clock());
        }
        showed = true;
    }
    if (!showed && !w.left && w.keys.presses.empty() && (keyboard.Empty() || keyboard.paused)) {
        // Nothing to do but stop the beep once it has sounded.
        const auto beepLeft = std::chrono::ceil<std::chrono::milliseconds>(w.beepEnds - Clock()).count();
        int wait = w.sounding ? std::max<int>(1, static_cast<int>(beepLeft)) : -1;
        if (w.wakeWithin) wait = wait < 0 ? *w.wakeWithin : std::min(wait, *w.wakeWithin);
        w.Wait(wait, keyboard);
    }
    w.wakeWithin.reset();
    w.QuietenSpeaker();
}

void SdlHost::WakeWithin(std::chrono::milliseconds limit) {
    window_->wakeWithin = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, limit.count()));
}

void SdlHost::ModeChanged(const Frame& frame) {
    Window& w = *window_;
    if (!w.window) return;
    w.NewMode(frame);
    if (!w.shown) w.Show();
}

void SdlHost::RestoreStartMode() {
    SDL_StopTextInput();
    window_->Close();
}

TimeOfDay SdlHost::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto second = floor<seconds>(now);
    const std::time_t time = system_clock::to_time_t(second);
    std::tm local{};
    localtime_r(&time, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>((now - second) / milliseconds(10))};
}

void SdlHost::Beep() {
    Window& w = *window_;
    // A beep already sounding is not lengthened: a held key must not queue up seconds of tone.
    if (w.sounding || !w.OpenDevice()) return;
    SDL_QueueAudio(w.speaker, w.beepSamples.data(),
                   static_cast<Uint32>(w.beepSamples.size() * sizeof(Sint16)));
    SDL_PauseAudioDevice(w.speaker, 0);
    w.beepEnds = Clock() + std::chrono::milliseconds(beepMilliseconds + 50);
    w.sounding = true;
}

bool SdlHost::IsConsole() const {
    return !window_->left;
}

WindowLeft SdlHost::Left() const {
    return window_->leftAs;
}

}  // namespace pelvorin
