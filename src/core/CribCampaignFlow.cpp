// The campaign flow: the story queue and where it leads, the hub, the shop,
// and a match against a wolf from its set-up to its booking and its pages.
#include <algorithm>

#include "core/CribController.h"

namespace pegloft {

namespace {

// Goods promises "Ten holes" in words, so the two must change together.
constexpr int HeadStartPoints = 10;

std::string WonLadyText(int coins) {
  return "You take " + std::to_string(coins) +
         " coins. Spend them at my counter, darling; I have things that bite less than the wolves "
         "do.";
}
constexpr const char* LostLadyText =
    "No coin this time. Sit down again whenever you like: the wolves never tire of company.";

}  // namespace

// Appends to the queue that StoryNext walks through. A full queue drops the page silently, and the
// caller must set PageCount to 0 before the first page of a new story.
void TCribController::QueuePage(TPicture picture, const std::string& title,
                                const std::string& text) {
  if (PageCount >= MaxStoryPages) return;
  StoryPages[PageCount++] = {picture, title, text};
}

// Outside the queue it gives the cabin with no words. StoryNext leaves PageIndex equal to
// PageCount after the last page, so this case does occur.
TStoryPage TCribController::CurrentPage() const {
  if (PageIndex < 0 || PageIndex >= PageCount) return {pcCabin, "", ""};
  return StoryPages[PageIndex];
}

// Works out from the current state which campaign pictures may be shown next and lists each pair
// of screen and picture once, the nearest first. It changes nothing, and gives an empty list
// during a game that is not a campaign match.
std::vector<TPicturePlace> TCribController::UpcomingPictures() const {
  std::vector<TPicturePlace> places;
  const auto add = [&](TCampScreen screen, TPicture picture) {
    const TPicturePlace place{screen, picture};
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  const auto addWolves = [&] {
    for (int i = 0; i < OpponentCount; ++i)
      if (IsUnlocked(Campaign, i)) add(csStory, GetOpponent(i).Picture);
  };
  const auto addShop = [&] {
    for (TPicture p : {pcQueen, pcQueenFangs, pcQueenCup}) add(csStore, p);
  };
  if (Mode == mdMenu && !Campaign.Started) {
    for (int i = 0; i < IntroPageCount(); ++i) add(csStory, IntroPage(i).Picture);
  } else if (Mode == mdCampaign && CampScreen == csStory) {
    for (int i = std::max(PageIndex, 0); i < PageCount; ++i) add(csStory, StoryPages[i].Picture);
    // This story leads to the match and not to the hub, so the hub's picture is not added.
    if (AfterStory == asMatch) return places;
  } else if (Mode == mdCampaign && CampScreen == csStore) {
    addShop();
  } else if (CampMatch) {
    add(csStory, GetOpponent(CampOpp).Picture);
    // The Lady's page after the match shows the cup for a win and the plain picture for a loss;
    // the result is still open, so both are listed.
    for (TPicture p : {pcQueenCup, pcQueen}) add(csStory, p);
    // With all wolves but one beaten and CampOpp not among them, CampOpp is the one left, so the
    // end pages may follow.
    const auto beaten = std::count(Campaign.Beaten.begin(), Campaign.Beaten.end(), true);
    if (!Campaign.Beaten[CampOpp] && beaten == OpponentCount - 1)  // a win ends the story
      for (int i = 0; i < EndPageCount(); ++i) add(csStory, EndPage(i).Picture);
  } else if (Mode != mdCampaign && Mode != mdMenu) {
    return places;
  }
  add(csHub, pcCabin);
  if (Mode == mdCampaign && CampScreen == csHub) {
    addShop();
    addWolves();
  }
  return places;
}

void TCribController::OpenCampaign() {
  CampMatch = false;
  Mode = mdCampaign;
  if (Campaign.Started) {
    CampScreen = csHub;
    return;
  }
  // Marked and saved before the first page is shown, so leaving the introduction halfway does not
  // bring it back next time.
  Campaign.Started = true;
  SaveSettings();
  PageCount = 0;
  for (int i = 0; i < IntroPageCount(); ++i) {
    const TStoryPage p = IntroPage(i);
    QueuePage(p.Picture, p.Title, p.Text);
  }
  ShowStory(asHub);
}

// The pages must already be queued; this only goes back to the first one and notes where the last
// one leads.
void TCribController::ShowStory(TAfterStory after) {
  PageIndex = 0;
  AfterStory = after;
  CampScreen = csStory;
  Mode = mdCampaign;
}

void TCribController::StoryNext() {
  if (Mode != mdCampaign || CampScreen != csStory) return;
  // Steps first and compares after: with three pages the third press makes PageIndex 3, which ends
  // the story.
  ++PageIndex;
  if (PageIndex < PageCount) return;
  if (AfterStory == asMatch)
    StartCampaignMatch();
  else
    CampScreen = csHub;
}

void TCribController::ChooseOpponent(int index) {
  if (!IsUnlocked(Campaign, index)) return;
  CampOpp = index;
  const TOpponent o = GetOpponent(index);
  PageCount = 0;
  for (int i = 0; i < o.IntroCount; ++i)
    QueuePage(o.Picture, o.Name + ", " + o.Title, o.IntroLines[i]);
  // Skunk level 0 gives the reward for a plain win; the amount booked later uses the real level.
  QueuePage(
      o.Picture, "The match",
      o.Blurb + " Win, and you take " + std::to_string(RewardFor(Campaign, index, 0)) + " coins.");
  ShowStory(asMatch);
}

void TCribController::StartCampaignMatch() {
  const TOpponent o = GetOpponent(CampOpp);
  // While the flag is set the saved skill is kept. Without it, a second match would store the
  // previous wolf's skill as the one to go back to.
  if (!SkillSaved) {
    SavedSkill = static_cast<TSkill>(ConfigSkill);
    SkillSaved = true;
  }
  ConfigSkill = o.Skill;

  Game = LocalGame.get();
  // The local match "Back" would resume is gone: this one replaced it.
  ResumeLocal = false;
  LocalGame->NewGame(2, false, o.Target, NewSeed());
  LocalGame->Muggins = o.Muggins;
  if (o.HeadStart > 0) {
    // The wolf holds side 1 and the player side 0, so Fenwick begins at 8.
    LocalGame->Scores[1] = o.HeadStart;
    LocalGame->PrevScores[1] = 0;
  }
  // The bought head start is spent and saved as the match begins, so leaving the match does not
  // give it back.
  if (UseHeadStart && Campaign.Heads > 0) {
    --Campaign.Heads;
    LocalGame->Scores[0] = HeadStartPoints;
    LocalGame->PrevScores[0] = 0;
    SaveSettings();
  }
  UseHeadStart = false;

  CampMatch = true;
  ResultBooked = false;
  CampWon = false;
  FirstWin = false;
  CampReward = 0;
  ExplainKey = 0;
  ShowKey = 0;
  ClaimKey = 0;
  SetSeed(AiRng, NewSeed());
  BeginMatch(true);
}

// Books a finished match once: ResultBooked turns further calls away, so coins are not paid twice.
void TCribController::RecordCampaignResult() {
  if (!CampMatch || ResultBooked || !LocalGame->IsOver()) return;
  const TCribGame& g = *LocalGame;
  CampWon = g.SideOf(0) == g.Winner;
  // Must be read before RecordResult updates the campaign, or a first win could no longer be told
  // from a repeat.
  FirstWin = CampWon && !Campaign.Beaten[CampOpp];
  CampReward = CampWon ? RewardFor(Campaign, CampOpp, g.SkunkLevel(g.SideOf(1))) : 0;
  RecordResult(Campaign, CampOpp, CampWon, CampReward);
  ResultBooked = true;
  SaveSettings();
}

// Needs the result booked first, since it reads CampWon, CampReward and FirstWin. It clears
// CampMatch at the end, so a second press does nothing.
void TCribController::AfterMatchStory() {
  if (!CampMatch || !ResultBooked) return;
  const TOpponent o = GetOpponent(CampOpp);
  PageCount = 0;
  QueuePage(o.Picture, o.Name, CampWon ? o.WinLines[0] : o.LoseLines[0]);
  if (CampWon)
    QueuePage(pcQueenCup, "Lady Carmilla Nox", WonLadyText(CampReward));
  else
    QueuePage(pcQueen, "Lady Carmilla Nox", LostLadyText);
  // Only the first win over the last wolf completes the campaign.
  if (CampWon && FirstWin && IsComplete(Campaign)) {
    for (int i = 0; i < EndPageCount(); ++i) {
      const TStoryPage p = EndPage(i);
      QueuePage(p.Picture, p.Title, p.Text);
    }
  }
  CampMatch = false;
  GameInProgress = false;
  ShowStory(asHub);
}

void TCribController::BackToHub() {
  // A campaign match left is over: nothing may resume it elsewhere.
  if (CampMatch) GameInProgress = false;
  CampMatch = false;
  Mode = mdCampaign;
  CampScreen = csHub;
  // The screen is set before this, so that the regions are built for the hub.
  BuildRegions();
  Changed();
}

void TCribController::OpenShop() {
  ++ShopCounter;
  ShopLine = ShopGreeting(ShopCounter);
  ShopPicture = pcQueen;
  CampScreen = csStore;
}

// Buy decides whether the coins suffice, and only a purchase is saved; a refusal changes just the
// line, picture and sound.
void TCribController::BuyGood(TGood good) {
  ++ShopCounter;
  if (Buy(Campaign, good)) {
    ShopLine = BoughtLine(ShopCounter);
    ShopPicture = pcQueenCup;
    EmitSound(snScore);
    SaveSettings();
  } else {
    ShopLine = TooPoorLine(ShopCounter);
    ShopPicture = pcQueenFangs;
    EmitSound(snCount);
  }
}

// Marks the advised cards through Sel1 and Sel2 and leaves playing them to the player. The hint is
// taken off only once there is advice, so each early return costs nothing.
void TCribController::UseHint() {
  if (!CampMatch || Campaign.Hints <= 0) return;
  const TCribGame& g = *Game;
  // A copy, so that asking never changes what the computer does later.
  TRng rng = AiRng;
  if (g.Phase == phDiscard && g.CanDiscard(0)) {
    int i = -1, j = -1;
    ChooseDiscard(g, 0, rng, skNormal, i, j);
    Sel1 = i;
    // Where only one card goes to the crib, the second selection is cleared with -1.
    Sel2 = g.DiscardCount() == 2 ? j : -1;
  } else if (g.Phase == phPlay && g.Turn == 0) {
    const int i = ChoosePlay(g, 0, rng, skNormal);
    if (i < 0) return;
    Sel1 = i;
    Sel2 = -1;
  } else {
    return;  // nothing to advise on: the whisper is kept
  }
  --Campaign.Hints;
  SaveSettings();
  EmitSound(snScore);
}

// True means the action belongs to the campaign, even when a guard kept it from doing anything;
// false leaves it to the caller.
bool TCribController::DoCampaignAction(TAction action) {
  const bool onScreen = Mode == mdCampaign;
  switch (action) {
    case acMenuCampaign:
      OpenCampaign();
      break;
    case acStoryNext:
      StoryNext();
      break;
    case acCampOpp0:
    case acCampOpp1:
    case acCampOpp2:
    case acCampOpp3:
    case acCampOpp4:
      // The subtraction gives the wolf's index, so the five actions must stay consecutive and in
      // the order of the opponents: acCampOpp2 is 2, Barnaby.
      if (onScreen && CampScreen == csHub) ChooseOpponent(action - acCampOpp0);
      break;
    case acCampStore:
      if (onScreen) OpenShop();
      break;
    case acCampHead:
      if (Campaign.Heads > 0) UseHeadStart = !UseHeadStart;
      break;
    case acCampBuyHint:
    case acCampBuyHead:
      if (onScreen && CampScreen == csStore) BuyGood(action == acCampBuyHint ? gdHint : gdHead);
      break;
    case acCampStoreBack:
      CampScreen = csHub;
      break;
    case acCampContinue:
      AfterMatchStory();
      break;
    case acCampHint:
      UseHint();
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace pegloft
