// The window's side of the screen-reader view: it keeps the controller's
// accessible items (one interface per place in the list, made on first use
// and kept for the window's life) and tells the platform's accessibility
// layer what changed after every change of the controller: items that came
// or went, names, states, the keyboard's focus and the new narration lines.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <vector>

#include "core/CribAccess.h"
#include "core/CribSpeech.h"

class QWidget;

namespace pegloft {

class TCribController;

class TAccessView {
 public:
  TAccessView(QWidget& window, TCribController& controller);
  ~TAccessView();
  TAccessView(const TAccessView&) = delete;
  TAccessView& operator=(const TAccessView&) = delete;

  // After every change of the controller.
  void Update();

  int Count() const { return static_cast<int>(items_.size()); }
  // Null for a place beyond the list.
  const TAccessItem* Item(int slot) const;
  // The text an item holds: the log's recent lines, or its name.
  QString Text(int slot) const;
  QRect ScreenRect(int slot) const;
  QAccessibleInterface* Child(int slot);
  int IndexOf(const QAccessibleInterface* child) const;
  int FocusSlot() const { return focusSlot_; }
  int SlotAt(const QPoint& global) const;
  // Acts on an item's region as a click, once the current event is done.
  void Activate(int slot);
  QWidget& Window() const { return window_; }

 private:
  void Send(QAccessible::Event type, int slot);
  void SendItemChanges(const std::vector<TAccessItem>& before);
  void SendSpeech(const std::string& before, const TSpeechFeed::TUpdate& u);
  void SendFocus(const std::vector<TAccessItem>& before);

  QWidget& window_;
  TCribController& controller_;
  TSpeechFeed speech_;
  std::vector<TAccessItem> items_;
  std::vector<QAccessible::Id> slots_;  // 0 where no interface was made yet
  int focusSlot_ = -1;
};

}  // namespace pegloft
