// The run as a shared clip (an animated GIF, a video) shows it: each new screen a poll shows, at
// the time the run has come to. The intro's looks are its frames, a beat each
// (picturesPerSecond); at a prompt time stands still but for the player's pause before each key
// line and before the break that ends a script (ScriptPace's: the script's wait, or half a
// second where it has none, none before keys pressed ahead, nor in the intro). The last screen
// stays finalSeconds.
//
// A clip is a cut of that recording, from a point to a point: by default from 5 s before the
// intro ends (the tunnel costs the most to store, and says the least) to the end. And a clip has
// limits of its own, whatever the script: a file of at most clipBytesLimit, and a run of at most
// clipProcessorSecondsLimit of processor time (every thread's: the game's and the encoders'). A
// clip that reaches one ends there, as a whole, shorter file, and says so, and the game plays on
// without it. Processor time rather than the clock's, so that a busy machine does not cut a
// clip that an idle one keeps whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_pace.hpp"
#include "screen/display.hpp"
#include "screen/machine.hpp"

namespace pelvorin {

// The limits of a shared run: for each clip's file, and for the processor time of the whole run
// with clips (every thread's, the game's and the encoders').
inline constexpr std::uint64_t clipBytesLimit = std::uint64_t{48} << 20;  // 48 MiB
inline constexpr double clipProcessorSecondsLimit = 18;

// A point of the recording: seconds from its start, or where the intro ends (the first key), or
// its end.
struct ClipPoint {
    enum class Kind { Seconds, IntroEnd, End } kind = Kind::Seconds;
    double seconds = 0;
};
// "12.5", "intro-end" or "end"; nothing for anything else (a number is at most an hour's
// worth past the longest recording, in decimal).
std::optional<ClipPoint> ParseClipPoint(std::string_view text);

// What a clip writer does, whatever its kind.
class ClipSink {
public:
    virtual ~ClipSink() = default;
    virtual void Describe(const std::string& comment) = 0;
    virtual bool AddFrame(const Frame& frame, double seconds) = 0;
    virtual bool AddBeep(double) { return true; }
    // Written up to `seconds`, where the kind writes a still screen as it goes.
    virtual bool Advance(double) { return true; }
    virtual bool Finish(double seconds, std::string* error) = 0;
    virtual std::uint64_t Bytes() const = 0;
};

// Any writer with those calls as a sink.
template <typename Writer>
class WriterSink : public ClipSink {
public:
    explicit WriterSink(Writer writer) : writer_(std::move(writer)) {}
    void Describe(const std::string& comment) override { writer_.Describe(comment); }
    bool AddFrame(const Frame& frame, double seconds) override { return writer_.AddFrame(frame, seconds); }
    bool AddBeep(double seconds) override {
        if constexpr (requires { writer_.AddBeep(seconds); })
            return writer_.AddBeep(seconds);
        else
            return true;
    }
    bool Advance(double seconds) override {
        if constexpr (requires { writer_.Advance(seconds); })
            return writer_.Advance(seconds);
        else
            return true;
    }
    bool Finish(double seconds, std::string* error) override { return writer_.Finish(seconds, error); }
    std::uint64_t Bytes() const override { return writer_.Bytes(); }

private:
    Writer writer_;
};

class SharedRun {
public:
    static constexpr std::chrono::milliseconds usualPause{500};
    static constexpr double finalSeconds = 3;
    // The intro a clip keeps by default: this much before its end.
    static constexpr double introKeptSeconds = 5;
    // A still screen is written this much at a time, the limits looked at in between.
    static constexpr double stepSeconds = 1;

    // From `from` to `to`; from and to none for the default cut. `say` tells a clip's end at a
    // limit, as it happens.
    void Cut(std::optional<ClipPoint> from, std::optional<ClipPoint> to);
    void Add(std::string name, std::unique_ptr<ClipSink> sink);
    std::function<void(const std::string&)> say;
    // The clock of the limit on time: the process's processor seconds so far; for the tests to set.
    std::function<double()> clock;

    bool Wanted() const { return !clips_.empty(); }
    double Seconds() const {
        return static_cast<double>(introPolls_) / picturesPerSecond +
               std::chrono::duration<double>(paused_).count();
    }
    // A frame at the run's time. From a poll, `frame` is the display itself, read again when the
    // time moves on in the same poll (the game draws nothing in between); otherwise (`lasting`)
    // a frame that may not last, copied at once.
    void Show(const Frame& frame, bool lasting = true);
    void Beep();
    // After a poll at `frame`: `handed` when it handed the game a key line or the closing
    // break, `pause` the player's pause before it.
    void Polled(const Frame& frame, bool handed, std::chrono::milliseconds pause);
    // Every clip finished with the recording's end; false with each reason said where one could
    // not be written.
    bool Finish();

private:
    struct Clip {
        std::string name;
        std::unique_ptr<ClipSink> sink;
        bool open = true;
        bool failed = false;
    };
    struct Held {
        std::vector<std::uint8_t> pixels;
        Palette palette{};
        Frame frame;
        double seconds = 0;

        void Take(const Frame& from, double at);
        Frame View() const;
    };

    std::optional<double> From() const;
    bool AnyOpen() const;
    void Hold(const Frame& frame, double seconds);
    void Deliver(const Frame& frame, double seconds);
    void DeliverBeep(double seconds);
    void Begin();  // the start is known: the clips are told so and given what was held
    void Stop(Clip& clip, double seconds, const std::string& why);
    void AdvanceTo(double seconds);  // the clips written up to there, a step at a time
    template <typename Call>
    void Each(double seconds, Call call);

    std::vector<Clip> clips_;
    ClipPoint from_{ClipPoint::Kind::IntroEnd, -introKeptSeconds};  // IntroEnd with seconds: before it
    ClipPoint to_{ClipPoint::Kind::End, 0};
    bool defaultCut_ = true;
    std::optional<double> introEnd_;
    bool begun_ = false;
    std::deque<Held> held_;  // frames before the start, the last of them to show at the start
    std::vector<double> heldBeeps_;
    std::vector<std::uint8_t> spare_;  // a held frame's pixels no longer needed, for the next
    // The latest frame once the clips have begun, given them once the time moves on: of the
    // frames at one time only the last is seen (a burst of keys at a prompt, say), and no other
    // is copied. `live_` is the display as a poll showed it, `latest_` a copy.
    Held latest_;
    bool latestAny_ = false;
    Frame live_;
    double liveSeconds_ = 0;
    bool liveAny_ = false;
    void GiveLatest();
    double advanced_ = 0;  // the time of the run the clips are written up to
    long long introPolls_ = 0;
    std::chrono::milliseconds paused_{0};
    std::uint64_t shownVersion_ = 0;
    bool shownAny_ = false;
};

// The headless host, with a look at the screen just before the common end puts the start-up
// display back: the stop texts are on it then. A shared run sees every poll and beep.
class ReplayHost : public HeadlessHost {
public:
    std::function<void()> beforeRestore;
    SharedRun* shared = nullptr;
    const replay::ScriptPace* pace = nullptr;

    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    void Beep() override;
    void RestoreStartMode() override;
};

}  // namespace pelvorin
