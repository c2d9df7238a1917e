// The shared run of arbitrary scripts: the text after the first byte is read as a replay script
// and, when the reader takes it, played as pelvorin-replay plays it with --gif and --video, the
// GIF and a WebM kept in memory; the first byte picks the cut (the default, --whole, --from
// intro-end, or seconds from and to) and the video's scale. The idle lines are cut short, as in
// the script_game target, and the clock of the limit on time counts the writers' calls, so that a
// long script reaches it in some tens of them rather than seconds. Every run must end
// with clips that are whole files of their kind, no larger than the limit on bytes allows (a
// picture past it, and the file's end), each limit reached said in one line of printable text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/replay/shared_run.hpp"
#include "game/game.hpp"
#include "platform/headless/script_feed.hpp"
#include "platform/headless/script_pace.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"
#include "snapshot/gif_writer.hpp"
#include "snapshot/video_writer.hpp"

namespace {

using namespace pelvorin;
using replay::Command;

constexpr std::size_t maxCommands = 400;
constexpr int maxIdleLine = 40;
constexpr int maxIdleTotal = 2000;
// What a file may hold past the limit on bytes: the picture that reached it, and the file's end.
constexpr std::uint64_t slackBytes = std::uint64_t{8} << 20;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "shared run: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

replay::Script Limited(const replay::Script& read) {
    replay::Script played;
    int idle = 0;
    for (const Command& command : read.commands) {
        if (played.commands.size() == maxCommands) break;
        Command taken = command;
        if (taken.kind == Command::Kind::Idle) {
            taken.idlePolls = std::min({taken.idlePolls, maxIdleLine, maxIdleTotal - idle});
            idle += taken.idlePolls;
        }
        played.commands.push_back(std::move(taken));
    }
    return played;
}

void CheckSaid(const std::string& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20) Fail("a control byte in a line said", line);
    if (!line.starts_with("--gif: ") && !line.starts_with("--video: "))
        Fail("a line that names no clip", line);
}

void Play(std::uint8_t choice, const replay::Script& script) {
    SharedRun shared;
    switch (choice & 3) {
        case 0:
            break;  // the default cut
        case 1:
            shared.Cut(ClipPoint{ClipPoint::Kind::Seconds, 0}, std::nullopt);
            break;
        case 2:
            shared.Cut(ClipPoint{ClipPoint::Kind::IntroEnd, 0}, ClipPoint{ClipPoint::Kind::End, 0});
            break;
        case 3:
            shared.Cut(
                ClipPoint{ClipPoint::Kind::Seconds, (choice >> 2 & 7) * 0.5},
                ClipPoint{ClipPoint::Kind::Seconds, (choice >> 2 & 7) * 0.5 + (choice >> 5) * 1.5 + 0.1});
            break;
    }
    double calls = 0;
    shared.clock = [&calls] { return calls += 0.5; };
    std::vector<std::string> said;
    shared.say = [&said](const std::string& line) { said.push_back(line); };

    std::vector<std::uint8_t> gifBytes, videoBytes;
    std::string error;
    std::optional<GifWriter> gif = GifWriter::Open(gifBytes, &error);
    if (!gif) Fail("cannot make the GIF", error);
    VideoWriter::Settings settings;
    settings.scale = 1;
    std::optional<VideoWriter> video = VideoWriter::Open(videoBytes, settings, &error);
    if (!video) Fail("cannot make the video", error);
    shared.Add("--gif", std::make_unique<WriterSink<GifWriter>>(std::move(*gif)));
    shared.Add("--video", std::make_unique<WriterSink<VideoWriter>>(std::move(*video)));

    ReplayHost host;
    Console console(host);
    replay::ScriptFeed feed(script, host, [](const Command&, const Frame&) { return true; });
    const replay::ScriptPace pace(feed, host, SharedRun::usualPause);
    host.shared = &shared;
    host.pace = &pace;
    host.beforeRestore = [&] {
        if (!console.display.IsGraphics()) return;
        Frame last = console.display.View();
        ++last.version;
        shared.Show(last, false);
    };
    RunWithStops(console, PlayGame);
    const bool written = shared.Finish();

    for (const std::string& line : said) CheckSaid(line);
    if (!written && said.empty()) Fail("a clip not written, and nothing said");
    const auto endedEarly = [&said](std::string_view name) {
        return std::any_of(said.begin(), said.end(),
                           [&](const std::string& line) { return line.starts_with(name); });
    };
    for (const auto* bytes : {&gifBytes, &videoBytes})
        if (bytes->size() > clipBytesLimit + slackBytes) Fail("a clip past its limit on bytes");
    const std::string_view gifText(reinterpret_cast<const char*>(gifBytes.data()), gifBytes.size());
    if (!endedEarly("--gif: nothing") && (!gifText.starts_with("GIF89a") || !gifText.ends_with(";")))
        Fail("the GIF is not a whole GIF");
    const std::string_view videoText(reinterpret_cast<const char*>(videoBytes.data()), videoBytes.size());
    if (!endedEarly("--video: nothing") && !videoText.starts_with("\x1a\x45\xdf\xa3"))
        Fail("the video is not a WebM file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const replay::Script script =
        replay::ParseScript(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (script.error.empty()) Play(data[0], Limited(script));
    return 0;
}
