// The controller: every piece of the program's state and the only object the
// window talks to. The window feeds it the surface size, clicks, key names,
// text answers and elapsed time; it answers through five callbacks. The
// renderer reads its public fields and never writes them. No toolkit here.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ai/CribAI.h"
#include "campaign/CribCampaign.h"
#include "core/CribGeometry.h"
#include "rules/Crib.h"
#include "sound/CribSound.h"

namespace pegloft {

class TNetLink;
class TCribClient;
struct TNetMove;

enum TMode { mdMenu, mdPlaying, mdOver, mdOnline, mdCampaign };
enum TCampScreen { csStory, csHub, csStore };
enum TAfterStory { asHub, asMatch };
// osRejoin offers back the seat an earlier run of the game left open.
enum TOnlineScreen { osConnect, osLobby, osRejoin };

// Every clickable thing maps to one of these; the numbers are stable.
enum TAction : int {
  acNone = 0,
  acMenuPlayers2 = 1,
  acMenuPlayers3 = 2,
  acMenuPlayers4 = 3,
  acMenuTeams = 4,
  acMenuTarget121 = 5,
  acMenuTarget61 = 6,
  acMenuSkillEasy = 7,
  acMenuSkillNormal = 8,
  acMenuStart = 9,
  acGoOnline = 10,
  acBackToMenu = 11,
  acName = 12,
  acServer = 13,
  acCreate = 14,
  acJoin = 15,
  acWatch = 16,
  acQuick = 17,
  acListRooms = 18,
  acRefreshRooms = 19,
  acRoom0 = 20,
  acRoom1 = 21,
  acRoom2 = 22,
  acRoom3 = 23,
  acRoom4 = 24,
  acRoom5 = 25,
  acRoom6 = 26,
  acRoom7 = 27,
  acSeat0 = 28,
  acSeat1 = 29,
  acSeat2 = 30,
  acSeat3 = 31,
  acCfgPlayers2 = 32,
  acCfgPlayers3 = 33,
  acCfgPlayers4 = 34,
  acCfgTeams = 35,
  acCfgTarget121 = 36,
  acCfgTarget61 = 37,
  acCfgSkillEasy = 38,
  acCfgSkillNormal = 39,
  acCfgTimer0 = 40,
  acCfgTimer30 = 41,
  acCfgTimer60 = 42,
  acCfgTimer90 = 43,
  acCfgTimer120 = 44,
  acCfgPublic = 45,
  acOnStart = 46,
  acLeaveRoom = 47,
  acRematch = 48,
  acCopyInvite = 49,
  acChatOpen = 50,
  acChatType = 51,
  acChatClose = 52,
  acChatMute = 53,
  acChatBlock = 54,
  acChatBlockDone = 55,
  acPhrase0 = 56,
  acPhrase1 = 57,
  acPhrase2 = 58,
  acPhrase3 = 59,
  acPhrase4 = 60,
  acPhrase5 = 61,
  acPhrase6 = 62,
  acPhrase7 = 63,
  acBlock0 = 64,
  acBlock1 = 65,
  acBlock2 = 66,
  acBlock3 = 67,
  acBlock4 = 68,
  acBlock5 = 69,
  acBlock6 = 70,
  acBlock7 = 71,
  acCard = 72,
  acDiscardConfirm = 73,
  acCut = 74,
  acAck = 75,
  acLeaveGame = 76,
  acMenuMuggins = 77,
  acMenuLearning = 78,
  acMenuSound = 79,
  acCfgMuggins = 80,
  acClaimMinus = 81,
  acClaimPlus = 82,
  acClaim = 83,
  acCallMuggins = 84,
  acMenuCampaign = 85,
  acStoryNext = 86,
  acCampOpp0 = 87,
  acCampOpp1 = 88,
  acCampOpp2 = 89,
  acCampOpp3 = 90,
  acCampOpp4 = 91,
  acCampStore = 92,
  acCampHead = 93,
  acCampBuyHint = 94,
  acCampBuyHead = 95,
  acCampStoreBack = 96,
  acCampContinue = 97,
  acCampHint = 98,
  acCampMenu = 99,
  acPerfectDone = 100,
  acMenuSkillExpert = 101,
  acCfgSkillExpert = 102,
  acRejoin = 103,
  acForgetRejoin = 104,
  acSendPerfect = 105
};
constexpr int ActionCount = 106;

enum TRegionKind { rkButton = 0, rkToggle = 1, rkChoice = 2, rkCard = 3 };

// One clickable thing; the list order is the drawing order.
struct TRegion {
  TAction Action = acNone;
  int Index = -1;  // hand position for rkCard regions, -1 otherwise
  TRectF Rect;
  std::string Caption;
  bool On = false;
  bool Enabled = true;
  TRegionKind Kind = rkButton;
};

// The keyboard's focus: the region Enter or Space acts on. It is found again
// after every rebuild by its action and index.
struct TKeyFocus {
  int Region = -1;  // index into Regions; -1 until the keyboard is used
  TAction Action = acNone;
  int Index = -1;
  // Put there by the player. Otherwise it only fell back to the first enabled
  // region, and follows the first enabled region as the screen changes.
  bool Chosen = false;
  bool Visible = false;  // the ring shows once the keyboard has been used
};

// The table's geometry for one surface size.
struct TCribLayout {
  int Width = 0;
  int Height = 0;
  TRectF BoardRect;
  TRectF PlayRect;
  TRectF HandRect;
  TRectF BarRect;
  TRectF DeckRect;
  TRectF CornerRect;
  TRectF LogRect;
  TRectF PanelRect;
  // Above the board, clear of the top corner's button: the table's notice.
  TRectF NoticeRect;
  bool Portrait = false;
  double CardW = 0;
  double CardH = 0;
  double CardGap = 0;
};

// The geometry of one campaign screen: its picture and text panel, the shop's
// item rows and the top-left button. Regions and drawing both take it from
// CampaignLayout, so they always agree.
struct TCampLayout {
  TRectF CampPictureRect;
  TRectF CampPanelRect;
  TRectF MenuPlace;
  double StoreRowTop = 0;
  double StoreRowHeight = 0;
};
TCampLayout CampaignLayout(const TCribLayout& layout, TCampScreen screen);

// A picture as one of the campaign screens shows it.
struct TPicturePlace {
  TCampScreen Screen = csStory;
  TPicture Picture = pcCabin;
  bool operator==(const TPicturePlace&) const = default;
};

// A chat line. Seat -1 is a spectator, -2 a notice of the program itself.
struct TChatLine {
  int Seat = 0;
  std::string Name;
  std::string Text;
};

// A chat line as the panel shows it: notices alone, spectators marked.
std::string ChatLineText(const TChatLine& line);

using TChangeEvent = std::function<void()>;
using TSoundEvent = std::function<void(TSoundKind kind)>;
using TAskTextEvent =
    std::function<void(int tag, const std::string& prompt, const std::string& defaultText)>;
using TCopyTextEvent = std::function<void(const std::string& text)>;
using TLinkFactory = std::function<std::unique_ptr<TNetLink>()>;

constexpr int MaxRegions = 48;
constexpr int MaxLogLines = 80;
constexpr int MaxBlocked = 24;
constexpr int MaxCandidates = 8;
constexpr int MaxChatLines = 24;
constexpr int MaxStoryPages = 10;
// The count of perfect hands stops here instead of wrapping round.
constexpr int MaxPerfectCount = 999999;

// Clocks of the table, in milliseconds.
constexpr double DealBannerTime = 1400;
constexpr double PegGlideTime = 550;
constexpr double ComputerDelay = 650;
constexpr double ExplainStepTime = 950;
constexpr double FirstSkunkSoundTime = 2900;
constexpr double SkunkSoundGap = 600;
constexpr double OverSceneTime = 7500;
constexpr double PerfectMinTime = 1200;
constexpr double PerfectMaxTime = 11000;
// The online screens' message: its text size and line step (three lines).
constexpr double MessageTextSize = 14;
constexpr double MessageLineStep = 17;
// How long a server's complaint (a refused seat, chatting too fast) shows.
constexpr double ComplaintTime = 6000;
// The longest the window waits between two network polls while online,
// when no line wakes it sooner: the clocks shown count in seconds.
constexpr int IdlePollMs = 1000;

extern const char* const DefaultServer;  // host:8766
inline constexpr const char* CatchingUp = "Catching up with the server...";

// The seats round a card table in the order play goes: South, West, North,
// East (a table of three leaves North out, one of two sits South and
// North). "Computer" for a seat the table does not have.
std::string CompassName(int players, int seat);

// The Hall of Fame's page: under the game's web site when the build names
// one, else on the server an entry went to ("https://" for a secure link).
std::string HallOfFameAddress(std::string_view web, const std::string& host, int port, bool secure);
extern const char* const QuickPhrases[8];

class TCribController {
 public:
  TCribController();
  ~TCribController();
  TCribController(const TCribController&) = delete;
  TCribController& operator=(const TCribController&) = delete;

