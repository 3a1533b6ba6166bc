// Drives a controller as a player would, to a table worth painting: the play
// phase with cards on the count, a starter, narration, and the local player to
// move. Shared by the benchmarks and the screenshot tool.
#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "core/CribController.h"

namespace pegloft::scene {

// Settings go to a private directory so benchmarks never touch the user's.
inline void PrivateConfig() {
  static std::unique_ptr<QTemporaryDir> dir;
  if (dir) return;
  dir = std::make_unique<QTemporaryDir>();
  setenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit().constData(), 1);
}

inline int PlayableCard(const TCribGame& g) {
  for (int i = 0; i < g.HandCount[0]; ++i) {
    if (g.CanPlayCard(0, i)) return i;
  }
  return -1;
}

// Returns true when the table reached the play phase with at least minPlayed
// cards on the count and the local player to move.
inline bool DriveToPlay(TCribController& c, int minPlayed) {
  c.DoAction(acMenuStart, -1, 0);
  for (int step = 0; step < 5000; ++step) {
    const TCribGame& g = *c.Game;
    if (g.Phase == phDiscard && !g.Discarded[0]) {
      c.DoAction(acCard, 0, 0);
      if (g.DiscardCount() == 2) c.DoAction(acCard, 1, 0);
      c.DoAction(acDiscardConfirm, -1, 0);
    } else if (g.Phase == phCut && g.FirstSeat() == 0) {
      const TRectF& d = c.Layout.DeckRect;
      c.DoAction(acCut, -1, d.X + d.W / 2);
    } else if (g.Phase == phPlay && g.Turn == 0 && PlayableCard(g) >= 0) {
      if (g.PlayLen >= minPlayed && !c.IsAnimating()) return true;
      if (!c.IsAnimating()) c.DoAction(acCard, PlayableCard(g), 0);
    } else if (g.Phase == phShow) {
      c.DoAction(acAck, -1, 0);
    }
    c.Tick(50);
  }
  return false;
}

}  // namespace pegloft::scene
