/*
 * Maps a picture's number to its resource name through a table in the order of TPicture: pcGrim is
 * 3, names[3] is "grim".
 */
#include "campaign/CribPicture.h"

namespace pegloft {

const char* PictureName(int picture) {
  static const char* const names[PictureCount] = {"queen",  "queen_fangs", "queen_cup", "grim",
                                                  "pip",    "june",        "barnaby",   "hesper",
                                                  "forest", "den",         "cabin"};
  return picture >= 0 && picture < PictureCount ? names[picture] : "";
}

}  // namespace pegloft
