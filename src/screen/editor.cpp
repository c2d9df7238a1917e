/*
 * Turns one key at a time into an edit of the typed line. ApplyKey looks the key up as an Action,
 * changes the line, position or insert mode held in LineEditor, and returns an EditResult that
 * tells the caller what to redraw, whether to beep and which event to act on. Nothing is drawn
 * here, and no state is kept outside LineEditor. Between keys the position stays within 0 to
 * line.size() and the line within maxLength; the edits below rely on both.
 */
#include "screen/editor.hpp"

#include <algorithm>
#include <cstdint>

#include "screen/pc_keyboard.hpp"

namespace pelvorin {
namespace {

// What a key does, apart from which key it is, so that several keys can share one edit. Ignore and
// Nothing both leave the line alone, but Ignore ends an insertion and Nothing does not.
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
    Key key;
    Action action;
};

constexpr Key Control(char c) {
    return Key::Character(ControlOf(c));
}

// The keys with a meaning beyond typing. The other control characters (0, Ctrl+G, Ctrl+L, 30
// and 31) beep, F1 to F10 do nothing like F11 and F12, and the other extended keys beep.
constexpr Binding bindings[] = {
    {Control('a'), Action::Type},
    {Control('d'), Action::Type},
    {Control('o'), Action::Type},
    {Control('p'), Action::Type},
    {Control('q'), Action::Type},
    {Control('s'), Action::Type},
    {Control('v'), Action::Type},
    {Control('w'), Action::Type},
    {Control('x'), Action::Type},
    {Control('y'), Action::Type},
    {Control('z'), Action::Type},
    {Key::Character(character::Enter), Action::Accept},
    {Key::Character(character::Backspace), Action::Backspace},
    {Key::Extended(extended::Del), Action::Delete},
    {Key::Extended(extended::Left), Action::Left},
    {Control(']'), Action::Left},
    {Key::Extended(extended::Right), Action::Right},
    {Control('\\'), Action::Right},
    {Key::Extended(extended::Home), Action::Home},
    {Control('k'), Action::Home},
    {Key::Extended(extended::End), Action::End},
    {Control('n'), Action::End},
    {Key::Extended(extended::CtrlLeft), Action::WordLeft},
    {Control('b'), Action::WordLeft},
    {Key::Extended(extended::CtrlRight), Action::WordRight},
    {Control('f'), Action::WordRight},
    {Key::Extended(extended::CtrlEnd), Action::EraseToEnd},
    {Control('e'), Action::EraseToEnd},
    {Key::Character(character::Esc), Action::EraseLine},
    {Control('u'), Action::EraseLine},
    {Key::Extended(extended::Ins), Action::ToggleInsert},
    {Control('r'), Action::ToggleInsert},
    {Key::Character(character::Tab), Action::Tab},
    {Key::Character(character::LineFeed), Action::Ignore},
    {Control('c'), Action::Break},
    {Control('t'), Action::ToggleLabels},
    {Key::Extended(extended::F11), Action::Nothing},
    {Key::Extended(extended::F12), Action::Nothing},
};

// The table is searched first, so a control character listed there is typed or acted on instead of
// reaching the beep. Unlisted characters from Space up are typed, including those above 127. The
// F1 to F10 test relies on their ten codes being consecutive.
Action ActionOf(Key key) {
    for (const Binding& binding : bindings)
        if (binding.key == key) return binding.action;
    if (!key.extended) return key.code >= character::Space ? Action::Type : Action::Beep;
    return key.code >= extended::F1 && key.code < extended::F1 + 10 ? Action::Nothing : Action::Beep;
}

// The cursor keys and the erasing keys end an insertion; the keys that edit in place keep it.
bool ResetsMode(Action action) {
    // ToggleInsert has to stay in the default group: ApplyKey clears the mode after the edit,
    // which would undo a switch to insert at once.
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
        default:
            return false;
    }
}

// Only ASCII letters and digits count, so an accented code page 437 letter ends a word for the
// word moves.
bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Keeps the lowest position when one key changes several bytes: a Tab from position 3 marks 3 to 7
// and reports 3. `unchanged` is the largest size_t, so the first mark replaces it.
void MarkChanged(EditResult& result, std::size_t from) {
    result.firstChanged = std::min(result.firstChanged, from);
}

// One byte as the player types it; false (and a beep) when the line would grow past its limit.
bool Type(LineEditor& editor, char byte, EditResult& result) {
    std::string& line = editor.line;
    // Overwriting needs a byte under the cursor; at the end of the line the byte is added in
    // either mode. A full line can therefore still be overwritten, since only growth is refused.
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

bool IsTypedKey(Key key) {
    return ActionOf(key) == Action::Type;
}

EditResult ApplyKey(LineEditor& editor, Key key) {
    EditResult result;
    // Taken before the edit, so the caller can tell how far the old text reached. Deleting at
    // position 1 of "abc" reports firstChanged 1 and oldLength 3, while the line now holds 2
    // bytes.
    result.oldLength = editor.line.size();
    std::string& line = editor.line;
    std::size_t& position = editor.position;
    const Action action = ActionOf(key);

    switch (action) {
        case Action::Type:
            Type(editor, static_cast<char>(key.code), result);
            break;
        case Action::Accept:
            result.event = EditEvent::Accept;
            break;
        case Action::Backspace:
            // At the start of the line there is nothing to the left: the byte under the cursor goes.
            if (position > 0) --position;
            // False here only for an empty line. With the cursor at 2 in "abc", the position has
            // become 1 and "b" goes.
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
            // At the end of the line the cursor moves on by typing a space, which beeps if the
            // line is already full.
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
        // Skips separators, then the word before them, to stop on its first byte: in "load game",
        // from 9 to 5, then to 0.
        case Action::WordLeft:
            while (position > 0 && !IsWordByte(line[position - 1])) --position;
            while (position > 0 && IsWordByte(line[position - 1])) --position;
            break;
        // Skips the rest of the word, then the separators after it: in "load game", from 0 to 5.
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
            // Marked before the clear, while it still shows whether there was anything to erase.
            if (!line.empty()) MarkChanged(result, 0);
            line.clear();
            position = 0;
            break;
        case Action::ToggleInsert:
            editor.insertMode = !editor.insertMode;
            break;
        case Action::Tab:
            // Types at least one space, so from 8 it goes on to 16. In overwrite mode the spaces
            // replace the bytes they pass over.
            do {
                // This leaves the loop, not the switch. At the end of a 253-byte line two spaces
                // fit, and the third is refused with a beep.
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
    // Runs for Accept and Break as well, so an editor used again starts out overwriting.
    if (ResetsMode(action)) editor.insertMode = false;
    return result;
}

}  // namespace pelvorin
