// The Qt backend's text: fonts and laid-out lines kept by size, and lines
// larger than Qt's glyph cache takes drawn from images of their own.
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "gfx/LclGfx.h"
#include "gfx/LclGfxPixels.h"

namespace pegloft {

using namespace lcl;

namespace {

constexpr size_t kMaxTexts = 4096;
// Qt draws glyphs up to this many pixels from its glyph cache; larger ones
// it fills as paths on every call (about 1 ms for a line of the
// celebration's title), so those lines are kept as images. (Raising Qt's
// own limit makes it draw nothing there.)
constexpr int kMaxCachedGlyph = 64;
constexpr size_t kMaxTextImageBytes = 32u << 20;

}  // namespace

TLclGfx::TFontEntry& TLclGfx::Font(bool bold, double size) {
  const int px = RoundWithin(RoundWithin(size, 6, 2000) * scale_, 1, 16000);
  auto it = fonts_.find({px, bold});
  if (it != fonts_.end()) return it->second;
  QFont font = QGuiApplication::font();
  font.setPixelSize(px);
  font.setBold(bold);
  QFontMetrics metrics(font);
  // The extent of "Ag" as laid out, which is not always the font's height().
  const int height = metrics.size(0, QStringLiteral("Ag")).height();
  return fonts_.emplace(std::pair{px, bold}, TFontEntry{font, metrics, height, {}}).first->second;
}

// Looked up by the text alone, so the hot path builds no key.
const TLclGfx::TTextEntry& TLclGfx::Text(const std::string& text, TFontEntry& font) {
  auto it = font.texts.find(text);
  if (it != font.texts.end()) return it->second;
  if (textCount_ >= kMaxTexts) {
    for (auto& entry : fonts_) entry.second.texts.clear();
    textCount_ = 0;
  }
  const QString s = QString::fromUtf8(text);
  QStaticText st(s);
  st.setTextFormat(Qt::PlainText);
  st.prepare(QTransform(), font.font);
  ++textCount_;
  return font.texts.emplace(text, TTextEntry{st, font.metrics.horizontalAdvance(s)}).first->second;
}

void TLclGfx::DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x,
                       double y, double size) {
  if (!canvas_ || text.empty()) return;
  TFontEntry& f = Font(bold, size);
  const TTextEntry& t = Text(text, f);
  double left = Dev(x);
  if (align == taCenter) left -= t.width * 0.5;
  if (align == taRight) left -= t.width;
  // Static text is placed by the top of its line, where DrawText's Y is the middle.
  const QPoint at = QPoint(Px(left), Px(Dev(y) - f.textHeight * 0.5)) - origin_;
  if (f.font.pixelSize() > kMaxCachedGlyph && TextImage(text, color, f, t, at)) return;
  if (canvasFont_ != &f.font) {
    canvas_->setFont(f.font);
    canvasFont_ = &f.font;
  }
  canvas_->setPen(ToColor(color));
  canvas_->drawStaticText(at, t.text);
}

// Drawing a large line asks Qt for subpixel glyphs (LinePath), and Qt notes
// on standard error, for every glyph, that it cannot know the screen's
// subpixel layout. The note is harmless and would flood a terminal during a
// celebration, so the filter drops it alone and sends every other message
// to the handler it replaced, which it puts back when it goes. The backends
// that draw large lines share one filter; the last of them to go takes it
// away.
class TSubpixelNoteFilter {
 public:
  static std::shared_ptr<TSubpixelNoteFilter> Share() {
    const std::lock_guard lock(Guard());
    static std::weak_ptr<TSubpixelNoteFilter> shared;
    std::shared_ptr<TSubpixelNoteFilter> filter = shared.lock();
    if (!filter) {
      filter.reset(new TSubpixelNoteFilter);
      shared = filter;
    }
    return filter;
  }
  ~TSubpixelNoteFilter() {
    const std::lock_guard lock(Guard());
    qInstallMessageHandler(previous_);
    Installed() = nullptr;
  }
  TSubpixelNoteFilter(const TSubpixelNoteFilter&) = delete;
  TSubpixelNoteFilter& operator=(const TSubpixelNoteFilter&) = delete;

 private:
  // Called with Guard() held, by Share().
  TSubpixelNoteFilter() : previous_(qInstallMessageHandler(&Handle)) { Installed() = this; }

  // Qt's handler is a plain function, which finds the filter in place here.
  static std::mutex& Guard() {
    static std::mutex guard;
    return guard;
  }
  static TSubpixelNoteFilter*& Installed() {
    static TSubpixelNoteFilter* installed = nullptr;
    return installed;
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("subpixel layout is unknown")))
      return;
    QtMessageHandler previous = nullptr;
    {
      const std::lock_guard lock(Guard());
      if (Installed()) previous = Installed()->previous_;
    }
    if (previous) return previous(type, context, message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }

  QtMessageHandler previous_;
};

