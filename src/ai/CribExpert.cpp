/*
 * Supplies what the Expert weighs its choices with: the shipped tables or an empty model, the
 * chances that fit a game, and the test for its last stretch. A null table is a valid answer and
 * means that points decide.
 */
#include "ai/CribExpert.h"

#include <algorithm>
#include <memory>

#include "ai/CribKeepPegData.h"
#include "ai/CribWinData.h"

namespace pegloft {

namespace {

// Built once, on first use, and never changed.
struct TShippedTables {
  std::unique_ptr<TWinChances> Chances121, Chances61;
  TExpertModel Model;

  TShippedTables() {
    // With no counted deals both pointers stay null, so ChancesFor finds no chances.
    if (ShippedDealCounts.Deals > 0) {
      Chances121 =
          std::make_unique<TWinChances>(ShippedDealCounts, 121, ExpandWinTable(ShippedWin121, 121));
      Chances61 =
          std::make_unique<TWinChances>(ShippedDealCounts, 61, ExpandWinTable(ShippedWin61, 61));
    }
    Model.Chances121 = Chances121.get();
    Model.Chances61 = Chances61.get();
    Model.KeepPegging = &ShippedKeepPegCounts;
  }
};

}  // namespace

const TWinChances* TExpertModel::ChancesFor(const TCribGame& game) const {
  if (game.Players != 2) return nullptr;
  return game.Target == 121 ? Chances121 : game.Target == 61 ? Chances61 : nullptr;
}

const TExpertModel& ShippedExpertModel() {
  static const TShippedTables tables;
  return tables.Model;
}

const TExpertModel& PointsOnlyModel() {
  static const TExpertModel model;
  return model;
}

bool NearTheEnd(const TCribGame& game) {
  // One side is enough: a score of 76 for a target of 121, or 16 for 61.
  for (int side = 0; side < game.SideCount(); ++side)
    if (game.Scores[side] >= game.Target - ChanceZone) return true;
  return false;
}

}  // namespace pegloft
