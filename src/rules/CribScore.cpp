#include "rules/CribScore.h"

#include <algorithm>
#include <cstdint>

namespace pegloft {

namespace {

constexpr int Ranks = 13;

// The four hand cards and the starter are real cards; anything else scores
// nothing rather than indexing the rank tables out of range.
bool ValidCards(const THand4& hand, int starter) {
  return ValidCard(hand[0]) && ValidCard(hand[1]) && ValidCard(hand[2]) && ValidCard(hand[3]) &&
         ValidCard(starter);
}

// Five cards with at most one maximal run of three or more distinct ranks
// (a second one would need six distinct ranks), so the longest-window search
// reduces to finding that run: its length L is the only window length that
// matches, and it matches exactly once.
int RunPoints(uint32_t present, const int* counts) {
  const uint32_t starts3 = present & (present >> 1) & (present >> 2);
  if (starts3 == 0) return 0;
  const int start = __builtin_ctz(starts3);
  int len = 0;
  int product = 1;
  while (start + len < Ranks && (present >> (start + len)) & 1u) {
    product *= counts[start + len];
    ++len;
  }
  return len * product;
}

// Four hand cards of one suit are a flush of 4 (the crib needs the starter
// too); with the starter they are a flush of 5.
int FlushPoints(const THand4& hand, int starter, bool isCrib) {
  const int suit = CardSuit(hand[0]);
  if (CardSuit(hand[1]) != suit || CardSuit(hand[2]) != suit || CardSuit(hand[3]) != suit) return 0;
  if (CardSuit(starter) == suit) return 5;
  return isCrib ? 0 : 4;
}

// The Jack of the starter's suit.
constexpr int NobsCard(int starter) { return MakeCard(10, CardSuit(starter)); }

}  // namespace

void ScoreHandDirect(const THand4& hand, int starter, bool isCrib, THandScore& score) {
  score = THandScore{};
  if (!ValidCards(hand, starter)) return;

  // Fifteens: the sums of the sixteen subsets of the hand, each taken alone
  // (making 15) or with the starter (making 15 - starter pips).
  int sums[16];
  sums[0] = 0;
  for (int i = 0; i < 4; ++i) {
    const int pips = CardPips(hand[i]);
    const int half = 1 << i;
    for (int m = 0; m < half; ++m) sums[half + m] = sums[m] + pips;
  }
  const int rest = 15 - CardPips(starter);
  int fifteens = 0;
  for (int m = 0; m < 16; ++m) fifteens += (sums[m] == 15) + (sums[m] == rest);
  score.Fifteens = 2 * fifteens;

  int counts[Ranks] = {};
  uint32_t present = 0;
  const int ranks[5] = {CardRank(hand[0]), CardRank(hand[1]), CardRank(hand[2]), CardRank(hand[3]),
                        CardRank(starter)};
  for (const int r : ranks) {
    ++counts[r];
    present |= 1u << r;
  }
  // Each card meets the other c - 1 cards of its rank: every pair is seen
  // twice, which is exactly its 2 points.
  int pairs = 0;
  for (const int r : ranks) pairs += counts[r] - 1;
  score.Pairs = pairs;
  score.Runs = RunPoints(present, counts);

  score.Flush = FlushPoints(hand, starter, isCrib);
  const int nobs = NobsCard(starter);
  score.Nobs = (hand[0] == nobs || hand[1] == nobs || hand[2] == nobs || hand[3] == nobs) ? 1 : 0;
  score.Total = score.Fifteens + score.Pairs + score.Runs + score.Flush + score.Nobs;
}

int PlayPoints(const int* cards, int n, int count) {
  if (n <= 0) return 0;
  int points = (count == 15 || count == 31) ? 2 : 0;

  const int last = CardRank(cards[n - 1]);
  int k = 1;
  while (k < n && CardRank(cards[n - 1 - k]) == last) ++k;
  static constexpr int PairPoints[5] = {0, 0, 2, 6, 12};
  points += PairPoints[std::min(k, 4)];

  // Grow the tail one card at a time, remembering for every length whether it
  // is a set of consecutive distinct ranks; the longest such tail counts.
  int run = 0;
  uint32_t seen = 0;
  int lo = Ranks, hi = -1;
  for (int len = 1; len <= n; ++len) {
    const int r = CardRank(cards[n - len]);
    if (seen & (1u << r)) break;  // a repeated rank spoils this and every longer tail
    seen |= 1u << r;
    lo = std::min(lo, r);
    hi = std::max(hi, r);
    if (len >= 3 && hi - lo + 1 == len) run = len;
  }
  return points + run;
}

namespace {

const char* const RunWords[6] = {"", "", "", "three", "four", "five"};

void AddItem(THandExplain& e, TExplainKind kind, int cards, int points, const std::string& phrase) {
  if (e.Count >= THandExplain::MaxItems) return;
  e.Total += points;
  TExplainItem& item = e.Items[e.Count++];
  item.Kind = kind;
  item.Cards = cards;
  item.Points = points;
  item.Running = e.Total;
  item.Text = kind == exFifteen ? "fifteen " + std::to_string(e.Total)
                                : "and " + phrase + " is " + std::to_string(e.Total);
}

// One item per choice of a card from each rank of the run, the lowest rank
// turning fastest.
void AddRunItems(THandExplain& e, const int* ranks, int start, int len) {
  int members[5][5];
  int sizes[5] = {};
  for (int k = 0; k < len; ++k)
    for (int c = 0; c < 5; ++c)
      if (ranks[c] == start + k) members[k][sizes[k]++] = c;
  int choice[5] = {};
  const std::string phrase = std::string("a run of ") + RunWords[len];
  while (true) {
    int cards = 0;
    for (int k = 0; k < len; ++k) cards |= 1 << members[k][choice[k]];
    AddItem(e, exRun, cards, len, phrase);
    int k = 0;
    while (k < len && ++choice[k] == sizes[k]) choice[k++] = 0;
    if (k == len) return;
  }
}

}  // namespace

void ExplainHand(const THand4& hand, int starter, bool isCrib, THandExplain& explain) {
  explain.Count = 0;
  explain.Total = 0;
  if (!ValidCards(hand, starter)) return;
  const int cards[5] = {hand[0], hand[1], hand[2], hand[3], starter};
  int ranks[5];
  int counts[Ranks] = {};
  for (int c = 0; c < 5; ++c) {
    ranks[c] = CardRank(cards[c]);
    ++counts[ranks[c]];
  }

  for (int mask = 1; mask < 32; ++mask) {
    int sum = 0;
    for (int c = 0; c < 5; ++c)
      if (mask & (1 << c)) sum += CardPips(cards[c]);
    if (sum == 15) AddItem(explain, exFifteen, mask, 2, "");
  }

  // A repeated card could put a rank here five times: the points stay the
  // scorer's 2 per pair and the name stops at the largest real one.
  static const char* const PairNames[5] = {"", "", "a pair", "a pair royal", "a double pair royal"};
  for (int r = 0; r < Ranks; ++r) {
    const int n = counts[r];
    if (n < 2) continue;
    int mask = 0;
    for (int c = 0; c < 5; ++c)
      if (ranks[c] == r) mask |= 1 << c;
    AddItem(explain, exPair, mask, n * (n - 1), PairNames[std::min(n, 4)]);
  }

  for (int len = 5; len >= 3; --len) {
    bool found = false;
    for (int s = 0; s <= Ranks - len; ++s) {
      bool all = true;
      for (int k = 0; k < len && all; ++k) all = counts[s + k] > 0;
      if (!all) continue;
      found = true;
      AddRunItems(explain, ranks, s, len);
    }
    if (found) break;
  }

  const int flush = FlushPoints(hand, starter, isCrib);
  if (flush == 5)
    AddItem(explain, exFlush, 31, 5, "a flush of five");
  else if (flush == 4)
    AddItem(explain, exFlush, 15, 4, "a flush of four");

  for (int c = 0; c < 4; ++c)
    if (hand[c] == NobsCard(starter)) AddItem(explain, exNobs, 1 << c, 1, "his nobs");
}

std::string ExplainText(const THandExplain& explain, int maxItems) {
  const int n = std::min({explain.Count, maxItems, THandExplain::MaxItems});
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += ", ";
    text += explain.Items[i].Text;
  }
  if (text.empty()) return text;
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

}  // namespace pegloft