namespace {

// A line of text as its glyphs' outlines, placed by the font's advances
// from origin (on the baseline), to be filled on a transparent image.
// Qt reads an outline from a font file shared by every size, and the
// outline comes out up to 1/64 pixel apart depending on which size drew
// last (seen with Qt 6.4): rendering the glyph at its own size first puts
// the file in that size, so every backend, whenever it draws the line,
// gets the same pixels.
QPainterPath LinePath(const QFont& font, QPoint origin, const std::string& text) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUtf8(text));
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
  QPainterPath path;
  QPointF pen(origin);
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    (void)raw.alphaMapForGlyph(glyphs[i]);
    path.addPath(raw.pathForGlyph(glyphs[i]).translated(pen));
    pen += advances.value(i);
  }
  return path;
}

QImage LineImage(const QPainterPath& path, QSize size, const QColor& color) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
  return img;
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect InkBox(const QImage& img) {
  int top = -1, bottom = -1, left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int l = 0, r = img.width() - 1;
    while (l <= r && row[l] == 0) ++l;
    if (l > r) continue;
    while (row[r] == 0) --r;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, l), right = std::max(right, r);
  }
  return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// A line of large text drawn on an image of its own, once per text, font
// and colour, then copied: at any size and on any canvas the same pixels.
// With caching off the image is made afresh each time, as the reference.
// False when the line is too large for an image.
bool TLclGfx::TextImage(const std::string& text, int color, const TFontEntry& f,
                        const TTextEntry& t, QPoint at) {
  const int pad = f.font.pixelSize() / 4 + 2;  // glyphs reach past their advance
  const QSize size(t.width + 2 * pad, f.metrics.height() + 2 * pad);
  if (size.width() > kMaxImageSide || size.height() > kMaxImageSide) return false;
  const QPoint corner = at - QPoint(pad, pad);
  if (!notes_) notes_ = TSubpixelNoteFilter::Share();
  const TTextKey key{text, f.font.pixelSize(), f.font.bold(), color & 0xFFFFFF};
  auto it = textImages_.find(key);
  if (it == textImages_.end()) {
    const QPoint baseline(pad, pad + f.metrics.ascent());
    if (!caching_) {
      canvas_->drawImage(corner, LineImage(LinePath(f.font, baseline, text), size, ToColor(color)));
      return true;
    }
    it = KeepTextImage(key, LineImage(KeptLinePath(key, f.font, baseline), size, ToColor(color)));
  } else if (!it->second.cut) {
    CutTextImage(it->second);
  }
  it->second.used = ++textDraws_;
  if (!it->second.image.isNull()) canvas_->drawImage(corner + it->second.offset, it->second.image);
  return true;
}

// The outlines of a line drawn in two colours (the title's shadow and the
// title) are the same: they are built once.
const QPainterPath& TLclGfx::KeptLinePath(const TTextKey& key, const QFont& font, QPoint origin) {
  auto& [which, path] = linePath_;
  if (which.text != key.text || which.px != key.px || which.bold != key.bold) {
    path = LinePath(font, origin, key.text);
    which = key;
  }
  return path;
}

// The least recently drawn lines make room for new ones, so the few sizes
// of a pulsing title stay while those it grew through go.
std::map<TLclGfx::TTextKey, TLclGfx::TTextImage>::iterator TLclGfx::KeepTextImage(
    const TTextKey& key, QImage line) {
  const size_t bytes = static_cast<size_t>(line.sizeInBytes());
  while (!textImages_.empty() && textImageBytes_ + bytes > kMaxTextImageBytes) {
    const auto oldest = std::min_element(
        textImages_.begin(), textImages_.end(),
        [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    textImageBytes_ -= static_cast<size_t>(oldest->second.image.sizeInBytes());
    textImages_.erase(oldest);
  }
  textImageBytes_ += bytes;
  return textImages_.emplace(key, TTextImage{std::move(line), QPoint(), false, 0}).first;
}

// A line drawn a second time is kept cut to its ink: the rest is
// transparent, which draws nothing, and a large line's image is mostly that.
// (The sizes a growing title passes through are drawn once and never cut.)
void TLclGfx::CutTextImage(TTextImage& line) {
  const QRect ink = InkBox(line.image);
  textImageBytes_ -= static_cast<size_t>(line.image.sizeInBytes());
  line.image = ink.isEmpty() ? QImage() : line.image.copy(ink);
  line.offset = ink.topLeft();
  line.cut = true;
  textImageBytes_ += static_cast<size_t>(line.image.sizeInBytes());
}

// Measured in the device font that draws it, given back in logical pixels.
double TLclGfx::TextWidth(const std::string& text, bool bold, double size) {
  return Text(text, Font(bold, size)).width / scale_;
}

}  // namespace pegloft
