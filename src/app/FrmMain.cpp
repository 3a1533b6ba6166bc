#include "app/FrmMain.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "app/AccessInterfaces.h"
#include "app/AccessView.h"
#include "app/KeyNames.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/LclGfx.h"
#include "gfx/LclGfxScreen.h"
#include "net/WsLink.h"
#include "sound/CribSound.h"

namespace pegloft {

namespace {

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string LoadSoundResource(const std::string& name) {
  std::string base = name.substr(0, name.rfind('.'));
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  QFile file(QStringLiteral(":/SND_") + QString::fromStdString(base));
  if (base.empty() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return bytes.toStdString();
}

void PaintScreen(QImage& bitmap, TLclGfx& gfx, const TCribController& c) {
  // The backend puts every device pixel in place itself, so it paints with an
  // unscaled painter; the ratio goes back on the image for the 1:1 copy.
  const qreal ratio = bitmap.devicePixelRatio();
  bitmap.setDevicePixelRatio(1);
  {
    QPainter canvas(&bitmap);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    gfx.SetCanvas(&canvas, ratio);
    DrawScreen(gfx, c);
    gfx.SetCanvas(nullptr);
  }
  bitmap.setDevicePixelRatio(ratio);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  // The whole surface is repainted from the bitmap: no background fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
  if (OnPaint) OnPaint(event->region());
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (OnLeftDown) OnLeftDown(p.x(), p.y());
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  resize(ClientWidth, ClientHeight);
  pbTable_ = new TPaintBox(this);
  pbTable_->setGeometry(0, 0, ClientWidth, ClientHeight);
  setFocusPolicy(Qt::StrongFocus);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormCreate();
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::FormCreate() {
  setWindowTitle(QStringLiteral("Pegloft"));
  screen_ = std::make_unique<TLclScreen>();
  frameTimer_ = new QTimer(this);
  frameTimer_->setInterval(FrameInterval);
  connect(frameTimer_, &QTimer::timeout, this, [this] { FrameTick(); });
  // The network needs polling only when a line arrives (the link wakes the
  // window) or a clock of the controller falls due: no fixed beat.
  networkTimer_ = new QTimer(this);
  networkTimer_->setSingleShot(true);
  connect(networkTimer_, &QTimer::timeout, this, [this] { NetworkPoll(); });
  LoadIcon();
  controller_ = std::make_unique<TCribController>();
  // Screen readers see the regions and the narration, not one blank picture.
  QAccessible::installFactory(AccessibleFactory);
  access_ = std::make_unique<TAccessView>(*this, *controller_);
  InstallCallbacks();
  pbTable_->OnPaint = [this](const QRegion& exposed) { PaintTable(exposed); };
  pbTable_->OnLeftDown = [this](int x, int y) { controller_->Click(x, y); };
  controller_->Resize(pbTable_->width(), pbTable_->height());
  controller_->Start();
}

void TfrmMain::FormDestroy() {
  frameTimer_->stop();
  networkTimer_->stop();
  // Paints and clicks that still arrive while Qt tears the children down must not
  // reach the freed controller.
  pbTable_->OnPaint = nullptr;
  pbTable_->OnLeftDown = nullptr;
  access_.reset();
  controller_.reset();
  screen_.reset();
}

void TfrmMain::LoadIcon() {
  InitPegloftAssets();
  const QIcon icon(QStringLiteral(":/PEGLOFT_ICO"));
  if (icon.isNull() || icon.availableSizes().isEmpty()) return;  // keep the default icon
  QApplication::setWindowIcon(icon);
  setWindowIcon(icon);
}

void TfrmMain::InstallCallbacks() {
  TCribController& c = *controller_;
  c.OnChange = [this] { ControllerChanged(); };
  // With a link factory the menu offers online play.
  c.OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
    auto link = std::make_unique<TWsLink>();
    link->Wakeup = [this] { WakeNetwork(); };
    return link;
  };
  c.OnAskText = [this](int tag, const std::string& prompt, const std::string& defaultText) {
    AskText(tag, prompt, defaultText);
  };
  c.OnCopyText = [](const std::string& s) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(s));
  };
  c.OnSound = [](TSoundKind kind) {
    if (!SoundLoader()) SetSoundLoader(LoadSoundResource);
    PlayEffect(kind);
  };
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  const std::string name = KeyName(event->key(), event->modifiers());
  if (name.empty()) {
    event->ignore();
    return;
  }
  controller_->KeyPress(name);
  event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  pbTable_->setGeometry(rect());
  if (controller_) controller_->Resize(pbTable_->width(), pbTable_->height());
}

const QImage& TfrmMain::Bitmap() const { return screen_->Image(); }
int TfrmMain::PictureScaleCount() const { return screen_->Gfx().PictureScaleCount(); }
int TfrmMain::OutlineBuildCount() const { return screen_->Gfx().OutlineBuilds(); }

// The bitmap has the screen's device pixels (2200 x 1520 for the 1100 x 760
// window at a scale of 2), so nothing is stretched on the way to the screen.
// Only the part that changed since the last paint is drawn afresh, and only
// the exposed part is copied to the screen; what changed outside it follows
// in the next paint.
void TfrmMain::PaintTable(const QRegion& exposed) {
  const qreal ratio = pbTable_->devicePixelRatio();
  lastRepaint_ =
      screen_->Paint(pbTable_->size(), ratio, [this](TGfx& g) { DrawScreen(g, *controller_); });
  const QImage& bitmap = screen_->Image();
  QPainter box(pbTable_);
  for (const QRect& r : exposed) {
    box.drawImage(QPointF(r.topLeft()), bitmap,
                  QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
  }
  ++paints_;
  const QRegion late = lastRepaint_ - exposed;
  if (!late.isEmpty()) pbTable_->update(late);
  if (OnPainted) OnPainted();
}

void TfrmMain::Refresh() {
  const QRegion changed = screen_->Changed(pbTable_->size(), pbTable_->devicePixelRatio(),
                                           [this](TGfx& g) { DrawScreen(g, *controller_); });
  if (!changed.isEmpty()) pbTable_->update(changed);
}

void TfrmMain::RepaintAll() {
  screen_->Invalidate();
  pbTable_->repaint();
}

bool TfrmMain::FrameTimerActive() const { return frameTimer_->isActive(); }
bool TfrmMain::NetworkTimerActive() const { return networkTimer_->isActive(); }
int TfrmMain::NetworkTimerInterval() const { return networkTimer_->interval(); }

void TfrmMain::FrameTick() {
  const std::int64_t now = NowMs();
  ++ticks_;
  controller_->Tick(static_cast<std::int32_t>(now - lastFrame_));
  lastFrame_ = now;
  if (!controller_->IsAnimating()) frameTimer_->stop();
  Refresh();
}

void TfrmMain::NetworkPoll() {
  if (!controller_) return;
  const std::int64_t now = NowMs();
  // Time passes for the controller's clocks in whole milliseconds; a poll
  // right after the last one may bring lines and no time.
  const std::int64_t elapsed = std::clamp<std::int64_t>(now - lastPoll_, 0, 3600 * 1000);
  lastPoll_ = now;
  ++polls_;
  controller_->PollNetwork(static_cast<int>(elapsed));
  networkTimer_->stop();
  ScheduleNetwork();
}

void TfrmMain::ScheduleNetwork() {
  if (!controller_ || !controller_->IsOnline()) {
    networkTimer_->stop();
    return;
  }
  const int wait = controller_->NetworkWaitMs();
  if (!networkTimer_->isActive()) {
    // The clocks count from here: time spent offline is no waiting online.
    lastPoll_ = NowMs();
    networkTimer_->start(wait);
  } else if (networkTimer_->remainingTime() > wait) {
    networkTimer_->start(wait);
  }
}

void TfrmMain::WakeNetwork() {
  // Any thread: only a queued call crosses to the window's, and it is
  // dropped if the window is gone by then.
  QMetaObject::invokeMethod(
      this, [this] { NetworkPoll(); }, Qt::QueuedConnection);
}

void TfrmMain::ControllerChanged() {
  if (access_) access_->Update();
  QueueAhead();
  ScheduleNetwork();
  if (controller_->IsAnimating() && !frameTimer_->isActive()) {
    lastFrame_ = NowMs();
    frameTimer_->start();
  }
  Refresh();
}

void TfrmMain::QueueAhead() {
  const double scale = pbTable_->devicePixelRatio();
  const TLclGfx& gfx = screen_->Gfx();
  pictures_.clear();
  for (const TPictureSize& p : UpcomingPictureSizes(*controller_)) {
    if (!gfx.PictureReady(p.Picture, p.W, p.H, scale)) pictures_.push_back(p);
  }
  texts_.clear();
  for (TTextSize& t : UpcomingTextSizes(*controller_)) {
    if (!gfx.TextReady(t.Text, t.Bold, t.Size, scale)) texts_.push_back(std::move(t));
  }
  if ((pictures_.empty() && texts_.empty()) || preparePending_) return;
  preparePending_ = true;
  QTimer::singleShot(0, this, [this] { PrepareNext(); });
}

// Pictures first: the next screen may show one soon, a 29 comes rarely.
void TfrmMain::PrepareNext() {
  preparePending_ = false;
  if (!screen_) return;
  const double scale = pbTable_->devicePixelRatio();
  if (!pictures_.empty()) {
    const TPictureSize p = pictures_.front();
    pictures_.erase(pictures_.begin());
    screen_->Gfx().PreparePicture(p.Picture, p.W, p.H, scale);
  } else if (!texts_.empty()) {
    const TTextSize t = std::move(texts_.back());
    texts_.pop_back();
    screen_->Gfx().PrepareText(t.Text, t.Bold, t.Size, scale);
  }
  if (pictures_.empty() && texts_.empty()) return;
  preparePending_ = true;
  QTimer::singleShot(0, this, [this] { PrepareNext(); });
}

void TfrmMain::AskText(int tag, const std::string& prompt, const std::string& defaultText) {
  pendingTag_ = tag;
  pendingPrompt_ = prompt;
  pendingDefault_ = defaultText;
  // Never open a modal dialog inside a controller operation: queue it. A request
  // that arrives before the queued call runs replaces the earlier one.
  if (questionQueued_) return;
  questionQueued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { ShowPendingQuestion(); }, Qt::QueuedConnection);
}

void TfrmMain::ShowPendingQuestion() {
  questionQueued_ = false;
  // The dialog runs its own event loop, in which a new request may replace the
  // pending one: the answer belongs to the question on screen.
  const int tag = pendingTag_;
  bool ok = false;
  const QString text =
      QInputDialog::getText(this, QStringLiteral("Pegloft"), QString::fromStdString(pendingPrompt_),
                            QLineEdit::Normal, QString::fromStdString(pendingDefault_), &ok);
  if (ok && controller_) controller_->AnswerText(tag, text.toStdString());
}

}  // namespace pegloft
