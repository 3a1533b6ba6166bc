/*
 * Maps toolkit key codes to the controller's key names. KeyName turns away Ctrl and Alt
 * combinations, then BareName tries Tab, the table, the digits and the letters in turn.
 */
#include "app/KeyNames.h"

namespace pegloft {

namespace {

struct TNamedKey {
  int Key;
  const char* Name;
};

// Qt reports Shift+Tab as Key_Backtab on many platforms, so it needs an entry beside the Tab test
// in BareName.
constexpr TNamedKey NamedKeys[] = {
    {Qt::Key_Return, "Enter"},     {Qt::Key_Enter, "Enter"},    {Qt::Key_Escape, "Escape"},
    {Qt::Key_Up, "ArrowUp"},       {Qt::Key_Down, "ArrowDown"}, {Qt::Key_Left, "ArrowLeft"},
    {Qt::Key_Right, "ArrowRight"}, {Qt::Key_Space, "Space"},    {Qt::Key_Backtab, "ShiftTab"},
};

std::string BareName(int key, Qt::KeyboardModifiers modifiers) {
  // Shift matters for Tab alone: it turns the way the focus goes.
  if (key == Qt::Key_Tab) return (modifiers & Qt::ShiftModifier) ? "ShiftTab" : "Tab";
  for (const TNamedKey& k : NamedKeys) {
    if (k.Key == key) return k.Name;
  }
  // Keypad digits share these key codes; only the modifier tells them apart.
  if (key >= Qt::Key_1 && key <= Qt::Key_5 && !(modifiers & Qt::KeypadModifier)) {
    return std::string(1, static_cast<char>('1' + (key - Qt::Key_1)));
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    // Key_C gives 'a' + 2, so 'c', with or without Shift.
    return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
  }
  return {};
}

}  // namespace

std::string KeyName(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return {};
  return BareName(key, modifiers);
}

}  // namespace pegloft