  // --- State (read by the renderer; written only by the controller) ---
  TCribGame* Game = nullptr;  // points at LocalGame or NetGame
  std::unique_ptr<TCribGame> LocalGame;
  std::unique_ptr<TCribGame> NetGame;
  TMode Mode = mdMenu;
  int PaintW = 0;
  int PaintH = 0;
  TCribLayout Layout;
  std::array<TRegion, MaxRegions> Regions;
  int RegionCount = 0;
  int ConfigPlayers = 2;
  bool ConfigTeams = false;
  bool ConfigMuggins = false;
  bool ConfigLearning = false;
  bool ConfigSound = true;
  TCampaign Campaign;
  // Campaign flow.
  TCampScreen CampScreen = csHub;
  std::array<TStoryPage, MaxStoryPages> StoryPages;
  int PageCount = 0;
  int PageIndex = 0;
  TAfterStory AfterStory = asHub;
  int CampOpp = 0;
  bool CampMatch = false;
  bool ResultBooked = false;
  bool CampWon = false;
  bool FirstWin = false;
  int CampReward = 0;
  bool UseHeadStart = false;
  int ShopCounter = 0;
  std::string ShopLine;
  TPicture ShopPicture = pcQueen;
  bool SkillSaved = false;
  TSkill SavedSkill = skNormal;

