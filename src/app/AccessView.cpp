// The screen-reader view: the controller's items as they are now, and the
// accessibility events that tell what changed since the last change.
#include "app/AccessView.h"

#include <QAccessibleEvent>
#include <QMetaObject>
#include <QWidget>
#include <cmath>
#include <utility>

#include "app/AccessInterfaces.h"
#include "core/CribController.h"

namespace pegloft {

namespace {

int FindFocus(const std::vector<TAccessItem>& items) {
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].Focused) return static_cast<int>(k);
  return -1;
}

bool SameRect(const TRectF& a, const TRectF& b) {
  return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
}

}  // namespace

TAccessView::TAccessView(QWidget& window, TCribController& controller)
    : window_(window), controller_(controller) {
  // Fills the list at once so that questions asked before the first Update find items.
  items_ = AccessItems(controller_, speech_.Latest());
}

TAccessView::~TAccessView() {
  // The accessibility cache owns the interfaces; they read this view, so
  // they go with it.
  for (QAccessible::Id id : slots_)
    if (id) QAccessible::deleteAccessibleInterface(id);
}

const TAccessItem* TAccessView::Item(int slot) const {
  // The bounds check that the other methods lean on: a slot of -1 or past the end gives null.
  return slot >= 0 && slot < Count() ? &items_[slot] : nullptr;
}

QString TAccessView::Text(int slot) const {
  const TAccessItem* item = Item(slot);
  if (!item) return {};
  // The log's text is the whole narration the feed holds, not the item's name.
  return QString::fromStdString(item->Role == arLog ? speech_.Text() : item->Name);
}

QRect TAccessView::ScreenRect(int slot) const {
  const TAccessItem* item = Item(slot);
  if (!item || item->Rect.W <= 0 || item->Rect.H <= 0) return {};
  const TRectF& r = item->Rect;
  const QPoint topLeft(static_cast<int>(std::lround(r.X)), static_cast<int>(std::lround(r.Y)));
  return QRect(window_.mapToGlobal(topLeft),
               QSize(static_cast<int>(std::lround(r.W)), static_cast<int>(std::lround(r.H))));
}

QAccessibleInterface* TAccessView::Child(int slot) {
  if (!Item(slot)) return nullptr;
  // Interfaces are made on first request and kept by slot, with id 0 for none yet. A slot keeps
  // its interface when another item moves in or the list shrinks, so it must look its item up on
  // each call.
  if (slots_.size() <= static_cast<size_t>(slot)) slots_.resize(slot + 1, 0);
  if (!slots_[slot])
    slots_[slot] = QAccessible::registerAccessibleInterface(NewItemInterface(*this, slot));
  return QAccessible::accessibleInterface(slots_[slot]);
}

int TAccessView::IndexOf(const QAccessibleInterface* child) const {
  for (size_t k = 0; k < slots_.size() && static_cast<int>(k) < Count(); ++k)
    if (slots_[k] && QAccessible::accessibleInterface(slots_[k]) == child)
      return static_cast<int>(k);
  return -1;
}

int TAccessView::SlotAt(const QPoint& global) const {
  const QPoint p = window_.mapFromGlobal(global);
  // As a click: the region added last wins; texts only where no region is.
  int found = -1;
  for (int k = 0; k < Count(); ++k) {
    const TAccessItem& item = items_[k];
    if (!RectContains(item.Rect, p.x(), p.y())) continue;
    // A text can replace a text but not a region: with text 2, region 5 and text 7 under the
    // point, the answer is 5.
    if (item.Region >= 0 || found < 0 || items_[found].Region < 0) found = k;
  }
  return found;
}

void TAccessView::Activate(int slot) {
  const TAccessItem* item = Item(slot);
  if (!item || item->Region < 0) return;
  // Copied now because region numbers may have changed by the time the queued call runs; the
  // lambda searches for the same action and index again and does nothing if they are gone.
  const TAction action = controller_.Regions[item->Region].Action;
  const int index = controller_.Regions[item->Region].Index;
  // Not inside the platform's request: the action may rebuild everything
  // the request is still reading.
  QMetaObject::invokeMethod(
      &window_,
      [this, action, index] {
        for (int i = 0; i < controller_.RegionCount; ++i) {
          const TRegion& r = controller_.Regions[i];
          if (r.Action == action && r.Index == index) return controller_.PressRegion(i);
        }
      },
      Qt::QueuedConnection);
}

