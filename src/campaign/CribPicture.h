// The eleven campaign pictures; each is embedded under its resource name.
#pragma once

namespace pegloft {

enum TPicture {
  pcQueen,
  pcQueenFangs,
  pcQueenCup,
  pcGrim,
  pcPip,
  pcJune,
  pcBarnaby,
  pcHesper,
  pcForest,
  pcDen,
  pcCabin
};

constexpr int PictureCount = 11;

// Resource base name of a picture ("queen", "queen_fangs", ...); empty when
// the value is out of range.
const char* PictureName(int picture);

}  // namespace pegloft