  std::string CheatBuffer;
  // Perfect 29: PerfectMs is -1 while no celebration shows.
  double PerfectMs = -1;
  THand4 PerfectCards{-1, -1, -1, -1};
  int PerfectStarter = -1;
  std::string PerfectText;
  std::string PerfectProof;
  // The Hall of Fame name given for PerfectProof, kept until it can be sent.
  std::string PerfectName;
  bool AskNamePending = false;
  int PerfectCount = 0;
  std::string StatusText;
  // Learning-mode explanation of the hand being counted.
  int ExplainShown = 0;
  int ExplainKey = 0;
  int ShowKey = 0;
  double ExplainMs = 0;
  THandExplain Explain;
  int ClaimValue = 0;
  int ClaimKey = 0;
  int ConfigTarget = 121;
  int ConfigSkill = 1;  // the TSkill number: 0 easy, 1 normal, 6 (skExpert) the Expert
  bool GameInProgress = false;
  bool ResumeLocal = false;
  int Sel1 = -1;
  int Sel2 = -1;
  std::string Notice;
  std::array<std::string, MaxLogLines> Log;
  int LogCount = 0;
  int LastHandNo = 0;
  int LastEventNo = 0;
  bool OverStarted = false;
  double OverMs = 0;
  int SkunkSounds = 0;
  TSoundEvent OnSound;
  double DealBannerMs = 0;
  int ScoreAnimSide = -1;
  int ScoreAnimFrom = 0;
  int ScoreAnimTo = 0;
  double ScoreAnimMs = 0;
  double ComputerDelayMs = 0;
  TRng AiRng;
  TChangeEvent OnChange;
  // Online play.
  bool OnlineGame = false;
  int MySeat = 0;
  bool Watching = false;
  TOnlineScreen OnlineScreen = osConnect;
  std::unique_ptr<TCribClient> Client;  // made on the first online command
  TLinkFactory OnMakeLink;
  TAskTextEvent OnAskText;
  TCopyTextEvent OnCopyText;
  std::string PlayerName = "Player";
  std::string ServerText;
  int NextSeq = 0;
  bool AwaitingEcho = false;
  int LastRejectCount = 0;
  int ResyncCount = 0;
  std::string SavedToken;
  std::string SavedRoom;  // the room of SavedToken
  // The seat online.ini names from an earlier run, offered back until it is
  // taken, forgotten, refused or replaced by a new seat.
  std::string RejoinCode;
  std::string RejoinToken;
  // The notice stays until the player leaves: the game cannot go on.
  bool NoticeFinal = false;
  // The server's last complaint and how long it still shows.
  std::string Complaint;
  double ComplaintMs = 0;
  int SeenComplaint = 0;
  // How long each seat's person has been away, as the lobby lines tell.
  std::array<double, 4> AwayMs{};
  // Where the online screens write their message: a band no region covers.
  TRectF MessageRect;
  std::array<TChatLine, MaxChatLines> ChatLines;
  int ChatLineCount = 0;
  int UnreadChat = 0;
  std::string ChatRoom;
  bool ChatOpen = false;
  bool ChatMuted = false;
  std::array<std::string, MaxBlocked> Blocked;
  int BlockedCount = 0;
  bool BlockPickerOpen = false;
  std::array<std::string, MaxCandidates> Candidates;
  int CandidateCount = 0;
  // Makes seeds only (deals, computer choices); seeded from the clock by Start.
  std::mt19937 SeedRng;
  // Keyboard play (CribFocus.cpp).
  TKeyFocus Focus;
  // Narration lines written since construction; it never goes back, so a
  // reader of the log can tell which lines are new even after it scrolls.
  long long LogSerial = 0;
  // A rejoin's history is being told again: no sounds, no celebration, and
  // its lines are not news.
  bool Replaying = false;