void TAccessView::Update() {
  // Must be taken before Collect, which can change the narration; SendSpeech needs the old text to
  // work out offsets.
  const std::string before = speech_.Text();
  const TSpeechFeed::TUpdate said = speech_.Collect(controller_);
  std::vector<TAccessItem> now = AccessItems(controller_, speech_.Latest());
  // Without a listener the list and focus are still kept current, so a later Update compares with
  // the latest state and not a stale one.
  if (!QAccessible::isActive()) {
    items_ = std::move(now);
    focusSlot_ = FindFocus(items_);
    return;
  }
  // Items that go or become another kind of thing are told while they stand.
  for (int k = 0; k < Count(); ++k)
    if (k >= static_cast<int>(now.size()) || now[k].Role != items_[k].Role)
      Send(QAccessible::ObjectDestroyed, k);
  // From here on the interfaces answer from the new list, which must be in place before the events
  // below go out, as listeners may query at once.
  const std::vector<TAccessItem> old = std::exchange(items_, std::move(now));
  SendItemChanges(old);
  SendSpeech(before, said);
  SendFocus(old);
}

void TAccessView::Send(QAccessible::Event type, int slot) {
  if (QAccessibleInterface* child = Child(slot)) {
    QAccessibleEvent event(child, type);
    QAccessible::updateAccessibility(&event);
  }
}

void TAccessView::SendItemChanges(const std::vector<TAccessItem>& before) {
  for (int k = 0; k < Count(); ++k) {
    const TAccessItem& b = items_[k];
    // A new item or a changed kind gets only the created event, since the old name and state
    // belong to something else.
    if (k >= static_cast<int>(before.size()) || before[k].Role != b.Role) {
      Send(QAccessible::ObjectCreated, k);
      continue;
    }
    const TAccessItem& a = before[k];
    // The news speaks when it is shown (SendSpeech), not when renamed here.
    if (a.Name != b.Name && k != NewsItem) Send(QAccessible::NameChanged, k);
    // The flags say which states differ, not what they are now; the listener reads the values from
    // state().
    QAccessible::State changed;
    changed.checked = a.On != b.On;
    changed.checkable = a.Checkable != b.Checkable;
    changed.disabled = a.Enabled != b.Enabled;
    changed.focused = a.Focused != b.Focused;
    if (changed.checked || changed.checkable || changed.disabled || changed.focused) {
      QAccessibleStateChangeEvent event(Child(k), changed);
      QAccessible::updateAccessibility(&event);
    }
    if (!SameRect(a.Rect, b.Rect)) Send(QAccessible::LocationChanged, k);
  }
}

void TAccessView::SendSpeech(const std::string& before, const TSpeechFeed::TUpdate& u) {
  QAccessibleInterface* log = Child(LogItem);
  // Old lines go from the front, so the removal starts at offset 0.
  if (u.RemovedChars > 0) {
    QAccessibleTextRemoveEvent event(log, 0,
                                     QString::fromStdString(before.substr(0, u.RemovedChars)));
    QAccessible::updateAccessibility(&event);
  }
  // Offsets count QString characters, not bytes, hence the conversion. With 8 plain characters
  // before and 4 removed, the first insert is at 4; a line of 3 plus its line break moves the next
  // to 8.
  int at = static_cast<int>(QString::fromStdString(before.substr(u.RemovedChars)).size());
  for (const std::string& line : u.Lines) {
    const QString text = QString::fromStdString(line) + QLatin1Char('\n');
    QAccessibleTextInsertEvent event(log, at, text);
    QAccessible::updateAccessibility(&event);
    at += static_cast<int>(text.size());
  }
  // A notification that shows itself is what screen readers read out
  // unasked; its name holds the lines just written.
  if (!u.Lines.empty()) {
    Send(QAccessible::NameChanged, NewsItem);
    Send(QAccessible::ObjectShow, NewsItem);
  }
}

void TAccessView::SendFocus(const std::vector<TAccessItem>& before) {
  const int slot = FindFocus(items_);
  // The same slot can hold a different item after a change, so a new name or role there also
  // counts as the focus moving.
  const bool moved = slot != focusSlot_ || (slot >= 0 && (slot >= static_cast<int>(before.size()) ||
                                                          before[slot].Name != items_[slot].Name ||
                                                          before[slot].Role != items_[slot].Role));
  focusSlot_ = slot;
  // Losing the focus altogether is stored but sends no event.
  if (slot >= 0 && moved) Send(QAccessible::Focus, slot);
}

}  // namespace pegloft
