// The controller's core: construction, the window's entry points, keys, text
// answers and the action dispatcher.
#include "core/CribController.h"

#include <chrono>

#include "net/CribClient.h"
#include "storage/TextIni.h"

namespace pegloft {

// There is no public server: the one a player or a friend runs with
// pegloft-server, here or typed in as host:8766.
const char* const DefaultServer = "localhost:8766";

const char* const QuickPhrases[8] = {"Good game!", "Nice hand!",     "Ouch!",      "Your turn?",
                                     "Thanks!",    "Fifteen two...", "Good luck!", "Muggins!"};

namespace {

constexpr const char* CheatPhrase = "marblesandpigeon";
constexpr int CheatCoins = 900;
constexpr size_t MaxCheatBuffer = 16;

}  // namespace

TCribController::TCribController()
    : LocalGame(std::make_unique<TCribGame>()),
      NetGame(std::make_unique<TCribGame>()),
      ServerText(DefaultServer) {
  Game = LocalGame.get();
  SetSeed(AiRng, 4242);
  ResetCampaign(Campaign);
}

TCribController::~TCribController() = default;

void TCribController::Resize(int w, int h) {
  PaintW = w;
  PaintH = h;
  ComputeLayout();
  BuildRegions();
  Changed();
}

void TCribController::Start() {
  SeedRng.seed(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                     std::chrono::system_clock::now().time_since_epoch().count()));
  LoadSettings();
  LoadOnlineState();
  Mode = mdMenu;
  // A seat an earlier run left open is offered at once: after a crash the
  // player wants it back more than anything the menu has.
  if (HasRejoinOffer()) {
    Mode = mdOnline;
    OnlineScreen = osRejoin;
  }
  SetSeed(AiRng, NewSeed());
  BuildRegions();
  Changed();
}

void TCribController::Click(int x, int y) {
  const int i = HitTest(x, y);
  if (i < 0) return;
  // A keyboard player who clicks carries on from what was clicked.
  if (Focus.Visible) Focus = {i, Regions[i].Action, Regions[i].Index, true, true};
  DoAction(Regions[i].Action, Regions[i].Index, x);
}

void TCribController::KeyPress(const std::string& name) {
  if (Mode == mdMenu && name.size() == 1) {
    const char c = name[0];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
      KeyLetter(lower);
      return;
    }
  }
  // The perfect-29 celebration is modal: its full-screen click is the way
  // out. Leaving under it would show a menu whose buttons it still covers.
  if (name == "Escape" && Mode == mdPlaying && !OnlineGame && PerfectMs < 0) {
    if (CampMatch)
      BackToHub();
    else
      BackToMenu();
    return;
  }
  KeyNavigate(name);
}

void TCribController::KeyLetter(char letter) {
  CheatBuffer += letter;
  if (CheatBuffer.size() > MaxCheatBuffer)
    CheatBuffer.erase(0, CheatBuffer.size() - MaxCheatBuffer);
  if (CheatBuffer != CheatPhrase) return;
  CheatBuffer.clear();
  AddCoins(Campaign, CheatCoins);
  SaveSettings();
  StatusText = "Cheat mode: " + std::to_string(CheatCoins) + " campaign coins added (you have " +
               std::to_string(Campaign.Coins) + ").";
  EmitSound(snScore);
  Changed();
}

void TCribController::AnswerText(int tag, const std::string& text) {
  switch (tag) {
    case 1:
      PlayerName = SanitizeName(text);
      SaveSettings();
      break;
    case 2:
      ServerText = TrimBlanks(text);
      SaveSettings();
      break;
    case 3:
      JoinByCode(text);
      break;
    case 5: {
      const std::string code = UpperAscii(TrimBlanks(text));
      if (!code.empty()) OnlineCommand("watch " + code);
      break;
    }
    case 6:
      SendChat(text);
      // A chat command answers in the panel, which stays open for it.
      if (text.empty() || text[0] != '/') ChatOpen = false;
      break;
    case 7:
      SubmitPerfect(text);
      break;
    default:
      break;
  }
  BuildRegions();
  Changed();
}

std::string TCribController::SanitizeName(const std::string& s) {
  std::string t = TrimBlanks(s);
  if (t.size() > MaxNameBytes) {
    // Back to the start of a UTF-8 character the cut would split, so no lone
    // lead byte is left at the end.
    size_t n = MaxNameBytes;
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    t.resize(n);
  }
  std::string out;
  for (const char c : t) {
    if (!IsControlByte(c)) out += c;
  }
  // The cut may end on a blank, which the file would lose: the name is the
  // same after a restart only without it.
  out = TrimBlanks(out);
  return out.empty() ? "Player" : out;
}

int TCribController::NewSeed() {
  std::uniform_int_distribution<int> d(0, 1999999999);
  return d(SeedRng) + 1;
}

void TCribController::Changed() {
  if (OnChange) OnChange();
}

void TCribController::EmitSound(TSoundKind kind) {
  if (ConfigSound && OnSound && !Replaying) OnSound(kind);
}

void TCribController::AskText(int tag, const std::string& prompt, const std::string& defaultText) {
  if (OnAskText) OnAskText(tag, prompt, defaultText);
}

int TCribController::MenuSkill() const {
  if (!SkillSaved) return ConfigSkill;
  return SavedSkill == skEasy || SavedSkill == skExpert ? SavedSkill : skNormal;
}

void TCribController::RestoreSkill() {
  ConfigSkill = MenuSkill();
  SkillSaved = false;
}

