// The one top-level window: it owns the controller, the canvas backend and
// the off-screen bitmap, turns toolkit events into controller calls and
// paints by handing both to the renderer. No game logic lives here.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/CribRender.h"

class QTimer;

namespace pegloft {

class TAccessView;
class TCribController;
class TLclGfx;
class TLclScreen;

// The paint surface that fills the window's client area.
class TPaintBox final : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent);
  std::function<void(const QRegion& exposed)> OnPaint;
  std::function<void(int x, int y)> OnLeftDown;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

class TfrmMain final : public QWidget {
 public:
  static constexpr int ClientWidth = 1100;
  static constexpr int ClientHeight = 760;
  static constexpr int FrameInterval = 16;

  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  TCribController& Controller() { return *controller_; }
  TPaintBox& PaintBox() { return *pbTable_; }
  // The last painted screen, in device pixels with the screen's pixel ratio.
  const QImage& Bitmap() const;
  // The part of the screen the last paint drew afresh, in logical pixels:
  // while something moves, only what changed since the frame before.
  const QRegion& LastRepaint() const { return lastRepaint_; }
  // Paints the whole screen afresh now (the benchmarks' full frame).
  void RepaintAll();
  bool FrameTimerActive() const;
  bool NetworkTimerActive() const;
  // The wait the network timer was last given, in milliseconds.
  int NetworkTimerInterval() const;
  // Network polls so far, by the timer or woken by the link.
  std::int64_t NetworkPollCount() const { return polls_; }
  // Paints and frame ticks so far: lets tests see that an idle window does nothing.
  std::int64_t PaintCount() const { return paints_; }
  std::int64_t TickCount() const { return ticks_; }
  // What screen readers are shown; null once the window is being destroyed.
  TAccessView* Access() const { return access_.get(); }
  // Campaign pictures still to be scaled ahead of the screens that show them,
  // and pictures scaled so far, ahead or while painting.
  size_t PicturesToPrepare() const { return pictures_.size(); }
  // Large lines whose outlines are still to be built ahead of the scene that
  // draws them.
  size_t TextsToPrepare() const { return texts_.size(); }
  int OutlineBuildCount() const;
  int PictureScaleCount() const;
  // Called after every completed paint (tests and the start-up benchmark).
  std::function<void()> OnPainted;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab move the game's own focus: they reach keyPressEvent.
  bool focusNextPrevChild(bool) override { return false; }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  void LoadIcon();
  void InstallCallbacks();
  void PaintTable(const QRegion& exposed);
  // Asks for a repaint of the part of the screen that differs from the last paint.
  void Refresh();
  void FrameTick();
  void NetworkPoll();
  // Runs the network timer while online, never later than the controller's
  // next clock needs it.
  void ScheduleNetwork();
  // From a link's worker thread: news is waiting for a poll.
  void WakeNetwork();
  void ControllerChanged();
  // Notes which pictures the campaign may show next and are not yet at their
  // size, and the large lines a 29's celebration would draw, and prepares
  // them one per turn of the event loop: a portrait takes longer than a
  // frame to scale, the lines together longer than a frame to build, and no
  // paint should wait for them.
  void QueueAhead();
  void PrepareNext();
  void AskText(int tag, const std::string& prompt, const std::string& defaultText);
  void ShowPendingQuestion();

  TPaintBox* pbTable_ = nullptr;  // owned by Qt as a child
  QTimer* frameTimer_ = nullptr;  // children too: they go with the window
  QTimer* networkTimer_ = nullptr;
  std::unique_ptr<TLclScreen> screen_;  // the off-screen bitmap and the canvas backend
  std::unique_ptr<TCribController> controller_;
  std::unique_ptr<TAccessView> access_;
  std::int64_t lastFrame_ = 0;
  std::int64_t lastPoll_ = 0;
  std::int64_t polls_ = 0;
  int pendingTag_ = 0;
  std::string pendingPrompt_;
  std::string pendingDefault_;
  bool questionQueued_ = false;
  std::vector<TPictureSize> pictures_;
  std::vector<TTextSize> texts_;
  bool preparePending_ = false;
  std::int64_t paints_ = 0;
  std::int64_t ticks_ = 0;
  QRegion lastRepaint_;
};

// One paint of the controller's screen into bitmap through gfx, anti-aliased:
// the window's paint path, shared with the benchmarks. The bitmap's device
// pixel ratio is the scale the logical screen is painted at.
void PaintScreen(QImage& bitmap, TLclGfx& gfx, const TCribController& c);

// The window's sound loader: "deal.wav" -> the embedded resource SND_DEAL,
// or an empty string when there is none.
std::string LoadSoundResource(const std::string& name);

}  // namespace pegloft
