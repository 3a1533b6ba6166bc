// A controller online against a link with no network: the test plays the
// server, refereeing with an engine of its own, so every relayed move
// carries the real check value.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "ai/CribAI.h"
#include "net/CribClient.h"
#include "net/FakeLink.h"

namespace pegloft::test {

class OnlineTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    C->OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
      return std::make_unique<TFakeLink>(S);
    };
    C->OnCopyText = [this](const std::string& s) { Copied = s; };
    C->BuildRegions();
  }

  // Delivers what the "server" queued, as the window's 50 ms timer does.
  void Poll() { C->PollNetwork(50); }
  void Server(const std::string& line) {
    S.Incoming.push_back(line);
    Poll();
  }
  void Accept() {
    S.Transport = lsOpen;
    Poll();
  }
  void Drop() {
    S.Transport = lsClosed;
    Poll();
  }
  std::vector<std::string> SentSince(size_t n) const {
    return std::vector<std::string>(S.Sent.begin() + n, S.Sent.end());
  }
  std::string OnlineIni() const {
    std::string t;
    ReadFileText(ConfigDir + "/pegloft/online.ini", t);
    return t;
  }

  // Create a room from the online screen; the server seats us at `seat`.
  void EnterRoom(int seat = 0, bool host = true) {
    ClickCaption("Play online");
    ClickCaption("Create a room");
    Accept();
    Server("ok");
    ASSERT_EQ(S.Sent.back(), "create");
    Server("room QX7P " + std::to_string(seat) + " " + (host ? "1" : "0") + " tok" +
           std::to_string(seat));
    Server("lobby 2 0 0 1 0 0 lobby +Player +Bob # # 0");
  }

  // Watch room QX7P from the menu.
  void EnterAsWatcher() {
    ClickCaption("Play online");
    ClickCaption("Watch by code...");
    C->AnswerText(5, "QX7P");
    Accept();
    Server("ok");
    Server("room QX7P -1 0 -");
  }

  // The server deals and relays; Ref is its own engine.
  void StartGame(int seed, int players = 2) {
    Ref.NewGame(players, false, 121, seed);
    Seq = 0;
    Server("start " + std::to_string(seed) + " " + std::to_string(players) + " 0 0 1 0");
    Server("live " + std::to_string(Ref.StateHash()));
  }
  std::string Relay(int seat, const TCribMove& m, bool withCheck = true) {
    EXPECT_TRUE(Ref.ApplyMove(seat, m));
    std::string line =
        "mv " + std::to_string(Seq++) + " " + std::to_string(seat) + " " + MoveToText(m);
    if (withCheck) line += " " + std::to_string(Ref.StateHash());
    return line;
  }
  // The server's answer to our last "mv": applied and relayed back.
  void Echo(int seat) {
    const auto w = SplitWords(S.Sent.back());
    ASSERT_EQ(w[0], "mv");
    ASSERT_EQ(WordToInt(w[1], -1), Seq);
    TCribMove m;
    ASSERT_TRUE(WordsToMove(std::vector<std::string_view>(w.begin() + 2, w.end()), m));
    Server(Relay(seat, m));
  }
  // The other seat moves as a computer would.
  bool OtherMoves(int other) {
    int seat = 0;
    TCribMove m;
    if (!ChooseMove(Ref, AiRng, skNormal, seat, m) || seat != other) return false;
    Server(Relay(seat, m));
    return true;
  }

  // A fresh controller as the window makes one (the link factory is there
  // before Start), reading what this one left in the configuration folder.
  void Restart(int w = 1100, int h = 760) {
    C.reset();
    S = TFakeLink::TShared();
    C = std::make_unique<TCribController>();
    C->OnChange = [this] { ++Changes; };
    C->OnSound = [this](TSoundKind k) { Sounds.push_back(k); };
    C->OnAskText = [this](int tag, const std::string& p, const std::string& d) {
      Asks.push_back({tag, p, d});
    };
    C->OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
      return std::make_unique<TFakeLink>(S);
    };
    C->Resize(w, h);
    C->Start();
    C->SeedRng.seed(1);
  }
  void WriteOnlineIni(const std::string& text) {
    std::filesystem::create_directories(ConfigDir + "/pegloft");
    ASSERT_TRUE(WriteFileAtomic(ConfigDir + "/pegloft/online.ini", text));
  }
  // A dropped connection comes back when its retry falls due.
  void Reconnect() {
    C->PollNetwork(C->Client->RetryDelay);
    Accept();
    Server("ok");
  }
  // The game to its end: the other seat as a computer, ours by clicks that
  // the server echoes.
  void PlayOut(int other = 1) {
    for (int step = 0; step < 5000 && C->Mode == mdPlaying; ++step) {
      if (OtherMoves(other)) continue;
      const size_t before = S.Sent.size();
      HumanRng = TRng{static_cast<uint32_t>(step + 1)};
      HumanStep();
      if (HasFatalFailure()) return;
      if (S.Sent.size() > before) Echo(0);
    }
    ASSERT_EQ(C->Mode, mdOver);
  }

  TFakeLink::TShared S;
  TCribGame Ref;
  int Seq = 0;
  TRng AiRng{77};
  std::string Copied;
};

}  // namespace pegloft::test
