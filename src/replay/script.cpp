/*
 * Turns the text of a replay script into commands, and commands back into lines of such text.
 * ParseScript goes line by line and stops at the first mistake; key lines become presses through
 * KeyNamed, type lines through TypeText and TypedKeys. The other way, FormatCommand has LineOf
 * spell a command, with NameOf for its keys, and parses that line again before giving it out.
 * NameOf tests its names on KeyNamed in the same manner, so a change in what is read also changes
 * what is written. Nothing is kept between calls: the tables are constant and the totals live in
 * one ParseScript call.
 */
#include "script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

#include "screen/codepage.hpp"

namespace pelvorin::replay {
namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for a
// negative char, which a byte of a UTF-8 character may be.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Enter, Esc, Backspace and Tab go by their scan codes, as the keyboard gives them: no text.
// The first name of a key is the one NameOf writes; PrtSc, SysRq, Pause and Break, which hold
// modifiers of their own, are KeyNamed's.
struct NamedKey {
    const char* name;  // as a script writes it; read in any case
    std::uint8_t scan;
    std::uint8_t character;
};

// The order counts where two names share a scan code, as BaseNamesOf offers them in this order.
// F11 and F12 stand here because NamedPress works out only F1 to F10 by counting up from F1.
constexpr NamedKey namedKeys[] = {
    {"Enter", scan::Enter, 0},
    {"Esc", scan::Esc, 0},
    {"Backspace", scan::Backspace, 0},
    {"Tab", scan::Tab, 0},
    {"Space", scan::Space, ' '},
    {"Left", scan::Left, 0},
    {"Right", scan::Right, 0},
    {"Up", scan::Up, 0},
    {"Down", scan::Down, 0},
    {"Home", scan::Home, 0},
    {"End", scan::End, 0},
    {"PgUp", scan::PgUp, 0},
    {"PgDn", scan::PgDn, 0},
    {"Ins", scan::Ins, 0},
    {"Del", scan::Del, 0},
    {"F11", scan::F11, 0},
    {"F12", scan::F12, 0},
    {"CapsLock", scan::CapsLock, 0},
    {"NumLock", scan::NumLock, 0},
    {"ScrollLock", scan::ScrollLock, 0},
    {"Ctrl", scan::Ctrl, 0},
    {"Alt", scan::Alt, 0},
    {"Shift", scan::LeftShift, 0},
};

// Other names the keys go by, read as the name beside them; NameOf never writes them.
struct KeyAlias {
    const char* alias;
    const char* name;
};

// An alias leads to a name and not to a scan code, so it also serves names that are not in
// namedKeys: PrintScreen becomes PrtSc, which KeyNamed handles itself, and Control works as a
// modifier as well as a key.
constexpr KeyAlias keyAliases[] = {
    {"Return", "Enter"}, {"Escape", "Esc"},    {"Insert", "Ins"},        {"Delete", "Del"},
    {"PageUp", "PgUp"},  {"PageDown", "PgDn"}, {"PrintScreen", "PrtSc"}, {"Control", "Ctrl"},
};

// A key's name or a modifier in lower case, an alias as the name it stands for.
std::string LowerName(std::string_view name) {
    const std::string lower = Lower(name);
    for (const KeyAlias& alias : keyAliases)
        if (lower == Lower(alias.alias)) return Lower(alias.name);
    return lower;
}

// Expects `lower` in lower case with its alias already replaced, as LowerName returns it;
// otherwise a good name is not found.
std::optional<KeyPress> NamedPress(const std::string& lower) {
    for (const NamedKey& key : namedKeys)
        if (lower == Lower(key.name)) return KeyPress{.scan = key.scan, .character = key.character};
    if (lower.size() >= 2 && lower[0] == 'f') {
        int number = 0;
        const auto [end, error] = std::from_chars(lower.data() + 1, lower.data() + lower.size(), number);
        // The number must fill the rest of the name and be written without a leading zero: "f10"
        // gives scan::F1 + 9, while "f01" and "f1x" are no keys.
        if (error == std::errc{} && end == lower.data() + lower.size() && number >= 1 && number <= 10 &&
            lower[1] != '0')
            return KeyPress{.scan = static_cast<std::uint8_t>(scan::F1 + number - 1)};
    }
    return std::nullopt;
}

// Alt goes down, each digit is struck on the keypad with Alt held, and Alt is let go: "65" makes
// four presses. The caller must pass only the digits 0 to 9, since each one indexes keypadDigits
// directly.
std::vector<KeyPress> AltKeypad(std::string_view digits) {
    std::vector<KeyPress> presses{{.scan = scan::Alt, .alt = true}};
    for (char digit : digits)
        presses.push_back({.scan = keypadDigits[digit - '0'], .alt = true, .keypad = true});
    presses.push_back({.scan = scan::Alt, .released = true});
    return presses;
}

// Cuts at each plus sign that has something on both sides, so that the plus key can itself be the
// last part: "Ctrl++" gives "Ctrl" and "+", while "Ctrl+" stays whole and is later refused as
// unknown. The result has at least one part, which KeyNamed relies on when it takes the last. The
// parts are views into `name`.
std::vector<std::string_view> SplitCombination(std::string_view name) {
    std::vector<std::string_view> parts;
    while (true) {
        // Searching from the second character leaves a plus at the front as a key, not a
        // separator.
        const std::size_t plus = name.find('+', 1);
        if (plus == std::string_view::npos || plus + 1 == name.size()) break;
        parts.push_back(name.substr(0, plus));
        name.remove_prefix(plus + 1);
    }
    parts.push_back(name);
    return parts;
}

// Splits off the next blank-separated word.
std::string_view NextWord(std::string_view& text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    // The last word has no blank after it: the search then gives npos, which is brought down to
    // the length.
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::string_view Trim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// '#' at the start of the line or after a blank begins a comment.
std::string_view WithoutComment(std::string_view line) {
    // A # inside a word stays part of it, so "snap a#b.png" keeps its file name whole.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// The whole text must be the number. A minus sign is accepted, so the callers check the range
// themselves.
bool ReadNumber(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// A count in decimal digits: nullopt for anything else; a count too large for the type is
// `above`, which is more than any limit.
std::optional<long long> ReadCount(std::string_view text, long long above) {
    // Checked first because std::from_chars would take a minus sign and would stop quietly at the
    // first character that is no digit.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long count = 0;
    // With digits alone, the one error left is a number too large for the type.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} ? count : above;
}

// SECONDS[.C[C]] in hundredths: nullopt for anything else; a number of seconds too large for
// the type is `above`, which is more than any limit.
std::optional<long long> ReadSeconds(std::string_view text, long long above) {
    const std::size_t point = text.find('.');
    const std::optional<long long> whole = ReadCount(text.substr(0, point), above);
    if (!whole) return std::nullopt;
    long long hundredths = 0;
    if (point != std::string_view::npos) {
        // One digit after the point means tenths: "2.5" is 250 and "2.35" is 235. Digits are
        // needed on both sides, so ".5" and "2." are refused. The 0 given for a fraction too large
        // to read has no effect, since more than two digits are refused anyway.
        const std::string_view fraction = text.substr(point + 1);
        const std::optional<long long> digits = ReadCount(fraction, 0);
        if (!digits || fraction.size() > 2) return std::nullopt;
        hundredths = fraction.size() == 1 ? *digits * 10 : *digits;
    }
    // Comparing before multiplying keeps a huge number of seconds from overflowing when it is
    // turned into hundredths.
    return *whole > above ? above : std::min(above, *whole * 100 + hundredths);
}

std::optional<TimeOfDay> ReadClock(std::string_view text) {
    TimeOfDay time;
    time.hundredths = 0;
    // Without a first colon the second search starts again at 0 and finds none either, so both are
    // tested together below.
    const std::size_t colon1 = text.find(':'), colon2 = text.find(':', colon1 + 1);
    if (colon1 == std::string_view::npos || colon2 == std::string_view::npos) return std::nullopt;
    std::string_view seconds = text.substr(colon2 + 1);
    std::string_view hundredths = "00";
    if (const std::size_t point = seconds.find('.'); point != std::string_view::npos) {
        hundredths = seconds.substr(point + 1);
        seconds = seconds.substr(0, point);
        // Exactly two digits are asked for, so ".5" is not taken for five hundredths. Without a
        // point the hundredths are 0.
        if (hundredths.size() != 2) return std::nullopt;
    }
    if (!ReadNumber(text.substr(0, colon1), time.hours) ||
        !ReadNumber(text.substr(colon1 + 1, colon2 - colon1 - 1), time.minutes) ||
        !ReadNumber(seconds, time.seconds) || !ReadNumber(hundredths, time.hundredths))
        return std::nullopt;
    if (time.hours < 0 || time.hours > 23 || time.minutes < 0 || time.minutes > 59 || time.seconds < 0 ||
        time.seconds > 59 || time.hundredths < 0 || time.hundredths > 99)
        return std::nullopt;
    return time;
}

// ScanHH[:NNN], after "scan": the key exactly as given, with the modifiers written before it.
std::optional<KeyPress> RawPress(std::string_view code, KeyPress press) {
    // The text comes in lower case from KeyNamed: "1e:65" is scan code 0x1E with character 65. A
    // key that types nothing is written without the colon, so a character of 0 is refused.
    const std::size_t colon = code.find(':');
    const std::string_view hex = code.substr(0, colon);
    if (hex.size() != 2 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(c); }))
        return std::nullopt;
    // This cannot fail or overflow: the check above left exactly two hexadecimal digits.
    std::from_chars(hex.data(), hex.data() + 2, press.scan, 16);
    if (colon != std::string_view::npos) {
        int character = 0;
        if (!ReadNumber(code.substr(colon + 1), character) || character < 1 || character > 255)
            return std::nullopt;
        press.character = static_cast<std::uint8_t>(character);
    }
    return press;
}

// The spelling of last resort, for presses no plain name gives back. Each part written here is one
// that KeyNamed and RawPress read: Ctrl held on scan code 0x1E with character 1 becomes
// "Ctrl+Scan1E:1", the scan code in hexadecimal and the character in decimal.
std::string RawName(const KeyPress& press) {
    std::string name;
    if (press.released) name += "Release+";
    if (press.ctrl) name += "Ctrl+";
    if (press.alt) name += "Alt+";
    if (press.shift) name += "Shift+";
    if (press.keypad) name += "Keypad+";
    name += "Scan" + ZeroPadded(press.scan, 2, 16);
    if (press.character) name += ":" + std::to_string(press.character);
    return name;
}

// The names a key with this scan code goes by, without modifiers.
std::vector<std::string> BaseNamesOf(std::uint8_t scanCode) {
    // These are candidates and not answers: the scan code of Scroll Lock offers both Break and
    // ScrollLock, and NameOf takes the first that reads back as the very same press.
    std::vector<std::string> names;
    if (scanCode == scan::ScrollLock) names.emplace_back("Break");
    if (scanCode == scan::PrintScreen) names.emplace_back("PrtSc");
    for (const NamedKey& key : namedKeys)
        if (key.scan == scanCode) names.emplace_back(key.name);
    if (scanCode >= scan::F1 && scanCode <= scan::F10)
        names.push_back("F" + std::to_string(scanCode - scan::F1 + 1));
    // Only characters typed without Shift name a key, and letters are given in capitals: the key
    // of 'a' is offered as "A", for a name such as Ctrl+A. The blank is left out of the range
    // because namedKeys has Space.
    for (char c = '!'; c <= '~'; ++c)
        if (const std::optional<KeyOfCharacter> key = KeyOf(c); key && !key->shift && key->scan == scanCode)
            names.emplace_back(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return names;
}

// The character a press types as a `type` line types it; 0 when it is not such a press.
char32_t TypedCharacterOf(const KeyPress& press) {
    const char32_t character = UnicodeOf(press.character);
    if (!character) return 0;
    // The character is typed anew and the whole press compared, because the same character can
    // come with another scan code or with other modifiers, and a type line would then replay a
    // different press.
    const std::optional<std::vector<KeyPress>> typed = TypedKeys(Utf8Of(character));
    return typed && typed->size() == 1 && typed->front() == press ? character : 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A type line's text as written: in quotes where it has blanks at its ends, starts with a quote
// or would have a comment in it.
std::string QuotedIfNeeded(const std::string& text) {
    // A # matters only where WithoutComment would cut: "a #b" is quoted, "a#b" is not. A quote
    // further in is harmless, as TypeText looks for one only at the start.
    const bool plain = !text.empty() && !IsBlank(text.front()) && !IsBlank(text.back()) &&
                       text.front() != '"' && text.front() != '#' && text.find(" #") == std::string::npos &&
                       text.find("\t#") == std::string::npos;
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Escapes exist only inside quotes; in plain text a backslash stands for itself, so it
        // must not be doubled there.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The text of a type line after the word; nullopt, with the reason in `why`, when it is wrong.
std::optional<std::string> TypeText(std::string_view rest, std::string& why) {
    // Nothing but blanks gives npos here, which is brought down to the length and leaves an empty
    // text.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
    if (!rest.starts_with('"')) {
        const std::string_view text = Trim(WithoutComment(rest));
        if (text.empty()) why = "type needs a text (in quotes for blanks at its ends or a #)";
        if (text.empty()) return std::nullopt;
        return std::string(text);
    }
    std::string text;
    std::size_t i = 1;
    // Stops at the first quote that is not escaped, or at the end of the line, which then means
    // that the closing quote is absent. An escaped character is added without its backslash.
    for (; i < rest.size() && rest[i] != '"'; ++i) {
        if (rest[i] == '\\') {
            if (i + 1 == rest.size() || (rest[i + 1] != '"' && rest[i + 1] != '\\')) {
                why = "in quotes, \\ stands only before \" or \\";
                return std::nullopt;
            }
            ++i;
        }
        text += rest[i];
    }
    if (i == rest.size()) {
        why = "type: the quoted text has no closing quote";
        return std::nullopt;
    }
    // What follows the quote is looked at as a text of its own, so a # right after the quote
    // begins a comment too.
    if (!Trim(WithoutComment(rest.substr(i + 1))).empty()) {
        why = "type: nothing but a comment may follow the closing quote";
        return std::nullopt;
    }
    if (text.empty()) {
        why = "type: \"\" types no key";
        return std::nullopt;
    }
    return text;
}

}  // namespace

// Reads one name of a key line, which may stand for several presses. A single character is typed
// as on a type line; otherwise the parts before the last are modifiers, and the last is tried as a
// raw scan code, keypad digits with Alt, a character key and then a named key. nullopt means there
// is no such name.
std::optional<std::vector<KeyPress>> KeyNamed(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // If taking one UTF-8 character leaves nothing, the name is that character. Its case then
    // counts, unlike in the longer names: "A" and "a" are different presses.
    std::string_view afterFirst = name;
    TakeUtf8(afterFirst);
    if (afterFirst.empty()) return TypedKeys(name);

    const std::vector<std::string_view> parts = SplitCombination(name);
    bool ctrl = false, alt = false, shift = false, keypad = false, released = false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string modifier = LowerName(parts[i]);
        bool* held = modifier == "ctrl"      ? &ctrl
                     : modifier == "alt"     ? &alt
                     : modifier == "shift"   ? &shift
                     : modifier == "keypad"  ? &keypad
                     : modifier == "release" ? &released
                                             : nullptr;
        // Each modifier may be given once, in any order. Aliases count as the same one, so
        // "Ctrl+Control+F1" is refused.
        if (!held || *held) return std::nullopt;
        *held = true;
    }
    const std::string_view base = parts.back();
    const std::string lower = LowerName(base);
    // The raw form returns before the modifier keys are given their own flag below. That lets
    // NameOf write a press whose flags the ordinary names cannot express.
    if (lower.starts_with("scan")) {
        const std::optional<KeyPress> press =
            RawPress(std::string_view(lower).substr(4),
                     {.ctrl = ctrl, .alt = alt, .shift = shift, .keypad = keypad, .released = released});
        if (!press) return std::nullopt;
        return std::vector<KeyPress>{*press};
    }
    // From here on these two have no meaning: only the raw form can say that a press came from the
    // keypad or is a release.
    if (keypad || released) return std::nullopt;
    const bool combined = parts.size() > 1;

    if (combined && alt && !ctrl && !shift && lower.starts_with("keypad") && lower.size() > 6 &&
        std::all_of(lower.begin() + 6, lower.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return AltKeypad(std::string_view(lower).substr(6));

    KeyPress press;
    if (base.size() == 1) {
        // With Ctrl or Alt a character key goes by where it sits, not by what it types.
        if (!combined || shift) return std::nullopt;
        // Lower case first, so that Ctrl+C and Ctrl+c are one key. A character that needs Shift is
        // refused, as it does not name a key by its place.
        const std::optional<KeyOfCharacter> key = KeyOf(static_cast<char>(std::tolower(base[0])));
        if (!key || key->shift) return std::nullopt;
        press.scan = key->scan;
    } else if (lower == "pause" || lower == "break") {
        // The Pause key as the window gives it; Break is that key with Ctrl, the only way the PC
        // gives it.
        return std::vector<KeyPress>{PauseKeyPress(ctrl || lower == "break", alt, shift)};
    } else if (lower == "prtsc" || lower == "sysrq") {
        // SysRq is the Print Screen key with Alt.
        press.scan = scan::PrintScreen;
        alt = alt || lower == "sysrq";
    } else if (const std::optional<KeyPress> named = NamedPress(lower)) {
        press = *named;
        // With Ctrl or Alt a key types nothing.
        if (ctrl || alt) press.character = 0;
    } else {
        return std::nullopt;
    }
    // A modifier key counts as holding itself, so "Ctrl" alone has its ctrl flag set. NameOf
    // leaves that flag out again when it writes the name.
    press.ctrl = ctrl || press.scan == scan::Ctrl;
    press.alt = alt || press.scan == scan::Alt;
    press.shift = shift || press.scan == scan::LeftShift;
    std::vector<KeyPress> presses{press};
    // Alt on its own is let go again; nothing was typed with it.
    if (!combined && press.scan == scan::Alt) presses.push_back({.scan = scan::Alt, .released = true});
    return presses;
}

// Tries the shortest spelling first: the bare character, then a key name with its modifiers, then
// the raw form.
std::string NameOf(const KeyPress& press) {
    // A name that stands for several presses does not qualify: "Alt" alone reads as a press and a
    // release, so it cannot name the press by itself.
    const auto namesExactly = [&](const std::string& name) {
        const std::optional<std::vector<KeyPress>> presses = KeyNamed(name);
        return presses && presses->size() == 1 && presses->front() == press;
    };
    // A character by itself, but for the ones a line gives another meaning.
    if (const char32_t character = TypedCharacterOf(press); character && character != '#' && character != ' ')
        return Utf8Of(character);
    // KeyNamed gives a single keypad or released press only in the raw form, so no other name is
    // worth trying for these.
    if (!press.keypad && !press.released) {
        // The modifier keys hold themselves: Ctrl, not Ctrl+Ctrl; the Alt key pressed with Ctrl
        // held is Ctrl+Alt.
        std::string held;
        if (press.ctrl && press.scan != scan::Ctrl) held += "Ctrl+";
        if (press.alt && press.scan != scan::Alt) held += "Alt+";
        if (press.shift && press.scan != scan::LeftShift) held += "Shift+";
        for (const std::string& base : BaseNamesOf(press.scan))
            if (namesExactly(held + base)) return held + base;
    }
    // Reached, for example, by Alt pressed alone and by each press that AltKeypad makes.
    return RawName(press);
}

// An empty text gives an empty list, not a failure. When a character has no key, nothing typed
// before it is returned either.
std::optional<std::vector<KeyPress>> TypedKeys(std::string_view text, std::string* bad) {
    std::vector<KeyPress> presses;
    while (!text.empty()) {
        const std::string_view rest = text;
        const char32_t character = TakeUtf8(text);
        // Handled before the code page is asked, so that a tab becomes the same press as the key
        // named Tab, which carries no character.
        if (character == '\t') {
            presses.push_back({.scan = scan::Tab});
            continue;
        }
        const std::uint8_t byte = Cp437Of(character);
        if (byte == 0) {
            // What TakeUtf8 took off the front is the difference of the two lengths: the bytes of
            // the bad character, for the message.
            if (bad) *bad = std::string(rest.substr(0, rest.size() - text.size()));
            return std::nullopt;
        }
        KeyPress press{.character = byte};
        // Characters past ASCII have no key here to look up: their press carries just the code
        // page 437 byte.
        if (byte < 128) {
            const std::optional<KeyOfCharacter> key = KeyOf(static_cast<char>(byte));
            press.scan = key->scan;
            press.shift = key->shift;
        }
        presses.push_back(press);
    }
    return presses;
}

// The width counts the minus sign: -5 at width 4 is "-005". A number longer than the width is
// written in full, not cut. The digits go up to F, so `base` may be at most 16.
std::string ZeroPadded(long long value, std::size_t width, unsigned base) {
    std::string text;
    // Negated as unsigned, because the smallest long long has no positive counterpart and negating
    // it directly would overflow.
    unsigned long long rest = value < 0 ? 0 - static_cast<unsigned long long>(value) : value;
    const std::size_t digits = value < 0 && width > 0 ? width - 1 : width;
    // The body runs at least once, so 0 is written as "0" even at width 0.
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[rest % base]);
        rest /= base;
    } while (rest != 0 || text.size() < digits);
    if (value < 0) text.insert(text.begin(), '-');
    return text;
}

// Writes the hundredths even when they are 0, in the two digits ReadClock asks for. The ranges are
// not checked here: FormatCommand turns down an hour of 24 when it reads the line back.
std::string FormatClock(const TimeOfDay& time) {
    return ZeroPadded(time.hours, 2) + ":" + ZeroPadded(time.minutes, 2) + ":" + ZeroPadded(time.seconds, 2) +
           "." + ZeroPadded(time.hundredths, 2);
}

namespace {

// The line FormatCommand writes, before it is read back.
std::string LineOf(const Command& command) {
    switch (command.kind) {
        case Command::Kind::Idle:
            return "idle " + std::to_string(command.idlePolls);
        case Command::Kind::Snap:
            return "snap " + command.file;
        case Command::Kind::Clock:
            return "clock " + FormatClock(command.time);
        case Command::Kind::Wait: {
            // The padding carries meaning: 205 must become "2.05", as "2.5" would be read as 250.
            const int hundredths = command.waitHundredths;
            return "wait " + std::to_string(hundredths / 100) + "." + ZeroPadded(hundredths % 100, 2);
        }
        case Command::Kind::Keys:
            break;
    }
    const std::string ahead = command.ahead ? "ahead " : "";
    std::string text;
    // One press that no type line can make turns the whole command into a key line: a and b give
    // "type ab", a and F1 give "key a F1".
    for (const KeyPress& press : command.keys) {
        // A tab in a type line's text is the Tab key, as the reader types it.
        const char32_t character = press == KeyPress{.scan = scan::Tab} ? U'\t' : TypedCharacterOf(press);
        if (!character) {
            text.clear();
            break;
        }
        text += Utf8Of(character);
    }
    // One key reads best by its name: key Space, key 4.
    if (!text.empty() && command.keys.size() > 1) return ahead + "type " + QuotedIfNeeded(text);
    std::string line = ahead + "key";
    for (const KeyPress& press : command.keys) line += " " + NameOf(press);
    return line;
}

// Compares only what the command's kind uses. The line number is left out: a line parsed alone is
// numbered 1, wherever the command came from.
bool SameCommand(const Command& read, const Command& command) {
    if (read.kind != command.kind) return false;
    switch (command.kind) {
        case Command::Kind::Keys:
            return read.keys == command.keys && read.ahead == command.ahead;
        case Command::Kind::Idle:
            return read.idlePolls == command.idlePolls;
        case Command::Kind::Snap:
            return read.file == command.file;
        case Command::Kind::Clock:
            return read.time == command.time;
        case Command::Kind::Wait:
            return read.waitHundredths == command.waitHundredths;
    }
    return false;
}

}  // namespace

std::optional<std::string> FormatCommand(const Command& command) {
    // What the reader makes of the line is the command itself, or there is no such line.
    std::string line = LineOf(command);
    const Script read = ParseScript(line);
    // This catches keys that make too long a line, a command without keys, a count over its limit,
    // and a file name that a line cannot hold or that is refused.
    if (!read.error.empty() || read.commands.size() != 1 || !SameCommand(read.commands.front(), command))
        return std::nullopt;
    return line;
}

// Returns nothing for a good name, else the message for the player. Only the text is judged; the
// file system is not asked.
std::optional<std::string> SnapNameMistake(std::string_view name) {
    if (name.empty()) return "snap needs a file name";
    // Said as soon as a file's name is shown otherwise than it is: a control byte, a byte that
    // is not UTF-8, or a character that turns the name around ("a\u202egnp.exe" reads
    // "aexe.png") or breaks its line.
    char32_t changesReading = 0;
    // Goes character by character. A control character or a bad byte is reported at once, while
    // one that changes the reading is only remembered, so the former is named even if it comes
    // later.
    for (std::string_view rest = name; !rest.empty();) {
        const std::string_view at = rest;
        const char32_t character = TakeUtf8(rest);
        const std::string_view bytes = at.substr(0, at.size() - rest.size());
        if (Printable(bytes) == bytes) continue;
        if (!ChangesHowTextReads(character))
            return "snap: the file name " + Quoted(name) +
                   " has a control character or a byte that is not UTF-8";
        if (!changesReading) changesReading = character;
    }
    if (changesReading) {
        return "snap: the file name " + Quoted(name) + " has U+" + ZeroPadded(changesReading, 4, 16) +
               ", a character that changes how text reads";
    }
    if (name.front() == '/') return "snap: " + Quoted(name) + " is not inside the snapshot folder";
    std::string_view last, hidden;
    // Each part between slashes is looked at in turn, and after the loop `last` holds the file's
    // own name. A ".." is refused wherever it stands, even where the path would come back inside.
    for (std::string_view rest = name;;) {
        const std::size_t slash = rest.find('/');
        last = rest.substr(0, slash);
        if (last == "..") return "snap: " + Quoted(name) + " goes out of the snapshot folder (..)";
        // Only the first such part is kept, and it is reported after the loop, so a ".." or a
        // missing file name further on is named first. A lone "." is not hidden: "./a.png" is
        // accepted.
        if (hidden.empty() && last.starts_with('.') && last != ".") hidden = last;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // A slash at the end leaves the last part empty, as in "shots/".
    if (last.empty() || last == ".") return "snap: " + Quoted(name) + " names a folder, not a file";
    // A snapshot is a picture of its own: never a file or folder kept out of sight (the
    // shell's, the keys', the settings'), never a file of any other kind.
    if (!hidden.empty())
        return "snap: " + Quoted(name) + " has " + Quoted(hidden) + " in it, a name that begins with a dot";
    // The ending must be in lower case: "a.PNG" is refused.
    if (!name.ends_with(".png")) return "snap: " + Quoted(name) + " does not end in .png";
    return std::nullopt;
}

// Check `error` before using `commands`: a script that fails has no commands, and so has an empty
// one, which is no mistake.
Script ParseScript(std::string_view text) {
    Script script;
    if (text.size() > maxScriptBytes) {
        script.error =
            "longer than 1 MiB (" + std::to_string(maxScriptBytes) + " bytes), the most a script may be";
        return script;
    }
    static_assert(maxScriptBytes < INT_MAX, "a line number is an int");
    // A UTF-8 byte order mark would otherwise become part of the first word and make it an unknown
    // command.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int lineNumber = 0;
    long long idleInAll = 0;
    int snaps = 0;
    long long waitInAll = 0;
    // Drops the commands already read, so that a script with a mistake is never played in part.
    auto fail = [&](const std::string& why) {
        script.commands.clear();
        script.error = "line " + std::to_string(lineNumber) + ": " + why;
        return script;
    };
    while (!text.empty()) {
        const std::size_t newline = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, newline);
        // Only a line feed makes the carriage return before it part of the line end. One at the
        // very end of a text without a line feed stays in the line and is refused below.
        const bool lineFeed = newline < text.size();
        text.remove_prefix(std::min(newline + 1, text.size()));
        ++lineNumber;
        if (lineFeed && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > maxLineBytes)
            return fail("longer than " + std::to_string(maxLineBytes) + " bytes, the most a line may be");
        if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
        if (line.find('\r') != std::string_view::npos) return fail("a carriage return without a line feed");

        std::string_view rest = line;
        std::string_view word = NextWord(rest);
        Command command;
        // The kind is set below for the other commands but not for key and type, which rely on
        // Keys being the kind a Command starts with.
        command.line = lineNumber;
        if (word == "ahead") {
            command.ahead = true;
            word = NextWord(rest);
            if (word != "key" && word != "type") return fail("ahead goes before key or type");
        }
        if (word == "type") {
            // The text may hold blanks and #, so it is read before any comment is taken off.
            std::string why;
            const std::optional<std::string> typed = TypeText(rest, why);
            if (!typed) return fail(why);
            std::string badCharacter;
            std::optional<std::vector<KeyPress>> keys = TypedKeys(*typed, &badCharacter);
            if (!keys) return fail("cannot type " + Quoted(badCharacter) + ": no code page 437 key for it");
            command.keys = std::move(*keys);
            script.commands.push_back(std::move(command));
            continue;
        }
        // Must come after the type branch, which needs its # and quotes intact. A comment that
        // begins the line has become `word` itself, so the next line tests that too.
        rest = Trim(WithoutComment(rest));
        if (word.empty() || word.starts_with('#')) continue;
        if (word == "key") {
            if (rest.empty()) return fail("key needs at least one key name");
            for (std::string_view name = NextWord(rest); !name.empty(); name = NextWord(rest)) {
                const std::optional<std::vector<KeyPress>> keys = KeyNamed(name);
                if (!keys)
                    return fail("unknown key name " + Quoted(name) +
                                " (the names are in pelvorin-replay(6), KEY NAMES)");
                // The presses of all names are joined into one list: "key Alt a" gives three,
                // since Alt alone is a press and a release.
                command.keys.insert(command.keys.end(), keys->begin(), keys->end());
            }
        } else if (word == "idle") {
            command.kind = Command::Kind::Idle;
            // One past the limit stands for any number too large to read, so it is answered with
            // the limit and not as something that is no number.
            const std::optional<long long> polls = ReadCount(rest, maxIdlePolls + 1LL);
            if (!polls) return fail("idle needs a number of polls, 0 or more, not " + Quoted(rest));
            if (*polls > maxIdlePolls)
                return fail("idle: at most " + std::to_string(maxIdlePolls) +
                            " polls on a line (an hour of the intro), not " + Quoted(rest));
            // The sum cannot overflow: each line is within the limit already, and the total is
            // checked after every addition.
            idleInAll += *polls;
            if (idleInAll > maxIdlePolls)
                return fail("idle: more than " + std::to_string(maxIdlePolls) +
                            " polls in all (an hour of the intro), the most a script may have");
            command.idlePolls = static_cast<int>(*polls);
        } else if (word == "snap") {
            command.kind = Command::Kind::Snap;
            if (const std::optional<std::string> mistake = SnapNameMistake(rest)) return fail(*mistake);
            if (++snaps > maxSnaps)
                return fail("snap: more than " + std::to_string(maxSnaps) +
                            " snap lines, the most a script may have");
            command.file = rest;
        } else if (word == "clock") {
            command.kind = Command::Kind::Clock;
            const std::optional<TimeOfDay> time = ReadClock(rest);
            if (!time) return fail("clock needs a time of day HH:MM:SS.CC, not " + Quoted(rest));
            command.time = *time;
        } else if (word == "wait") {
            command.kind = Command::Kind::Wait;
            // As with idle, a number too large to read comes back just past the limit and gets the
            // message about the limit.
            const std::optional<long long> hundredths = ReadSeconds(rest, maxWaitHundredths + 1LL);
            if (!hundredths)
                return fail("wait needs a number of seconds, with hundredths at most (2.35), not " +
                            Quoted(rest));
            if (*hundredths > maxWaitHundredths)
                return fail("wait: at most " + std::to_string(maxWaitHundredths / 100) +
                            " seconds on a line (an hour), not " + Quoted(rest));
            waitInAll += *hundredths;
            if (waitInAll > maxWaitHundredths)
                return fail("wait: more than " + std::to_string(maxWaitHundredths / 100) +
                            " seconds in all (an hour), the most a script may have");
            command.waitHundredths = static_cast<int>(*hundredths);
        } else {
            return fail("unknown command " + Quoted(word) + " (key, type, ahead, idle, snap, clock, wait)");
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

}  // namespace pelvorin::replay
