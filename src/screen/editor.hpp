// The line editor: the typed line, its edit position and mode; keys in, edits and events out.
// Drawing the edit is the line input's own step (input.hpp).
#pragma once

#include <cstddef>
#include <string>

#include "screen/keyboard.hpp"

namespace pelvorin {

// The editor's state: at most 255 bytes, the edit position 0..line.size(), the mode.
struct LineEditor {
    static constexpr std::size_t maxLength = 255;
    std::string line;
    std::size_t position = 0;
    bool insertMode = false;
};

// What a key asks of the editor's caller beyond the edit itself.
enum class EditEvent { None, Accept, Break, ToggleLabels };

struct EditResult {
    static constexpr std::size_t unchanged = static_cast<std::size_t>(-1);

    EditEvent event = EditEvent::None;
    // A key the editor does not handle, or a typed byte refused because the line is full.
    bool beep = false;
    // The bytes from firstChanged on may differ from the line before the key, which was
    // oldLength long; `unchanged` when no byte changed (the position or the mode may have).
    std::size_t firstChanged = unchanged;
    std::size_t oldLength = 0;
};

// Applies one key as PollKey gives it. A key the editor has no use for beeps.
EditResult ApplyKey(LineEditor& editor, Key key);

// A character key: its byte goes into the line. Such keys may be taken and drawn together.
bool IsTypedKey(Key key);

}  // namespace pelvorin