  // --- What the window calls ---
  void Resize(int w, int h);
  void Start();
  void Click(int x, int y);
  void KeyPress(const std::string& name);
  void AnswerText(int tag, const std::string& text);
  void Tick(int ms);
  bool IsAnimating() const;
  void PollNetwork(int ms);
  bool IsOnline() const;
  // How long the window may wait before the next PollNetwork when no line
  // arrives first: a rejoin's countdown or a notice's end, at most IdlePollMs.
  int NetworkWaitMs() const;

  // --- Core ---
  void DoAction(TAction action, int index, double x);
  void Changed();
  void EmitSound(TSoundKind kind);
  void AskText(int tag, const std::string& prompt, const std::string& defaultText);
  static std::string SanitizeName(const std::string& s);
  int NewSeed();
  void BackToMenu();
  // Shows the local match in LocalGame again: its table, or its result when it is over.
  void ResumeLocalMatch();
  // Gives the menu back its own skill after a campaign match borrowed it.
  void RestoreSkill();
  // The menu's own skill (0 easy, 1 normal, 6 expert), even while a campaign match borrows
  // ConfigSkill.
  int MenuSkill() const;

  // --- Layout and regions ---
  void ComputeLayout();
  void AddRegion(TAction action, int index, const TRectF& rect, const std::string& caption,
                 TRegionKind kind, bool on, bool enabled);
  int HitTest(double x, double y) const;
  void BuildRegions();
  double ColumnWidth(int n, double f) const;
  double LeftMargin(double f) const;

  // --- Keyboard play (CribFocus.cpp) ---
  // Tab, ShiftTab, arrows, Enter and Space; false for any other key.
  bool KeyNavigate(const std::string& name);
  // After a rebuild: the focused region again, or the first enabled one.
  void RestoreFocus();
  // Region i acted on exactly as a click on its middle; nothing if disabled.
  void PressRegion(int i);

  // --- Local match flow and clocks ---
  void StartLocalMatch();
  void BeginMatch(bool fresh);
  int LocalSeat() const;
  bool IsComputerSeat(int seat) const;
  bool ComputerShouldAct() const;
  void ComputerMove();
  void HumanMove(int kind, int a);
  void SubmitMove(const TCribMove& move);
  void AfterMove(const std::array<int, 4>& oldScores);
  double DisplayedScore(int side) const;
  int SkunkedSide() const;
  double OverSeconds() const;
  // Identifies the hand being counted: HandNo * 8 + ShowIndex.
  int CurrentShowKey() const;
  // The four cards being counted at the show (the crib or ShowSeat's hand).
  THand4 ShowHand() const;
  void PrepareExplain();
  bool IsExplaining() const;
  int ExplainStep() const;
  // The game ended on a count of the show (a hand, a crib, muggins): that
  // count is still told, explained and celebrated.
  bool EndedByShow() const;
  // A hand of the show is on the table: the show itself, or the count that ended the game.
  bool CountingShow() const;
  // Learning mode is still telling the count item by item.
  bool ExplainRunning() const;
  // Whether the table shows the show panel (instead of the result at the end).
  bool ShowPanelVisible() const;
  bool IsCampaignMatch() const { return CampMatch; }

