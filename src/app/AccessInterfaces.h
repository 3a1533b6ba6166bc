// Qt accessibility interfaces for the window: the window itself with one
// child per accessible item of the controller, so AT-SPI (and the platform
// layer elsewhere) sees buttons, cards, texts and the narration instead of
// one blank picture.
#pragma once

#include <QAccessible>

namespace pegloft {

class TAccessView;

// For QAccessible::installFactory: the window's interface, null for others.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object);

// The interface of the item at one place of the view's list.
QAccessibleInterface* NewItemInterface(TAccessView& view, int slot);

}  // namespace pegloft
