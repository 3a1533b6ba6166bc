/*
 * Holds the table that ties each picture's file and resource names to the function that draws it.
 * Reading the table draws nothing; the caller runs an entry's render.
 */
#include "PictureArt.h"

#include "Portraits.h"
#include "Scenes.h"

namespace pictureart {

const std::vector<TPictureSpec>& Pictures() {
  // Built on the first call and shared afterwards, so the returned reference stays valid.
  static const std::vector<TPictureSpec> kPictures = {
      {"queen.png", "CHAR_QUEEN", RenderQueen},
      {"queen_fangs.png", "CHAR_QUEEN_FANGS", RenderQueenFangs},
      {"queen_cup.png", "CHAR_QUEEN_CUP", RenderQueenCup},
      {"pip.png", "CHAR_PIP", RenderPip},
      {"june.png", "CHAR_JUNE", RenderJune},
      {"barnaby.png", "CHAR_BARNABY", RenderBarnaby},
      {"hesper.png", "CHAR_HESPER", RenderHesper},
      {"grim.png", "CHAR_GRIM", RenderGrim},
      {"forest.png", "CHAR_FOREST", RenderForest},
      {"den.png", "CHAR_DEN", RenderDen},
      {"cabin.png", "CHAR_CABIN", RenderCabin},
  };
  return kPictures;
}

}  // namespace pictureart