  // --- Campaign flow (CribCampaignFlow.cpp, regions in CribCampaignLayout.cpp) ---
  void OpenCampaign();
  void ShowStory(TAfterStory after);
  void StoryNext();
  void ChooseOpponent(int index);
  void StartCampaignMatch();
  // Books a finished campaign match once: coins, skunk bonus, Beaten.
  void RecordCampaignResult();
  void AfterMatchStory();
  // Leaves a campaign match for the hub without booking it.
  void BackToHub();
  void OpenShop();
  void BuyGood(TGood good);
  void UseHint();
  // Carries out a campaign action; false for any other action.
  bool DoCampaignAction(TAction action);
  void BuildCampaignRegions();
  // The story page shown: the queued one, or a bare cabin page outside the queue.
  TStoryPage CurrentPage() const;
  // The pictures the campaign shows now or may show after the player's next
  // steps, each once: the pages to come and where the story leads, the
  // cabin's wolves and the shop, the pages after a campaign match, or from
  // the menu the way in. The window scales them before they are needed.
  std::vector<TPicturePlace> UpcomingPictures() const;

  // --- Narration ---
  void AddLog(const std::string& line);
  std::string SeatName(int seat) const;
  bool IsLocalSeat(int seat) const;
  std::string Possessive(int seat) const;
  std::string DealerPossessive() const;
  std::string Verb(int seat, const std::string& verb) const;
  void NarrateEvent();
  void NarrateShow();
  void NarrateScore();
  // Learning mode: the best discard, worked out exactly, after the local
  // player's own (held: that seat's cards before it).
  void NarrateDiscardAdvice(int seat, const std::array<int, 6>& held, const TCribMove& move);

  // --- Learning mode's chances (CribChances.cpp) ---
  // The side's chance of winning as the game stands, 0..1; -1 where there is
  // no table (three or four players, a target without one).
  double WinChanceOf(int side) const;
  // What the board shows beside a side's score in learning mode ("63 %"), or
  // nothing.
  std::string ChanceText(int side) const;
  std::string DealBannerText() const;
  std::string WinnerText() const;
  std::string SkunkText() const;

  // --- Perfect 29 (CribPerfect.cpp) ---
  void OnPerfectHand(int seat, bool isCrib, const THand4& cards);
  void ClosePerfect();
  void SubmitPerfect(const std::string& text);
  // Sends the named entry the controller holds, on the room's own
  // connection when there is one (also once a pending rejoin is back), else
  // on a connection of its own.
  void SendPerfectEntry();
  // An entry held back because it could not be sent: the menu offers it.
  bool HasUnsentPerfect() const;
  void HandlePerfectAnswer();
  // The client gave an entry back (its connection is gone): told, and kept.
  void TakeBackPerfect();
  // The Hall of Fame's public page: the build's web address when it has one,
  // else the scores page of the server the entry went to.
  std::string HallOfFamePage() const;

  // --- Settings (settings.ini) ---
  void LoadSettings();
  void SaveSettings();
  // The parsing and writing halves of the two, without the file.
  void LoadSettingsText(const std::string& text);
  std::string SettingsFileText() const;
  // settings.ini exists but could not be read: this run plays with defaults
  // and never overwrites it.
  bool SettingsUnreadable = false;