void TCribController::BackToMenu() {
  if (CampMatch) GameInProgress = false;  // a campaign match is not resumed
  CampMatch = false;
  RestoreSkill();
  Mode = mdMenu;
  BuildRegions();
  Changed();
}

void TCribController::ResumeLocalMatch() {
  Game = LocalGame.get();
  Mode = LocalGame->IsOver() ? mdOver : mdPlaying;
}

void TCribController::DoAction(TAction action, int index, double x) {
  StatusText.clear();
  CheatBuffer.clear();
  switch (action) {
    case acMenuPlayers2:
    case acMenuPlayers3:
    case acMenuPlayers4:
      ConfigPlayers = 2 + (action - acMenuPlayers2);
      break;
    case acMenuTeams:
      ConfigTeams = !ConfigTeams;
      break;
    case acMenuTarget121:
      ConfigTarget = 121;
      break;
    case acMenuTarget61:
      ConfigTarget = 61;
      break;
    case acMenuSkillEasy:
      ConfigSkill = 0;
      break;
    case acMenuSkillNormal:
      ConfigSkill = 1;
      break;
    case acMenuSkillExpert:
      ConfigSkill = skExpert;
      break;
    case acMenuStart:
      StartLocalMatch();
      break;
    case acGoOnline:
      Mode = mdOnline;
      OnlineScreen = HasRejoinOffer() ? osRejoin : osConnect;
      break;
    case acRejoin:
      if (HasRejoinOffer()) RejoinRoom(RejoinCode, RejoinToken);
      break;
    case acForgetRejoin:
      ForgetRejoin();
      break;
    case acSendPerfect:
      SendPerfectEntry();
      break;
    case acBackToMenu:
      // From the room screen of a game still on, back is the game's table.
      if (OnlineGame && Mode == mdOnline) {
        Mode = Game->IsOver() ? mdOver : mdPlaying;
        break;
      }
      if (OnlineGame) LeaveOnlineGame();
      if (ResumeLocal) {
        ResumeLocalMatch();
      } else {
        BackToMenu();
      }
      break;
    case acName:
      AskText(1, "Your name", PlayerName);
      break;
    case acServer:
      AskText(2, "Server (host:port)", ServerText);
      break;
    case acCreate:
      OnlineCommand("create");
      break;
    case acJoin:
      AskText(3, "Room code", "");
      break;
    case acWatch:
      AskText(5, "Room code to watch", "");
      break;
    case acQuick:
      if (EnsureClient()) {
        SaveSettings();
        OnlineCommand("quick");
      }
      break;
    case acListRooms:
      ListRooms();
      break;
    case acCopyInvite:
      if (OnCopyText) OnCopyText(InviteText());
      break;
    case acChatOpen:
      ChatOpen = !ChatOpen;
      UnreadChat = 0;
      break;
    case acChatType:
      AskText(6, "Say something (/block NAME hides one person)", "");
      break;
    case acChatClose:
      ChatOpen = false;
      BlockPickerOpen = false;
      break;
    case acChatMute:
      ChatMuted = !ChatMuted;
      SaveSettings();
      break;
    case acChatBlock:
      BlockPickerOpen = true;
      break;
    case acChatBlockDone:
      BlockPickerOpen = false;
      break;
    case acPhrase0:
    case acPhrase1:
    case acPhrase2:
    case acPhrase3:
    case acPhrase4:
    case acPhrase5:
    case acPhrase6:
    case acPhrase7:
      if (Client) Client->Say(QuickPhrases[action - acPhrase0]);
      ChatOpen = false;
      break;
    case acBlock0:
    case acBlock1:
    case acBlock2:
    case acBlock3:
    case acBlock4:
    case acBlock5:
    case acBlock6:
    case acBlock7: {
      const int k = action - acBlock0;
      if (k < CandidateCount) SetBlocked(Candidates[k], !IsBlocked(Candidates[k]));
      break;
    }
    case acCard:
      CardClicked(index);
      break;
    case acDiscardConfirm:
      ConfirmDiscard();
      break;
    case acCut:
      CutAt(x);
      break;
    case acAck:
      if (Game->Phase == phShow) HumanMove(mkContinue, 0);
      break;
    case acLeaveGame:
      if (OnlineGame) {
        LeaveOnlineGame();
      } else if (CampMatch) {
        BackToHub();
      } else {
        BackToMenu();
      }
      break;
    case acMenuMuggins:
      ConfigMuggins = !ConfigMuggins;
      break;
    case acMenuLearning:
      ConfigLearning = !ConfigLearning;
      SaveSettings();
      break;
    case acMenuSound:
      ConfigSound = !ConfigSound;
      SaveSettings();
      EmitSound(snCount);
      break;
    case acClaimMinus:
      if (ClaimValue > 0) --ClaimValue;
      break;
    case acClaimPlus:
      if (ClaimValue < 29) ++ClaimValue;
      break;
    case acClaim:
      if (Game->Phase == phShow) HumanMove(mkClaim, ClaimValue);
      break;
    case acCallMuggins:
      if (Game->Phase == phShow) HumanMove(mkMuggins, 0);
      break;
    case acCampMenu:
      BackToMenu();
      break;
    case acPerfectDone:
      if (PerfectMs > PerfectMinTime) ClosePerfect();
      break;
    default:
      // Room, seat and room-setting actions go to the online client; the
      // rest are the campaign's own.
      if (!DoOnlineAction(action)) DoCampaignAction(action);
      break;
  }
  BuildRegions();
  Changed();
}

}  // namespace pegloft
