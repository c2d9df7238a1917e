// The game in a web page: a game the page records as it is played (the one it kept from an
// earlier visit, continued, or a new one), or a recording the page was given, played as a demo.
#include <optional>
#include <string>

#include "game/game.hpp"
#include "platform/demo/continued.hpp"
#include "platform/demo/demo.hpp"
#include "platform/steady_now.hpp"
#include "platform/web/page_game.hpp"
#include "platform/web/web_host.hpp"
#include "replay/recorder.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace {

const std::string version = std::string("pelvorin ") + PELVORIN_VERSION;

// The kept game, cut before the keys that ended it; nothing, and the page told why, where it
// cannot go on.
std::optional<pelvorin::replay::KeptGame> GameToContinue(const std::string& text) {
    const pelvorin::replay::Script script = pelvorin::replay::ParseScript(text);
    std::string why = script.error;
    if (why.empty())
        if (auto other = pelvorin::replay::NotRecordedBy(text, version)) why = *other;
    if (!why.empty()) {
        pelvorin::TellPageDropped(why);
        return std::nullopt;
    }
    pelvorin::replay::KeptGame kept = pelvorin::replay::PrepareToContinue(script, pelvorin::PlayGame);
    if (!kept.error.empty()) {
        pelvorin::TellPageDropped(kept.error);
        return std::nullopt;
    }
    return kept;
}

}  // namespace

int main() {
    pelvorin::WebHost host;
    std::optional<pelvorin::replay::Script> script;
    std::optional<pelvorin::replay::DemoPlayer> player;
    std::optional<pelvorin::replay::Recorder> recorder;
    std::optional<pelvorin::replay::KeptGame> kept;
    std::optional<pelvorin::replay::ContinuedGame> continued;
    // What the page saves or links to: the same lines pelvorin --record writes.
    const auto record = [](std::string_view line) {
        pelvorin::TellPageRecorded(line);
        return true;
    };
    const auto startRecording = [&](const pelvorin::replay::RecordedSoFar& written) -> pelvorin::Device& {
        recorder.emplace(host, record, pelvorin::SteadyNow, written);
        recorder->TellLimitsTo([](const std::string& what) { pelvorin::TellPageLimit(what); });
        return *recorder;
    };
    pelvorin::Device* device = &host;
    if (const std::optional<std::string> text = pelvorin::DemoFromPage()) {
        script = pelvorin::replay::ParseScript(*text);
        if (!script->error.empty()) {
            pelvorin::TellPageRefused(script->error);
            host.RestoreStartMode();
            return 0;
        }
        device = &player.emplace(host, *script);
    } else if (const std::optional<std::string> keptText = pelvorin::KeptGameFromPage();
               keptText && (kept = GameToContinue(*keptText))) {
        const std::string recording = pelvorin::replay::KeptText(*keptText, *kept);
        pelvorin::TellPageContinued(recording);
        const pelvorin::replay::RecordedSoFar written =
            pelvorin::replay::RecordedIn(kept->script, recording.size());
        device = &continued.emplace(kept->script,
                                    [&, written]() -> pelvorin::Device& { return startRecording(written); });
    } else {
        const std::string header = "# " + pelvorin::replay::RecordingHeader(version);
        record(header);
        device = &startRecording({.bytes = header.size() + 1});
    }
    pelvorin::Console console(*device);
    if (player) player->ShowAtTheEnd(console.display);
    return pelvorin::RunWithStops(console, pelvorin::PlayGame);
}