  // --- Online play (CribOnline.cpp; chat in CribChat.cpp, regions in
  // CribOnlineLayout.cpp). Queries answer "nothing" until a client exists.
  bool EnsureClient();
  void OnlineCommand(const std::string& firstLine);
  // The answer to "Join by code...": the code (any case) and, when given
  // or kept in online.ini for that room, the seat's token.
  void JoinByCode(const std::string& text);
  void OnClientChange();
  void ProcessNetwork();
  void StartOnlineGame(int seed);
  bool ApplyNetMove(const TNetMove& move, bool quiet);
  bool ApplyNextLiveMove();
  void CatchUp();
  void SettleReplay();
  void Resync();
  void SendOnlineMove(const TCribMove& move);
  void SaveOnlineState();
  void DeleteOnlineState();
  // Reads online.ini at start: the seat an earlier run left open.
  void LoadOnlineState();
  bool HasRejoinOffer() const;
  // Takes back a seat by its token (the offer's, or one typed in).
  void RejoinRoom(const std::string& code, const std::string& token);
  void ForgetRejoin();
  // The server refused a seat back: online.ini goes, and the player is told.
  void RejoinRefused(const std::string& code);
  void LeaveOnlineGame();
  // Every rejoin failed (a server down longer than the retries): the seat
  // is still the player's, so leaving keeps online.ini and offers it back.
  bool SeatKeptOffline() const;
  // The room actions that go to the client; false for any other action.
  bool DoOnlineAction(TAction action);
  void ListRooms();
  bool CanChat() const;
  bool IsBusy() const;
  std::string ClientError() const;
  // The line the online screens show: the offer, an error, a game that
  // cannot go on, or a server gone quiet.
  std::string OnlineMessage() const;
  // What the table says when there is no notice: a server gone quiet, or
  // seated people whose connection is gone, with how long (withClock).
  std::string PresenceText(bool withClock = true) const;
  // The game cannot go on (lost, out of step, replaced): the table says so
  // and offers Leave.
  void EndGameNotice(const std::string& text);
  // From ProcessNetwork: complaints for a moment, the end of a game for good.
  void UpdateNotices();
  // The clocks of the notices: a complaint's end, the away clocks, the
  // server's silence.
  void TickNotices(int ms);
  void EndComplaint();
  // A computer's name at the online table, the same in every window.
  std::string OnlineComputerName(int seat) const;
  std::string SeatCaption(int seat) const;
  std::string BlockHint() const;
  std::string InviteText() const;
  bool IsBlocked(const std::string& name) const;
  // The player's own name, as typed or as the server cut it.
  bool IsOwnName(const std::string& name) const;
  void SetBlocked(const std::string& name, bool block);
  void GatherCandidates();
  void RememberName(const std::string& name);
  void AddChatLine(int seat, const std::string& name, const std::string& text);
  void ChatNotice(const std::string& text);
  void ReceiveChat(int seat, const std::string& name, const std::string& text);
  void SendChat(const std::string& text);
  bool ChatCommand(const std::string& text);

 private:
  void KeyLetter(char letter);
  void CardClicked(int index);
  void ConfirmDiscard();
  void CutAt(double x);
  void BuildMenuRegions();
  void BuildOnlineRegions();
  void BuildConnectRegions();
  void BuildRejoinRegions();
  struct TColumnButton {
    TAction Action;
    std::string Caption;
    bool Enabled;
  };
  // The online screens' column of buttons from its top; the y below it.
  double AddButtonColumn(const std::vector<TColumnButton>& buttons);
  // Puts MessageRect in the first band below the headings that no region covers.
  void PlaceMessage();
  // A fresh connection to ServerText, opened by `open` with its parts; a
  // text that names no server is told on the connect screen instead.
  using TOpenWith =
      std::function<void(const std::string& host, int port, const std::string& path, bool secure)>;
  void OpenConnection(const TOpenWith& open);
  void AddResultButtons(double f);
  void BuildRoomRegions();
  void BuildRoomSettings(double& y);
  void SendRoomConfig(int players, bool teams, int flags, int skill, int timer, bool isPublic);
  void BuildTableRegions();
  void BuildShowRegions(int seat, double f);
  void BuildChatRegions();
  void BuildChatButton();
  void AddBarButton(TAction action, double share, const std::string& caption);
  void AddHandCards(int seat, bool play);
  void QueuePage(TPicture picture, const std::string& title, const std::string& text);

  // Client news that arrives while ProcessNetwork runs is processed after it.
  bool Processing = false;
  bool ProcessAgain = false;
  // The connection was opened for a Hall of Fame entry alone.
  bool PerfectConnection = false;
};

}  // namespace pegloft
