// The shopkeeper's colours, shared by her face, hands and gown.
#pragma once

#include <QColor>

namespace pictureart::queen {

inline const QColor kSkin(0xEC, 0xE0, 0xE4);
inline const QColor kSkinMid(0xC8, 0xB2, 0xC2);
inline const QColor kSkinShadow(0x7E, 0x64, 0x86);
inline const QColor kVelvet(0x8A, 0x14, 0x2A);
inline const QColor kVelvetDark(0x2A, 0x04, 0x0E);
inline const QColor kLace(0x1A, 0x0E, 0x16);

}  // namespace pictureart::queen
