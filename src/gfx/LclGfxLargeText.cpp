// Lines of text larger than Qt's glyph cache takes: filled from their
// glyphs' outlines on an image, then copied, the same pixels at any size
// and on any canvas. Lines drawn again are kept as images cut to their ink;
// outlines are kept by line, and the window builds those of the
// celebration's growing title before it starts.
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

constexpr size_t kMaxTextImageBytes = 32u << 20;
// Lines noted as drawn, kept or not, and outlines kept: every size a "29"
// of a 4K screen grows through, twice over.
constexpr size_t kMaxTextImages = 2048;
constexpr size_t kMaxOutlines = 2048;
// A line drawn again within this many large lines (a few frames of the
// celebration, which draws four a frame) is kept as an image.
constexpr uint64_t kRecentDraws = 16;

}  // namespace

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
// the file in that size, so every backend, whenever it builds the line,
// gets the same outline.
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

void FillLine(QPainter& p, const QPainterPath& path, const QColor& color) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
}

// The reference: the line on a transparent image of its own.
QImage LineImage(const QPainterPath& path, QSize size, const QColor& color) {
  QImage img(size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  FillLine(p, path, color);
  return img;
}

// The smallest rectangle within `within` holding every pixel that is not
// fully transparent.
QRect InkBox(const QImage& img, QRect within) {
  int top = -1, bottom = -1, left = within.right() + 1, right = -1;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int l = within.left(), r = within.right();
    while (l <= r && row[l] == 0) ++l;
    if (l > r) continue;
    while (row[r] == 0) --r;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, l), right = std::max(right, r);
  }
  return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The device pad round a line's advance and height: glyphs reach past both.
int LinePad(int px) { return px / 4 + 2; }

}  // namespace

// The line's box is its advance and the font's height, padded; the text is
// placed on its baseline inside. False when the line is too large for an
// image. With caching off the line is built and filled afresh on an image
// of its own each time, as the reference.
bool TLclGfx::TextImage(const std::string& text, int color, const TFontEntry& f,
                        const TTextEntry& t, QPoint at) {
  const int pad = LinePad(f.font.pixelSize());
  const QSize size(t.width + 2 * pad, f.metrics.height() + 2 * pad);
  if (size.width() > kMaxImageSide || size.height() > kMaxImageSide) return false;
  const QPoint corner = at - QPoint(pad, pad);
  const QPoint baseline(pad, pad + f.metrics.ascent());
  if (!notes_) notes_ = TSubpixelNoteFilter::Share();
  if (!caching_) {
    canvas_->drawImage(corner, LineImage(LinePath(f.font, baseline, text), size, ToColor(color)));
    return true;
  }
  const TTextKey key{{text, f.font.pixelSize(), f.font.bold()}, color & 0xFFFFFF};
  TTextImage& line = NoteTextImage(key)->second;
  const bool again = line.used > 0 && textDraws_ - line.used <= kRecentDraws;
  line.used = ++textDraws_;
  if (!line.kept) {
    // A size the title grows through is drawn once: filled on the scratch
    // image and copied from there. Drawn again within a few frames, kept.
    const QRect box = RenderLine(Outline(key.line, f, baseline), size, color);
    if (box.isEmpty()) return true;
    if (again)
      KeepTextImage(line, box);
    else
      canvas_->drawImage(corner + box.topLeft(), lineScratch_, box);
  }
  if (line.kept && !line.image.isNull()) canvas_->drawImage(corner + line.offset, line.image);
  return true;
}

// The outlines of a line drawn in two colours (the title's shadow and the
// title) are the same: they are built once, or ahead by PrepareText.
const QPainterPath& TLclGfx::Outline(const TLineKey& key, const TFontEntry& f, QPoint origin) {
  auto it = outlines_.find(key);
  if (it != outlines_.end()) return it->second;
  if (outlines_.size() >= kMaxOutlines) outlines_.clear();
  ++outlineBuilds_;
  return outlines_.emplace(key, LinePath(f.font, origin, key.text)).first->second;
}

void TLclGfx::PrepareText(const std::string& text, bool bold, double size, double scale) {
  const int px = FontPx(size, scale);
  if (px <= kMaxCachedGlyph || text.empty()) return;
  if (!notes_) notes_ = TSubpixelNoteFilter::Share();
  const TFontEntry& f = FontAt(bold, px);
  const int pad = LinePad(px);
  (void)Outline({text, px, bold}, f, QPoint(pad, pad + f.metrics.ascent()));
}

bool TLclGfx::TextReady(const std::string& text, bool bold, double size, double scale) const {
  const int px = FontPx(size, scale);
  return px <= kMaxCachedGlyph || text.empty() || outlines_.count({text, px, bold}) > 0;
}

// Fills the line on the scratch image at the top left, within its box of
// the given size; returns the part of the box that may hold ink (all that
// was cleared), empty when none. Only that part is cleared and copied:
// outside it the line's own image would be transparent, which draws nothing.
QRect TLclGfx::RenderLine(const QPainterPath& path, QSize size, int color) {
  const QRect box =
      path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(QPoint(), size);
  if (box.isEmpty()) return box;
  if (lineScratch_.width() <= box.right() || lineScratch_.height() <= box.bottom()) {
    lineScratch_ =
        QImage(std::max(lineScratch_.width(), size.width()),
               std::max(lineScratch_.height(), size.height()), QImage::Format_ARGB32_Premultiplied);
  }
  QPainter p(&lineScratch_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(box, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setClipRect(box);
  FillLine(p, path, ToColor(color));
  return box;
}

// The line as a new entry or the one drawn before. The least recently drawn
// lines make room for new ones, so the few sizes of a pulsing title stay
// while those it grew through go.
std::map<TLclGfx::TTextKey, TLclGfx::TTextImage>::iterator TLclGfx::NoteTextImage(
    const TTextKey& key) {
  auto it = textImages_.find(key);
  if (it == textImages_.end()) {
    if (textImages_.size() >= kMaxTextImages) {
      const auto oldest = std::min_element(
          textImages_.begin(), textImages_.end(),
          [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
      textImageBytes_ -= static_cast<size_t>(oldest->second.image.sizeInBytes());
      textImages_.erase(oldest);
    }
    it = textImages_.emplace(key, TTextImage{}).first;
  }
  return it;
}

// A line drawn a second time is kept cut to its ink from the scratch image.
void TLclGfx::KeepTextImage(TTextImage& line, QRect box) {
  const QRect ink = InkBox(lineScratch_, box);
  QImage image = ink.isEmpty() ? QImage() : lineScratch_.copy(ink);
  const size_t bytes = static_cast<size_t>(image.sizeInBytes());
  while (textImageBytes_ + bytes > kMaxTextImageBytes) {
    auto oldest = textImages_.end();
    for (auto it = textImages_.begin(); it != textImages_.end(); ++it) {
      if (it->second.image.isNull() || &it->second == &line) continue;
      if (oldest == textImages_.end() || it->second.used < oldest->second.used) oldest = it;
    }
    if (oldest == textImages_.end()) break;
    textImageBytes_ -= static_cast<size_t>(oldest->second.image.sizeInBytes());
    textImages_.erase(oldest);
  }
  textImageBytes_ += bytes;
  line.image = std::move(image);
  line.offset = ink.topLeft();
  line.kept = true;
}

}  // namespace pegloft
