// Embedded images live in a static library; referencing its initialiser here
// keeps the linker from dropping them.
#include <QtCore/qglobal.h>

#include "gfx/LclGfx.h"

static void RegisterAssets() { Q_INIT_RESOURCE(pegloft_assets); }

namespace pegloft {

void InitPegloftAssets() {
  static const bool registered = (RegisterAssets(), true);
  (void)registered;
}

}  // namespace pegloft
