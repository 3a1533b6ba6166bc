// Which toolkit keys reach the controller, and under which names.
#include <gtest/gtest.h>

#include "app/KeyNames.h"

namespace pegloft {
namespace {

// Runs KeyName over a table of keys and modifiers and compares each result with the expected name,
// where an empty name means the key has none. In these rows Ctrl or Alt empties the name even of a
// key that otherwise has one, while Shift changes only Tab, into "ShiftTab". The digits 1 and 5
// are named but 0 and 6 are not, and the keypad's Enter is named though its 1 is not.
TEST(KeyName, NamedKeysModifiersAndEverythingElse) {
  struct TCase {
    int Key;
    Qt::KeyboardModifiers Mods;
    std::string Name;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "Enter"},
      {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
      {Qt::Key_Escape, Qt::NoModifier, "Escape"},
      {Qt::Key_Up, Qt::NoModifier, "ArrowUp"},
      {Qt::Key_Down, Qt::ShiftModifier, "ArrowDown"},
      {Qt::Key_1, Qt::NoModifier, "1"},
      {Qt::Key_5, Qt::NoModifier, "5"},
      {Qt::Key_A, Qt::NoModifier, "a"},
      {Qt::Key_A, Qt::ShiftModifier, "a"},  // Shift does not matter
      {Qt::Key_Z, Qt::NoModifier, "z"},
      {Qt::Key_A, Qt::ControlModifier, ""},
      {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, ""},
      {Qt::Key_1, Qt::AltModifier, ""},
      {Qt::Key_Escape, Qt::ControlModifier, ""},
      {Qt::Key_F1, Qt::NoModifier, ""},
      {Qt::Key_0, Qt::NoModifier, ""},
      {Qt::Key_6, Qt::NoModifier, ""},
      {Qt::Key_1, Qt::KeypadModifier, ""},  // keypad digits are other keys
      // Keyboard play: the focus keys.
      {Qt::Key_Left, Qt::NoModifier, "ArrowLeft"},
      {Qt::Key_Right, Qt::NoModifier, "ArrowRight"},
      {Qt::Key_Space, Qt::NoModifier, "Space"},
      {Qt::Key_Space, Qt::ShiftModifier, "Space"},
      {Qt::Key_Tab, Qt::NoModifier, "Tab"},
      {Qt::Key_Tab, Qt::ShiftModifier, "ShiftTab"},
      {Qt::Key_Backtab, Qt::ShiftModifier, "ShiftTab"},
      {Qt::Key_Tab, Qt::ControlModifier, ""},
      {Qt::Key_Home, Qt::NoModifier, ""},
  };
  for (const TCase& k : cases) {
    // An EXPECT lets the remaining rows run after a mismatch, and the key in hex identifies the
    // failing row.
    EXPECT_EQ(KeyName(k.Key, k.Mods), k.Name) << "key " << std::hex << k.Key << " mods " << k.Mods;
  }
}

}  // namespace
}  // namespace pegloft
