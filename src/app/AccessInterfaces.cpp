// The window and its items as Qt accessibility interfaces. They hold no state
// of their own: every answer is read from the view at the moment it is asked.
#include "app/AccessInterfaces.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include "app/AccessView.h"
#include "app/FrmMain.h"

namespace pegloft {

namespace {

// Indexed directly by an item's Role, so the order must follow that enum and a new role needs an
// entry here.
constexpr QAccessible::Role Roles[] = {
    QAccessible::Button,       // arButton
    QAccessible::CheckBox,     // arToggle
    QAccessible::RadioButton,  // arChoice
    QAccessible::StaticText,   // arLabel
    QAccessible::StaticText,   // arText
    QAccessible::StaticText,   // arLog
    QAccessible::Notification  // arNews
};

// A label with a region offers both text and a press; other items with a region offer only the
// press.
bool HoldsText(const TAccessItem& item) { return item.Region < 0 || item.Role == arLabel; }

// One place of the view's list: whatever item stands there now.
class TItemAccessible final : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleTextInterface {
 public:
  TItemAccessible(TAccessView& view, int slot) : view_(view), slot_(slot) {}

  // An interface can outlive its item: when the list gets shorter this turns false, and the
  // answers below fall back to empty ones.
  bool isValid() const override { return view_.Item(slot_) != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_.Window().windowHandle(); }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(&view_.Window());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return view_.ScreenRect(slot_); }

  QString text(QAccessible::Text t) const override {
    const TAccessItem* item = view_.Item(slot_);
    // Only the name is given; descriptions, values and the rest come back empty.
    if (!item || t != QAccessible::Name) return {};
    return QString::fromStdString(item->Name);
  }

  QAccessible::Role role() const override {
    const TAccessItem* item = view_.Item(slot_);
    return item ? Roles[item->Role] : QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const TAccessItem* item = view_.Item(slot_);
    if (!item) {
      s.invalid = true;
      return s;
    }
    s.focusable = item->Focusable;
    s.focused = item->Focused;
    s.disabled = !item->Enabled;
    s.checkable = item->Checkable;
    // An item that is not checkable is never reported as checked, whatever its On says.
    s.checked = item->Checkable && item->On;
    s.readOnly = HoldsText(*item);
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    const TAccessItem* item = view_.Item(slot_);
    if (!item) return nullptr;
    // The cast has to name the base: each base has its own place in the object, and the caller
    // gets only a void pointer.
    if (t == QAccessible::ActionInterface && item->Region >= 0)
      return static_cast<QAccessibleActionInterface*>(this);
    if (t == QAccessible::TextInterface && HoldsText(*item))
      return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  // Action: pressing an item is a click on its region.
  QStringList actionNames() const override {
    const TAccessItem* item = view_.Item(slot_);
    if (!item || item->Region < 0) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    // Other action names are ignored. The press itself is queued by Activate, so it has not
    // happened yet when this returns.
    if (name == pressAction()) view_.Activate(slot_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Text: read only, no caret and no selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString all = view_.Text(slot_);
    // Start is clamped first so that the range for end is never inverted. For a text of 5
    // characters, 2 to 9 gives the last three, 3 to 1 gives nothing, and a negative end means up
    // to the end.
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = end < 0 ? static_cast<int>(all.size())
                  : std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  // Counts the same string that text(start, end) cuts, so offsets agree for the log too, whose
  // text is not its name.
  int characterCount() const override { return static_cast<int>(view_.Text(slot_).size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  TAccessView& view_;
  const int slot_;
};

// The window: its children are the view's items, not its child widgets.
class TWindowAccessible final : public QAccessibleWidget {
 public:
  explicit TWindowAccessible(TfrmMain* window)
      : QAccessibleWidget(window, QAccessible::Window), window_(window) {}

  // When Access() gives null the window reports no children.
  int childCount() const override { return View() ? View()->Count() : 0; }
  QAccessibleInterface* child(int index) const override {
    return View() ? View()->Child(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return View() ? View()->IndexOf(child) : -1;
  }
  // FocusSlot() is negative when no item has the focus.
  QAccessibleInterface* focusChild() const override {
    return View() && View()->FocusSlot() >= 0 ? View()->Child(View()->FocusSlot()) : nullptr;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // SlotAt gives -1 when nothing is under the point, and Child turns that into null.
    return View() ? View()->Child(View()->SlotAt(QPoint(x, y))) : nullptr;
  }

 private:
  // Asked afresh each time, so no pointer to the view is kept.
  TAccessView* View() const { return window_->Access(); }
  TfrmMain* window_;
};

}  // namespace

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
  // Null for other objects leaves them to the interfaces Qt has for them.
  if (auto* window = dynamic_cast<TfrmMain*>(object)) return new TWindowAccessible(window);
  return nullptr;
}

// The caller must hand the result to Qt's accessibility cache, as TAccessView::Child does by
// registering it; the cache then owns it.
QAccessibleInterface* NewItemInterface(TAccessView& view, int slot) {
  return new TItemAccessible(view, slot);
}

}  // namespace pegloft
