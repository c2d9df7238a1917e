/*
 * Turns one key into an edit of the line and a report of what changed. Two tables match the key's
 * bytes to an action, one for single bytes and one for scan codes after a 0, and ApplyKey carries
 * the action out on the editor it is given. Nothing is kept here between keys: line, position and
 * mode live in the LineEditor. A position within 0..line.size() on entry is still within it on
 * return.
 */
#include "screen/editor.hpp"

#include <algorithm>
#include <cstdint>

namespace pelvorin {
namespace {

// Ignore and Nothing both leave the line alone, but Ignore also ends insert mode.
enum class Action {
    Type,
    Accept,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    EraseToEnd,
    EraseLine,
    ToggleInsert,
    Tab,
    Ignore,
    Break,
    ToggleLabels,
    Nothing,
    Beep
};

struct Binding {
    std::uint8_t code;
    Action action;
};

// The control bytes with a meaning; the others (0, 7, 12, 30, 31) beep.
constexpr Binding controlBytes[] = {
    {1, Action::Type},       {4, Action::Type},       {15, Action::Type},         {16, Action::Type},
    {17, Action::Type},      {19, Action::Type},      {22, Action::Type},         {23, Action::Type},
    {24, Action::Type},      {25, Action::Type},      {26, Action::Type},         {13, Action::Accept},
    {8, Action::Backspace},  {29, Action::Left},      {28, Action::Right},        {11, Action::Home},
    {14, Action::End},       {2, Action::WordLeft},   {6, Action::WordRight},     {5, Action::EraseToEnd},
    {27, Action::EraseLine}, {21, Action::EraseLine}, {18, Action::ToggleInsert}, {9, Action::Tab},
    {10, Action::Ignore},    {3, Action::Break},      {20, Action::ToggleLabels},
};

// The scan codes of the two-byte keys with a meaning; F1 to F12 do nothing, the others beep.
constexpr Binding scanCodes[] = {
    {83, Action::Delete},       {75, Action::Left},      {77, Action::Right},      {71, Action::Home},
    {79, Action::End},          {115, Action::WordLeft}, {116, Action::WordRight}, {117, Action::EraseToEnd},
    {82, Action::ToggleInsert}, {133, Action::Nothing},  {134, Action::Nothing},
};

template <std::size_t n>
Action Lookup(const Binding (&bindings)[n], std::uint8_t code, Action otherwise) {
    for (const Binding& binding : bindings)
        if (binding.code == code) return binding.action;
    return otherwise;
}

Action ActionOfByte(std::uint8_t byte) {
    return byte >= 32 ? Action::Type : Lookup(controlBytes, byte, Action::Beep);
}

Action ActionOfScan(std::uint8_t scanCode) {
    // F1 to F10 are the run 59..68 tested here; F11 and F12 lie apart, so the table holds them.
    return Lookup(scanCodes, scanCode, scanCode >= 59 && scanCode <= 68 ? Action::Nothing : Action::Beep);
}

Action ActionOf(std::string_view key) {
    if (key.size() == 1) return ActionOfByte(static_cast<std::uint8_t>(key[0]));
    if (key.size() == 2 && key[0] == '\0') return ActionOfScan(static_cast<std::uint8_t>(key[1]));
    return key.empty() ? Action::Nothing : Action::Beep;
}

// The cursor keys and the erasing keys end an insertion; the keys that edit in place keep it.
bool ResetsMode(Action action) {
    switch (action) {
        case Action::Accept:
        case Action::Break:
        case Action::Ignore:
        case Action::Left:
        case Action::Right:
        case Action::Home:
        case Action::End:
        case Action::WordLeft:
        case Action::WordRight:
        case Action::EraseToEnd:
        case Action::EraseLine:
            return true;
        // ToggleInsert has to land here: ApplyKey clears the mode after the action, which would
        // undo a switch to insert at once.
        default:
            return false;
    }
}

// ASCII letters and digits only; bytes above 127 separate words as blanks do.
bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void MarkChanged(EditResult& result, std::size_t from) {
    // `unchanged` is the largest size_t, so the first mark replaces it and later ones can only
    // move it left.
    result.firstChanged = std::min(result.firstChanged, from);
}

// One byte as the player types it; false (and a beep) when the line would grow past its limit.
bool Type(LineEditor& editor, char byte, EditResult& result) {
    std::string& line = editor.line;
    // Replacing a byte adds no length, so it still works on a line of 255 bytes; at the end of the
    // line there is nothing to replace and both modes append.
    if (!editor.insertMode && editor.position < line.size()) {
        line[editor.position] = byte;
    } else {
        if (line.size() >= LineEditor::maxLength) {
            result.beep = true;
            return false;
        }
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(editor.position), byte);
    }
    MarkChanged(result, editor.position);
    ++editor.position;
    return true;
}

}  // namespace

