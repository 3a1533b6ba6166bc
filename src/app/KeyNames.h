// Key names the controller understands, from toolkit key codes.
#pragma once

#include <Qt>
#include <string>

namespace pegloft {

// The name for a key ("Enter", "Escape", "Space", "Tab", "ShiftTab", the four
// "Arrow..." keys, "1".."5", "a".."z"), or empty when the key has none or
// Ctrl or Alt is held. Shift matters only for Tab; keypad digits are keys of
// their own and have no name.
std::string KeyName(int key, Qt::KeyboardModifiers modifiers);

}  // namespace pegloft
