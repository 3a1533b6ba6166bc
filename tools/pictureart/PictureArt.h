// The campaign's eleven pictures: eight portraits and three scenes, each
// drawn by our own code and embedded under its resource name.
#pragma once

#include <QImage>
#include <vector>

namespace pictureart {

constexpr int kPortraitWidth = 596;
constexpr int kPortraitHeight = 878;
constexpr int kSceneWidth = 800;
constexpr int kSceneHeight = 600;

struct TPictureSpec {
  const char* file;      // under assets/pictures/
  const char* resource;  // the name the game loads it by
  QImage (*render)();
};

// In the order of the game's picture list (queen first, cabin last).
const std::vector<TPictureSpec>& Pictures();

}  // namespace pictureart