bool IsTypedKey(std::string_view key) {
    return ActionOf(key) == Action::Type;
}

EditResult ApplyKey(LineEditor& editor, std::string_view key) {
    EditResult result;
    result.oldLength = editor.line.size();
    std::string& line = editor.line;
    std::size_t& position = editor.position;
    const Action action = ActionOf(key);

    switch (action) {
        case Action::Type:
            Type(editor, key[0], result);
            break;
        case Action::Accept:
            result.event = EditEvent::Accept;
            break;
        // With the position at 2 in "abc" it steps to 1 and erases the b, leaving "ac" changed
        // from byte 1 on.
        case Action::Backspace:
            // At the start of the line there is nothing to the left: the byte under the cursor goes.
            if (position > 0) --position;
            if (position < line.size()) {
                line.erase(position, 1);
                MarkChanged(result, position);
            }
            break;
        case Action::Delete:
            if (position < line.size()) {
                line.erase(position, 1);
                MarkChanged(result, position);
            }
            break;
        case Action::Left:
            if (position > 0) --position;
            break;
        case Action::Right:
            // At the end of the line Right types a space, and so beeps if the line is full.
            if (position < line.size())
                ++position;
            else
                Type(editor, ' ', result);
            break;
        case Action::Home:
            position = 0;
            break;
        case Action::End:
            position = line.size();
            break;
        // In "ab cd" the position goes from 5 to 3, then over the blank and the word to 0.
        case Action::WordLeft:
            while (position > 0 && !IsWordByte(line[position - 1])) --position;
            while (position > 0 && IsWordByte(line[position - 1])) --position;
            break;
        // The rest of the current word goes first, then the gap after it: in "ab cd" from 0 to 3,
        // then to the end at 5.
        case Action::WordRight:
            while (position < line.size() && IsWordByte(line[position])) ++position;
            while (position < line.size() && !IsWordByte(line[position])) ++position;
            break;
        case Action::EraseToEnd:
            if (position < line.size()) {
                line.resize(position);
                MarkChanged(result, position);
            }
            break;
        case Action::EraseLine:
            if (!line.empty()) MarkChanged(result, 0);
            line.clear();
            position = 0;
            break;
        case Action::ToggleInsert:
            editor.insertMode = !editor.insertMode;
            break;
        case Action::Tab:
            // At least one space is typed, so position 3 goes to 8 and 8 to 16. At the end of a
            // 248-byte line seven spaces fit and the eighth is refused with a beep; without the
            // break the loop would never end.
            do {
                if (!Type(editor, ' ', result)) break;
            } while (position % 8 != 0);
            break;
        case Action::Break:
            result.event = EditEvent::Break;
            break;
        case Action::ToggleLabels:
            result.event = EditEvent::ToggleLabels;
            break;
        case Action::Ignore:
        case Action::Nothing:
            break;
        case Action::Beep:
            result.beep = true;
            break;
    }
    // This follows the key, not its effect: Left at position 0 moves nothing but still ends insert
    // mode.
    if (ResetsMode(action)) editor.insertMode = false;
    return result;
}

}  // namespace pelvorin
