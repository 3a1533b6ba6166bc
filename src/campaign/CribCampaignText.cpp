// What the campaign says: the wolves, the story pages, the goods and the
// shopkeeper. Fixed content, built once.
#include <algorithm>

#include "campaign/CribCampaign.h"

namespace pegloft {

namespace {

// Builds one opponent from a row of the table below. The win and lose lines take one string each,
// while the intro may hold several, so the caller must keep the list within what IntroLines can
// hold; the longest here, Fenwick's, has three.
TOpponent MakeOpponent(const char* name, const char* title, TPicture picture, TSkill skill,
                       int target, bool muggins, int reward, int headStart, const char* blurb,
                       std::initializer_list<const char*> intro, const char* win,
                       const char* lose) {
  TOpponent o;
  o.Name = name;
  o.Title = title;
  o.Picture = picture;
  o.Skill = skill;
  o.Target = target;
  o.Muggins = muggins;
  o.Reward = reward;
  o.HeadStart = headStart;
  o.Blurb = blurb;
  // Each line lands at the current count and the count then grows, so IntroCount ends as the
  // number of lines and ChooseOpponent can queue one page for each index from 0 up to it.
  for (const char* line : intro) o.IntroLines[o.IntroCount++] = line;
  o.WinLines[o.WinCount++] = win;
  o.LoseLines[o.LoseCount++] = lose;
  return o;
}

// In campaign order: each must be beaten before the next opens.
const std::array<TOpponent, OpponentCount>& Opponents() {
  // Built on the first call and kept until the program ends. A row's place is the wolf's number
  // everywhere else: CampOpp, IsUnlocked and Campaign.Beaten use the same index, so moving a row
  // gives one wolf's progress to another. The blurbs repeat target, muggins and head start in
  // words, so a changed number needs its text changed too: Hesper's 4 appears both as an argument
  // and as "4 holes ahead".
  static const std::array<TOpponent, OpponentCount> opponents = {
      MakeOpponent(
          "Pip Grimm", "The Pup", pcPip, skEasy, 61, false, 20, 0,
          "A short game, to 61. Pip plays cards at random and means well.",
          {"You play cribbage? I play cribbage! I know all of it! Gran says I count on my paws, "
           "and I do, but only when the hand is hard.",
           "Nobody lets me play the guests. Sit, sit, sit! I will deal. I will deal slowly."},
          "Aww. You count so fast. Can I watch you do it again? Please? I will be very quiet. "
          "Mostly.",
          "I WON! Did you see?! Gran! GRAN! I beat the guest!"),
      MakeOpponent(
          "June Grimm", "The Scout", pcJune, skPegger, 121, false, 30, 0,
          "The full game, to 121. June pegs for every point she can see, and gives little "
          "thought to the crib.",
          {"Tracks, cards, same thing: read what is left behind. You have a worried walk, and you "
           "hold your cards low. Let us see what you do with them.",
           "Full game, a hundred and twenty-one. No mercy, but no cheating. We are not Barnaby."},
          "Good game. You count better than you walk. The next den is Barnaby, and he does not "
          "like to lose in front of the pup.",
          "Better luck next time. You are not bad. You just give away your crib like it was a "
          "gift."),
      MakeOpponent(
          "Barnaby Grimm", "The Brawler", pcBarnaby, skGreedy, 61, true, 40, 0,
          "Muggins is on: Barnaby takes every point you forget. He keeps the biggest hand, leads "
          "with his highest card and never guards against your crib.",
          {"Talk is for after. You count it, you claim it, and if you miss a point, I take it. "
           "That is muggins. That is the house rule.",
           "Sixty-one points. Quick and nasty. Cut."},
          "Hrmph. That was close. You counted every one. Do not let it go to your head. Gran "
          "does not play like I do.",
          "Too slow. You left points on the table, and I picked them up. That is the whole "
          "game."),
      MakeOpponent(
          "Hesper Grimm", "The Elder", pcHesper, skDefender, 121, true, 60, 4,
          "A full game with muggins on, and Hesper starts 4 holes ahead. She gives nothing away: "
          "your crib gets her worst cards and the pegging her safest.",
          {"Sit, dear. Tea? I have been counting hands since before your grandparents were pups, "
           "and I have not missed a point in a very long time.",
           "Muggins stays on, of course. I do so hate to waste a perfectly good point."},
          "Well, well. You will want to see my son now. He has been polishing his glasses all "
          "evening, which is a bad sign for you.",
          "There, there, dear. You were nearly there. I counted for you, in case you were "
          "wondering. Another game?"),
      MakeOpponent(
          "Fenwick Grimm", "The Grey Peddler", pcGrim, skSharp, 121, true, 100, 8,
          "The last match: a full game with muggins on, and Grim starts 8 holes ahead. He works "
          "out what your crib is worth and counts the cards you cannot have.",
          {"Evening. Fenwick Grimm. Fair prices, fair play, and no luck involved: that is how I "
           "run a table, and how I run a store when the Lady lets me.",
           "You beat my pup, my scout, my brawler and my mother. I would think poorly of myself "
           "if I did not try.",
           "A hundred and twenty-one. Muggins on. Mind the moon, friend."},
          "Fair is fair. You took it clean.",
          "That is the game, friend. Come back when you have more coin and fewer mistakes. I do "
          "not do credit and I do not do luck."),
  };
  // A reference is enough because the static array outlives the call; GetOpponent makes the copy
  // that callers receive.
  return opponents;
}

// Shown in this order the first time the campaign is opened. The number of pages is taken from the
// array, so a page can be added here alone, as long as the whole story still fits in
// MaxStoryPages; QueuePage drops what does not fit.
const TStoryPage IntroPages[] = {
    {pcForest, "The forest",
     "You have walked since dusk. The trees close in on both sides, the path is a rumour, and "
     "something has been keeping pace with you, just out of sight."},
    {pcDen, "The den",
     "Paw prints, wide as your hand, lead you to a den built into the hill. The doorway leans "
     "like a howl caught in the middle. There is a warm light inside, and a smell of pipe smoke, "
     "and, faintly, of cards."},
    {pcCabin, "The cabin",
     "Behind the den the ground has swallowed half of a log cabin. The roof wears moss like a "
     "hat, the door hangs crooked, and a lantern glows in the one window. A sign by the step "
     "says OPEN."},
    {pcQueen, "Lady Carmilla Nox",
     "Come in, darling. Mind the step; the floor sinks a little each year. I keep the shop. The "
     "wolves who live under the hill keep the card tables, and every one of them will want a "
     "game of cribbage with whoever walks in."},
    {pcQueen, "Lady Carmilla Nox",
     "Win, and they pay in coin. Coin buys you advice at my counter. Lose, and they will only "
     "ask you to sit down again. They are very fond of company. Begin with the pup; it will be "
     "kind to you."},
};

// These follow the wolf's own page and the Lady's reward page in the same queue, so a completed
// campaign needs room for five pages. The half coin promised on the last page is only text; the
// amount paid comes from RewardFor.
const TStoryPage EndPages[] = {
    {pcGrim, "Fenwick Grimm",
     "Well. Fair is fair, friend: that was a fair game and you won it. The door of the den stays "
     "open to you, and so does the cabin. Mind the moon on your way home."},
    {pcQueen, "Lady Carmilla Nox",
     "Four wolves and the old grey one himself. I have not seen anyone do that in two hundred "
     "years, and I was counting. Come back, darling. The shop is always open, and I do so hate "
     "an empty table."},
    {pcCabin, "The end, for now",
     "The lantern burns in the window of the buried cabin, and the path home is a little easier "
     "to see than it was. You can still play any of the family again, for half the coin."},
};

// One row of the shop. The pointers refer to string literals, which live as long as the program,
// and GoodName and GoodText turn them into strings for the caller.
struct TGoodInfo {
  const char* Name;
  int Price;
  const char* Text;
};

// The order is fixed by Good(): the hint must stay in row 0 and the head start in row 1, or names,
// prices and texts would change places.
const TGoodInfo Goods[] = {
    {"A whisper", 25,
     "Advice, darling, whispered once: which cards to give the crib, or which to play. Use it "
     "in a match."},
    {"A head start", 60,
     "Ten holes ahead before the first card is dealt. I do like to see the underdog bite."},
};

// The size 3 belongs to Mod3: a fourth line in this list or the two below would never be shown
// unless the divisor changed with it.
const char* const Greetings[3] = {
    "Welcome back, darling. Mind the shelves; some of them bite.",
    "Spend what the wolves have given you. Gold is so much nicer in a pocket that is not yours.",
    "Look all you like. I have all night. I have, in fact, all of them."};
// Chosen by the same running counter as the greetings. If the shop opens at counter 4 it shows
// Greetings[1], and a purchase right after, at 5, shows BoughtLines[2].
const char* const BoughtLines[3] = {"Delightful. I shall pretend I did not enjoy that.",
                                    "A fine choice. Do try to survive long enough to use it.",
                                    "Yours. Handle it gently, or do not; I never get the returns."};
// Spoken when Buy refuses. The counter moves on then as well, so pressing the button again without
// enough coins gives another line.
const char* const TooPoorLines[3] = {"Not enough, darling. Win a match or two and come back.",
                                     "I do not do credit. I did once. He is under the floor.",
                                     "Your purse is as empty as my gaze. Go and play."};

// The last page also stands for every index outside the list.
template <size_t N>
const TStoryPage& PageOrLast(const TStoryPage (&pages)[N], int index) {
  // N is cast to int so that the comparison stays signed; compared as size_t, a negative index
  // would turn into a huge number. With the five intro pages, both -1 and 5 give pages[4].
  return index >= 0 && index < static_cast<int>(N) ? pages[index] : pages[N - 1];
}

// Only gdHead selects row 1; any other value falls back to the hint in row 0, so a third good
// needs a change here as well as a new row.
const TGoodInfo& Good(TGood good) { return Goods[good == gdHead ? 1 : 0]; }

// n mod 3, also for a negative counter.
int Mod3(int n) { return (n % 3 + 3) % 3; }

}  // namespace

// An index below the range gives the first wolf and one above it the last, so a lookup never
// leaves the array. Whether the wolf may be played is a separate question, which ChooseOpponent
// puts to IsUnlocked.
TOpponent GetOpponent(int index) { return Opponents()[std::clamp(index, 0, OpponentCount - 1)]; }

// Takes what stands before the first space: "Pip Grimm" becomes "Pip". With no space, find returns
// npos and substr keeps the whole name.
std::string ShortName(const TOpponent& opponent) {
  return opponent.Name.substr(0, opponent.Name.find(' '));
}

// Loop bound for OpenCampaign and UpcomingPictures. They must stop here, since IntroPage answers a
// larger index with the last page again instead of failing.
int IntroPageCount() { return static_cast<int>(std::size(IntroPages)); }
TStoryPage IntroPage(int index) { return PageOrLast(IntroPages, index); }
int EndPageCount() { return static_cast<int>(std::size(EndPages)); }
TStoryPage EndPage(int index) { return PageOrLast(EndPages, index); }

std::string GoodName(TGood good) { return Good(good).Name; }
// The only source of the price in this file: the good's text does not name it, so changing the
// number in the table is enough here.
int GoodPrice(TGood good) { return Good(good).Price; }
std::string GoodText(TGood good) { return Good(good).Text; }

// The counter may be any int. Mod3 brings it into 0 to 2 even below zero: for -1 the remainder is
// -1, adding 3 gives 2, and the third line is shown.
std::string ShopGreeting(int n) { return Greetings[Mod3(n)]; }
std::string BoughtLine(int n) { return BoughtLines[Mod3(n)]; }
std::string TooPoorLine(int n) { return TooPoorLines[Mod3(n)]; }

}  // namespace pegloft
