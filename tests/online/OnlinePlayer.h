// One person at a headless game: a controller with a real WebSocket link,
// its own configuration folder, driven only as the window drives it
// (Resize, Click on region centres, AnswerText, Tick, PollNetwork). The
// configuration folder is the process's environment, so every call into a
// player's controller goes through Use().
#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/CribAI.h"
#include "core/CribController.h"
#include "net/CribClient.h"
#include "net/WsLink.h"
#include "storage/TextIni.h"

namespace pegloft::test {

// Records the lines sent; can spoil the sequence number of chosen "mv"
// lines on their way out, so that the server refuses them.
class TRecordingLink : public TWsLink {
 public:
  TRecordingLink(std::vector<std::string>& sent, int& spoil) : Sent(sent), Spoil(spoil) {}
  void SendLine(const std::string& line) override {
    std::string out = line;
    if (Spoil > 0 && line.starts_with("mv ") && LinkState == lsOpen) {
      --Spoil;
      const size_t space = line.find(' ', 3);
      out = "mv " + std::to_string(std::stoi(line.substr(3, space - 3)) + 100) + line.substr(space);
    }
    if (LinkState == lsOpen) Sent.push_back(out);
    TWsLink::SendLine(out);
  }
  std::vector<std::string>& Sent;
  int& Spoil;
};

struct TAskRecord {
  int Tag;
  std::string Prompt;
};

class TPlayer {
 public:
  TPlayer(const std::string& name, const std::string& server, uint32_t seed) : Name(name) {
    char tmpl[] = "/tmp/pegloft-online-player-XXXXXX";
    Dir = mkdtemp(tmpl) ? tmpl : "";
    Make(seed);
    C->AnswerText(1, name);
    C->AnswerText(2, server);
    Rng = TRng{seed};
  }
  // The game killed and started again on the same configuration folder.
  void Restart(uint32_t seed) {
    Use();
    C.reset();
    Make(seed);
  }
  ~TPlayer() {
    Use();
    C.reset();
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  void Use() const { setenv("XDG_CONFIG_HOME", Dir.c_str(), 1); }

  // A controller as the window makes one: the link factory is there before
  // Start, which reads the settings and online.ini.
  void Make(uint32_t seed) {
    Use();
    C = std::make_unique<TCribController>();
    C->OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
      auto link = std::make_unique<TRecordingLink>(Sent, Spoil);
      link->StallTimeoutMs = StallMs;
      return link;
    };
    C->OnAskText = [this](int tag, const std::string& prompt, const std::string&) {
      Asks.push_back({tag, prompt});
    };
    C->OnCopyText = [this](const std::string& s) { Copied = s; };
    C->Resize(1100, 760);
    C->Start();
    C->ConfigSound = false;
    C->SeedRng.seed(seed);
  }

  const TRegion* Find(const std::string& caption) const {
    for (int i = 0; i < C->RegionCount; ++i)
      if (C->Regions[i].Caption == caption) return &C->Regions[i];
    return nullptr;
  }
  const TRegion* Find(TAction a, int index = -1) const {
    for (int i = 0; i < C->RegionCount; ++i) {
      const TRegion& r = C->Regions[i];
      if (r.Action == a && (index < 0 || r.Index == index)) return &r;
    }
    return nullptr;
  }
  // Clicks the middle of a region, which must be the region hit there.
  bool Click(const TRegion* r) {
    if (!r) return false;
    Use();
    const int x = static_cast<int>(std::floor(r->Rect.X + r->Rect.W / 2));
    const int y = static_cast<int>(std::floor(r->Rect.Y + r->Rect.H / 2));
    const int hit = C->HitTest(x, y);
    if (hit < 0 || C->Regions[hit].Action != r->Action || C->Regions[hit].Index != r->Index)
      return false;
    C->Click(x, y);
    return true;
  }
  bool Click(const std::string& caption) { return Click(Find(caption)); }
  bool Click(TAction a, int index = -1) { return Click(Find(a, index)); }
  void Answer(int tag, const std::string& text) {
    Use();
    C->AnswerText(tag, text);
  }
  // What the window's timers do in 50 ms.
  void Pump() {
    Use();
    C->PollNetwork(50);
    C->Tick(50);
  }
  std::string OnlineIni() const {
    std::string t;
    ReadFileText(Dir + "/pegloft/online.ini", t);
    return t;
  }
  bool Seated() const { return C->Client && C->Client->ClientPhase == cpInRoom; }
  bool Settled() const { return Seated() && C->Client->Live && !C->Client->HasMove(); }
  int Moves() const { return C->Game->Moves.empty() ? 0 : CountMoves(C->Game->Moves); }
  static int CountMoves(const std::string& moves) {
    int n = 0;
    for (char ch : moves) n += ch == ',';
    return n;
  }
  int MovesSent() const {
    int n = 0;
    for (const auto& l : Sent) n += l.starts_with("mv ");
    return n;
  }
  bool Said(const std::string& text) const {
    for (int i = 0; i < C->ChatLineCount; ++i)
      if (C->ChatLines[i].Text == text) return true;
    return false;
  }
  bool Logged(const std::string& start) const {
    for (int i = 0; i < C->LogCount; ++i)
      if (C->Log[i].rfind(start, 0) == 0) return true;
    return false;
  }

  // One decision of the local seat, chosen by a computer player and made
  // with clicks; false when the seat has nothing to do now.
  bool Act() {
    Use();
    const TCribGame& g = *C->Game;
    const int s = C->LocalSeat();
    if (!C->OnlineGame || s < 0 || g.IsOver() || C->AwaitingEcho || C->PerfectMs >= 0) return false;
    switch (g.Phase) {
      case phDiscard: {
        if (!g.CanDiscard(s)) return false;
        if (const TRegion* confirm = Find(acDiscardConfirm)) return Click(confirm);
        int i = -1, j = -1;
        ChooseDiscard(g, s, Rng, skNormal, i, j);
        return Click(acCard, i) && (j < 0 || Click(acCard, j)) && Click(acDiscardConfirm);
      }
      case phCut: {
        if (g.FirstSeat() != s) return false;
        const TRectF d = C->Layout.DeckRect;
        const int index = ChooseCut(g, Rng);
        const int x = static_cast<int>(std::floor(d.X + (index + 0.5) * d.W / g.CardsLeft()));
        C->Click(x, static_cast<int>(d.Y + d.H / 2));
        return true;
      }
      case phPlay: {
        if (g.Turn != s) return false;
        const int i = ChoosePlay(g, s, Rng, skNormal);
        return i >= 0 && Click(acCard, i);
      }
      case phShow:
        return ShowDueSeat() == s && Click("Next");
      default:
        return false;
    }
  }

  // Who moves the show on, as the server decides: the counted hand's owner
  // when a person is there, else the first person who is.
  int ShowDueSeat() const {
    const TCribGame& g = *C->Game;
    const int owner = g.WhoseTurn();
    if (C->Client->LobbySeatKind(owner) == '+') return owner;
    for (int seat = 0; seat < g.Players; ++seat)
      if (C->Client->LobbySeatKind(seat) == '+') return seat;
    return owner;
  }

  std::string Name;
  std::string Dir;
  std::unique_ptr<TCribController> C;
  std::vector<std::string> Sent;
  int Spoil = 0;
  int StallMs = 20000;  // for links made from now on
  std::vector<TAskRecord> Asks;
  std::string Copied;
  TRng Rng;
};

}  // namespace pegloft::test
