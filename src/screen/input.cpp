#include "screen/input.hpp"

#include <algorithm>
#include <cstdint>

namespace pelvorin {
namespace {

enum class Action {
    Type, Accept, Backspace, Delete, Left, Right, Home, End, WordLeft, WordRight, EraseToEnd, EraseLine,
    ToggleInsert, Tab, Ignore, Break, ToggleLabels, Nothing, Beep
};

Action ActionOfByte(std::uint8_t byte) {
    if (byte >= 32) return Action::Type;
    switch (byte) {
        case 1: case 4: case 15: case 16: case 17: case 19:
        case 22: case 23: case 24: case 25: case 26: return Action::Type;
        case 13: return Action::Accept;
        case 8: return Action::Backspace;
        case 29: return Action::Left;
        case 28: return Action::Right;
        case 11: return Action::Home;
        case 14: return Action::End;
        case 2: return Action::WordLeft;
        case 6: return Action::WordRight;
        case 5: return Action::EraseToEnd;
        case 27: case 21: return Action::EraseLine;
        case 18: return Action::ToggleInsert;
        case 9: return Action::Tab;
        case 10: return Action::Ignore;
        case 3: return Action::Break;
        case 20: return Action::ToggleLabels;
        default: return Action::Beep;  // 0, 7, 12, 30, 31
    }
}

Action ActionOfScan(std::uint8_t scanCode) {
    switch (scanCode) {
        case 83: return Action::Delete;
        case 75: return Action::Left;
        case 77: return Action::Right;
        case 71: return Action::Home;
        case 79: return Action::End;
        case 115: return Action::WordLeft;
        case 116: return Action::WordRight;
        case 117: return Action::EraseToEnd;
        case 82: return Action::ToggleInsert;
        case 133: case 134: return Action::Nothing;  // F11, F12
        default: return scanCode >= 59 && scanCode <= 68 ? Action::Nothing : Action::Beep;
    }
}

Action ActionOf(std::string_view key) {
    if (key.size() == 1) return ActionOfByte(static_cast<std::uint8_t>(key[0]));
    if (key.size() == 2 && key[0] == '\0') return ActionOfScan(static_cast<std::uint8_t>(key[1]));
    return key.empty() ? Action::Nothing : Action::Beep;
}

// The cursor keys and the erasing keys end an insertion; the keys that edit in place keep it.
bool ResetsMode(Action action) {
    switch (action) {
        case Action::Accept: case Action::Break: case Action::Ignore: case Action::Left: case Action::Right:
        case Action::Home: case Action::End: case Action::WordLeft: case Action::WordRight:
        case Action::EraseToEnd: case Action::EraseLine: return true;
        default: return false;
    }
}

bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void MarkChanged(EditResult& result, std::size_t from) { result.firstChanged = std::min(result.firstChanged, from); }

// One byte as the player types it; false (and a beep) when the line would grow past its limit.
bool Type(LineEditor& editor, char byte, EditResult& result) {
    std::string& line = editor.line;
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

bool IsTypedKey(std::string_view key) { return ActionOf(key) == Action::Type; }

EditResult ApplyKey(LineEditor& editor, std::string_view key) {
    EditResult result;
    result.oldLength = editor.line.size();
    std::string& line = editor.line;
    std::size_t& position = editor.position;
    const Action action = ActionOf(key);

    switch (action) {
        case Action::Type: Type(editor, key[0], result); break;
        case Action::Accept: result.event = EditEvent::Accept; break;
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
            if (position < line.size())
                ++position;
            else
                Type(editor, ' ', result);
            break;
        case Action::Home: position = 0; break;
        case Action::End: position = line.size(); break;
        case Action::WordLeft:
            while (position > 0 && !IsWordByte(line[position - 1])) --position;
            while (position > 0 && IsWordByte(line[position - 1])) --position;
            break;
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
        case Action::ToggleInsert: editor.insertMode = !editor.insertMode; break;
        case Action::Tab:
            do {
                if (!Type(editor, ' ', result)) break;
            } while (position % 8 != 0);
            break;
        case Action::Break: result.event = EditEvent::Break; break;
        case Action::ToggleLabels: result.event = EditEvent::ToggleLabels; break;
        case Action::Ignore:
        case Action::Nothing: break;
        case Action::Beep: result.beep = true; break;
    }
    if (ResetsMode(action)) editor.insertMode = false;
    return result;
}

}  // namespace pelvorin
