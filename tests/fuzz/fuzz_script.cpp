// Replay scripts from arbitrary text, and their writer as the reader's judge. Whatever the
// reader takes, the writer must write so that it reads back the same: every command's line,
// read as a script of its own, is that command again (its kind, keys, ahead, idle looks, file
// and time), and writing it once more gives the same line; the whole script written line by
// line reads back as the whole script; every key's name reads back as that key and nothing
// else. A script the reader refuses gives no commands and an error naming one of its lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "replay/script.hpp"
#include "screen/codepage.hpp"

namespace {

using namespace pelvorin;
using replay::Command;

// Outside bytes escaped for a report, all of them.
std::string Shown(std::string_view text) {
    return Printable(text, text.size());
}

[[noreturn]] void Fail(const char* what, std::string_view line = {}, std::string_view detail = {}) {
    const std::string shownLine = Shown(line), shownDetail = Shown(detail);
    std::fprintf(stderr, "script: %s\n  line: \"%s\"\n  %s\n", what, shownLine.c_str(), shownDetail.c_str());
    std::abort();
}

// Every command the reader gives, the writer writes: a line the reader reads back as the same.
std::string Written(const Command& command) {
    const std::optional<std::string> line = replay::FormatCommand(command);
    if (!line) Fail("the writer cannot write a command the reader gave");
    return *line;
}

bool SameCommand(const Command& a, const Command& b) {
    return a.kind == b.kind && a.keys == b.keys && a.ahead == b.ahead && a.idlePolls == b.idlePolls &&
           a.file == b.file && a.time == b.time;
}

// Lines in a text as the reader counts them: a last line without a line end is one too.
int LinesIn(std::string_view text) {
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

void CheckRefusal(const replay::Script& script, std::string_view text) {
    if (!script.commands.empty()) Fail("a refused script kept commands", text, script.error);
    const std::string_view error = script.error;
    if (!error.starts_with("line ")) Fail("an error that names no line", text, error);
    const std::size_t colon = error.find(": ");
    const int number = colon == std::string_view::npos ? -1 : std::atoi(script.error.c_str() + 5);
    if (number < 1 || number > LinesIn(text)) Fail("an error naming a line the script lacks", text, error);
}

void CheckNames(const Command& command) {
    for (const KeyPress& press : command.keys) {
        const std::string name = replay::NameOf(press);
        const std::optional<std::vector<KeyPress>> read = replay::KeyNamed(name);
        if (!read || read->size() != 1 || read->front() != press)
            Fail("a key's name reads back otherwise", name);
    }
}

void CheckCommand(const Command& command) {
    CheckNames(command);
    const std::string line = Written(command);
    if (line.find('\n') != std::string::npos) Fail("the writer wrote more than one line", line);
    const replay::Script again = replay::ParseScript(line);
    if (!again.error.empty()) Fail("the written line is refused", line, again.error);
    if (again.commands.size() != 1) Fail("the written line is not one command", line);
    const Command& read = again.commands.front();
    if (!SameCommand(read, command)) Fail("the written line reads back as another command", line);
    const std::string rewritten = Written(read);
    if (rewritten != line) Fail("the line written again differs", line, rewritten);
}

void CheckWholeScript(const replay::Script& script) {
    std::string text;
    std::vector<const Command*> written;
    for (const Command& command : script.commands) {
        text += Written(command) + "\n";
        written.push_back(&command);
    }
    const replay::Script again = replay::ParseScript(text);
    if (!again.error.empty()) Fail("the written script is refused", text, again.error);
    if (again.commands.size() != written.size())
        Fail("the written script has another number of commands", text);
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!SameCommand(again.commands[i], *written[i]))
            Fail("the written script reads back otherwise", Written(*written[i]));
        if (again.commands[i].line != static_cast<int>(i) + 1) Fail("a line number is off", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const replay::Script script = replay::ParseScript(text);
    if (!script.error.empty()) {
        CheckRefusal(script, text);
        return 0;
    }
    int lastLine = 0;
    for (const Command& command : script.commands) {
        if (command.line <= lastLine || command.line > LinesIn(text))
            Fail("a command's line number is off", text);
        lastLine = command.line;
        CheckCommand(command);
    }
    CheckWholeScript(script);
    return 0;
}
