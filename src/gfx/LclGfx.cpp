#include "gfx/LclGfx.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/LclGfxResample.h"

namespace pegloft {

namespace {

// Far outside any window, but safe to turn into ints and add.
constexpr long kCoordLimit = 1L << 22;
// Bitmaps are never made larger than this per side, whatever is asked.
constexpr int kMaxImageSide = 4096;
// Shapes up to this size are stamped from cached images; the cache starts
// afresh when it would hold more than this many bytes.
constexpr int kMaxStampSide = 256;
constexpr size_t kMaxStampPoints = 64;
// Line bodies are stamped only up to this area: a long diagonal line is
// mostly transparent box, and blitting that costs more than drawing it.
constexpr int kMaxLineStampArea = 64 * 64;
constexpr int kMaxPolygonStampArea = kMaxStampSide * kMaxStampSide;
constexpr size_t kMaxStampBytes = 16u << 20;
constexpr size_t kMaxTexts = 4096;
// Qt draws glyphs up to this many pixels from its glyph cache; larger ones
// it fills as paths on every call (about 1 ms for a line of the
// celebration's title), so those lines are kept as images. (Raising Qt's
// own limit makes it draw nothing there.)
constexpr int kMaxCachedGlyph = 64;
constexpr size_t kMaxTextImageBytes = 32u << 20;

int Px(double v) {
  if (std::isnan(v)) return -kCoordLimit;
  return static_cast<int>(
      std::clamp(RoundEven(std::clamp(v, -1e9, 1e9)), -kCoordLimit, kCoordLimit));
}

// Each edge is rounded on its own, so adjacent rectangles never overlap or gap.
// A negative size covers nothing (Qt would flip it over instead).
QRect PixelRect(double x, double y, double w, double h) {
  const int l = Px(x), t = Px(y);
  return QRect(l, t, std::max(0, Px(x + w) - l), std::max(0, Px(y + h) - t));
}

QColor ToColor(int color, int alpha = 255) {
  return QColor((color >> 16) & 255, (color >> 8) & 255, color & 255, alpha);
}

// round(v) kept within lo..hi: the "at least" rules for pens, images and
// fonts, with a ceiling that keeps absurd sizes harmless. NaN gives lo.
int RoundWithin(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  return static_cast<int>(
      RoundEven(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))));
}

int PenWidth(double width) { return RoundWithin(width, 1, 10000); }

// Device pixels per logical pixel are kept within what a screen can have.
double SaneScale(double scale) {
  return std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25, 8.0) : 1.0;
}

// Strokes stay inside the shape's pixel box: the outer edge of an outline is
// the edge of the same shape filled, and every pen width lands on whole pixels.
QRectF StrokeBox(const QRect& box, int pen) {
  const double half = pen / 2.0;
  return QRectF(box.x() + half, box.y() + half, box.width() - pen, box.height() - pen);
}

QImage LoadImage(const QString& path) {
  QImage img(path);
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::string CardResourceName(int card) {
  static constexpr const char* kSuits[] = {"CLUBS", "DIAMONDS", "HEARTS", "SPADES"};
  if (card < 0 || card > 51) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "CARD_%s_%.2d", kSuits[card / 13], card % 13 + 1);
  return buf;
}

std::string PictureResourceName(int picture) {
  if (picture < 0 || picture >= PictureCount) return {};
  std::string name = std::string("CHAR_") + PictureName(picture);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

size_t TLclGfx::TShapeHash::operator()(const TShapeKey& k) const {
  uint64_t v = k.shape;
  for (int part : {k.color, k.w, k.h, k.corner, k.pen})
    v = v * 1000003u + static_cast<uint32_t>(part);
  return std::hash<uint64_t>()(v);
}

TLclGfx::TLclGfx(QString resourceRoot) : root_(std::move(resourceRoot)) { InitPegloftAssets(); }

TLclGfx::~TLclGfx() = default;

void TLclGfx::SetCanvas(QPainter* canvas, double scale) {
  canvas_ = canvas;
  canvasFont_ = nullptr;
  scale_ = SaneScale(scale);
  origin_ = QPoint();
  clip_.reset();
  baseClip_.reset();
}

void TLclGfx::SetBaseClip(const QRect& r) {
  if (r.isNull())
    baseClip_.reset();
  else
    baseClip_ = r;
  clip_.reset();
  ApplyClip();
}

void TLclGfx::ApplyClip() {
  if (!canvas_) return;
  if (clip_)
    canvas_->setClipRect(*clip_);
  else if (baseClip_)
    canvas_->setClipRect(*baseClip_);
  else
    canvas_->setClipping(false);
}

// Rounded on the screen's device pixels, then moved onto the canvas: every
// call lands on the same pixels whichever image it is drawn on.
QPoint TLclGfx::DevicePoint(double x, double y) const {
  return QPoint(Px(Dev(x)), Px(Dev(y))) - origin_;
}

QRect TLclGfx::DeviceRect(double x, double y, double w, double h) const {
  return PixelRect(Dev(x), Dev(y), Dev(w), Dev(h)).translated(-origin_);
}

// Pens are rounded in logical pixels first, as at scale 1, so a scaled paint
// is a sharper copy of the same picture.
int TLclGfx::DevicePen(double width) const {
  return RoundWithin(PenWidth(width) * scale_, 1, 10000);
}

int TLclGfx::DeviceSide(double side, double scale) {
  return RoundWithin(std::max(side, 8.0) * SaneScale(scale), 8, kMaxImageSide);
}

void TLclGfx::FillRect(int color, double x, double y, double w, double h) {
  if (!canvas_) return;
  canvas_->fillRect(DeviceRect(x, y, w, h), ToColor(color));
}

void TLclGfx::FillRectAlpha(int color, double x, double y, double w, double h, double alpha) {
  if (!canvas_ || !(alpha > 0.004)) return;
  if (alpha >= 0.996) return FillRect(color, x, y, w, h);
  canvas_->fillRect(DeviceRect(x, y, w, h),
                    ToColor(color, static_cast<int>(RoundEven(alpha * 255))));
}

namespace {

// Draws a shape of the cache's kind into its box at `at`.
void PaintShape(QPainter& p, bool ellipse, const QColor& color, QRect box, int corner, int pen) {
  // An outline as wide as half the box covers all of it.
  if (pen * 2 >= std::min(box.width(), box.height())) pen = 0;
  if (pen == 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
  } else {
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
  }
  const QRectF geom = pen ? StrokeBox(box, pen) : QRectF(box);
  if (ellipse) {
    p.drawEllipse(geom);
  } else {
    const double r = std::max(0.0, corner / 2.0 - pen / 2.0);
    p.drawRoundedRect(geom, r, r);
  }
}

}  // namespace

const QImage& TLclGfx::Stamp(const TShapeKey& key) {
  auto it = stamps_.find(key);
  if (it != stamps_.end()) return it->second;
  ReserveStamp(static_cast<size_t>(key.w) * key.h * 4);
  QImage img(key.w, key.h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  PaintShape(p, key.shape == shEllipse, ToColor(key.color), QRect(0, 0, key.w, key.h), key.corner,
             key.pen);
  p.end();
  return stamps_.emplace(key, std::move(img)).first->second;
}

void TLclGfx::ReserveStamp(size_t bytes) {
  if (stampBytes_ + bytes > kMaxStampBytes) {
    stamps_.clear();
    pathStamps_.clear();
    stampBytes_ = 0;
  }
  stampBytes_ += bytes;
}

namespace {

// The part of a polygon between lo and hi on one axis (Sutherland-Hodgman).
// Inside the kept slab every point keeps its winding number, so either fill
// rule fills the same pixels there.
QPolygonF ClipSlab(const QPolygonF& in, double lo, double hi, bool alongY) {
  QPolygonF out = in;
  for (const int side : {1, -1}) {  // keep >= lo, then <= hi
    const double bound = side > 0 ? lo : hi;
    const auto inside = [&](const QPointF& p) {
      return side * ((alongY ? p.y() : p.x()) - bound) >= 0;
    };
    QPolygonF next;
    for (int i = 0; i < out.size(); ++i) {
      const QPointF a = out[i], b = out[(i + 1) % out.size()];
      if (inside(a)) next << a;
      if (inside(a) != inside(b)) {
        const double ca = alongY ? a.y() : a.x(), cb = alongY ? b.y() : b.x();
        next << a + (b - a) * ((bound - ca) / (cb - ca));
      }
    }
    out = std::move(next);
  }
  return out;
}

// Qt's anti-aliasing rasterizer slows down sharply on shapes that span many
// rows or reach far off the surface (its cell pool overflows and it starts
// over with a larger one): a ray of the celebration took 0.7 ms. So a large
// polygon is cut to the surface and filled in bands of 32 rows, which costs a
// tenth; band edges lie on pixel rows, so edge pixels differ by at most a
// couple of levels. The outline is traced once over the polygon cut to the
// surface: the cut edges run off the surface, the visible ones are unchanged.
// Bands start at whole multiples of kBand rows of the screen (the canvas's
// row 0 is row originY there), so a polygon is cut alike on any image.
void FillLargePolygon(QPainter& p, const QPolygonF& poly, const QColor& color, int originY) {
  constexpr int kBand = 32;
  constexpr int kMargin = 4;  // the cut edges stay off the surface
  const int w = p.device()->width(), h = p.device()->height();
  const QPolygonF across = ClipSlab(poly, -kMargin, w + kMargin, false);
  if (across.size() < 3) return;
  const QRectF box = across.boundingRect();
  const int visibleTop = static_cast<int>(std::max<double>(-kMargin, std::floor(box.top())));
  const int top =
      static_cast<int>(std::floor((visibleTop + originY) / double(kBand))) * kBand - originY;
  const int bottom = static_cast<int>(std::min<double>(h + kMargin, std::ceil(box.bottom())));
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (int y = top; y < bottom; y += kBand) {
    const QPolygonF band =
        ClipSlab(across, std::max(y, visibleTop), std::min(y + kBand, bottom), true);
    if (band.size() >= 3) p.drawPolygon(band);
  }
  const QPolygonF visible = ClipSlab(across, -kMargin, h + kMargin, true);
  if (visible.size() < 2) return;
  p.setPen(QPen(color, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(visible);
}

}  // namespace

// Draws what `paint` draws within `bounds`: through a cached image when it is
// small (drawing on a small image is far cheaper than on the window-sized one
// in Qt's raster engine, and the next paint reuses it), else directly.
void TLclGfx::Stamped(std::string key, QRect bounds, int maxArea, const TPaintAt& paint) {
  if (static_cast<int64_t>(bounds.width()) * bounds.height() > maxArea ||
      !canvas_->testRenderHint(QPainter::Antialiasing)) {
    return paint(*canvas_, QPoint(0, 0));
  }
  auto it = pathStamps_.find(key);
  if (it == pathStamps_.end()) {
    ReserveStamp(static_cast<size_t>(bounds.width()) * bounds.height() * 4);
    QImage img(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, -bounds.topLeft());
    p.end();
    it = pathStamps_.emplace(std::move(key), std::move(img)).first;
  }
  canvas_->drawImage(bounds.topLeft(), it->second);
}

void TLclGfx::Shape(const TShapeKey& key, QPoint at) {
  if (key.w <= 0 || key.h <= 0) return;
  if (key.w <= kMaxStampSide && key.h <= kMaxStampSide &&
      canvas_->testRenderHint(QPainter::Antialiasing)) {
    canvas_->drawImage(at, Stamp(key));
  } else {
    PaintShape(*canvas_, key.shape == shEllipse, ToColor(key.color), QRect(at, QSize(key.w, key.h)),
               key.corner, key.pen);
  }
}

void TLclGfx::RoundRect(int color, double x, double y, double w, double h, double radius, int pen) {
  const QRect box = DeviceRect(x, y, w, h);
  const int corner =
      std::clamp(Px(Dev(radius) * 2), 0, std::max(0, std::min(box.width(), box.height())));
  if (corner == 0 && pen == 0) return canvas_->fillRect(box, ToColor(color));
  Shape({shRoundRect, color & 0xFFFFFF, box.width(), box.height(), corner, pen}, box.topLeft());
}

void TLclGfx::FillRoundRect(int color, double x, double y, double w, double h, double radius) {
  if (canvas_) RoundRect(color, x, y, w, h, radius, 0);
}

void TLclGfx::StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                              double width) {
  if (canvas_) RoundRect(color, x, y, w, h, radius, DevicePen(width));
}

// The circle's pixel box includes its right and bottom edge pixel (a
// logical pixel: two device pixels at scale 2).
void TLclGfx::Ellipse(int color, double cx, double cy, double r, int pen) {
  const int l = Px(Dev(cx - r)), t = Px(Dev(cy - r));
  const int edge = RoundWithin(scale_, 1, 8);
  Shape(
      {shEllipse, color & 0xFFFFFF, Px(Dev(cx + r)) + edge - l, Px(Dev(cy + r)) + edge - t, 0, pen},
      QPoint(l, t) - origin_);
}

void TLclGfx::FillCircle(int color, double cx, double cy, double r) {
  if (canvas_) Ellipse(color, cx, cy, r, 0);
}

void TLclGfx::StrokeCircle(int color, double cx, double cy, double r, double width) {
  if (canvas_) Ellipse(color, cx, cy, r, DevicePen(width));
}

// Lines run through pixel centres for odd widths and along pixel edges for
// even ones, so every width is crisp; the ends are round. Qt strokes round
// caps slowly, so wide lines are a flat-ended body plus two stamped discs,
// and level or upright ones a plain rectangle.
void TLclGfx::DrawLine(int color, double x1, double y1, double x2, double y2, double width) {
  if (!canvas_) return;
  const int pen = DevicePen(width);
  const QPoint a = DevicePoint(x1, y1), b = DevicePoint(x2, y2);
  const int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  const QColor c = ToColor(color);
  const int back = pen / 2;  // from the line's centre to the body's top or left edge
  if (pen == 1 && (ax == bx || ay == by)) {
    return canvas_->fillRect(QRect(QPoint(std::min(ax, bx), std::min(ay, by)),
                                   QPoint(std::max(ax, bx), std::max(ay, by))),
                             c);
  }
  const double off = pen % 2 ? 0.5 : 0.0;
  const bool aa = canvas_->testRenderHint(QPainter::Antialiasing);
  if (pen == 1 || !aa || pen > kMaxStampSide) {
    canvas_->setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas_->drawLine(QPointF(ax + off, ay + off), QPointF(bx + off, by + off));
    return;
  }
  if (ay == by) {
    canvas_->fillRect(QRect(std::min(ax, bx), ay - back, std::abs(bx - ax), pen), c);
  } else if (ax == bx) {
    canvas_->fillRect(QRect(ax - back, std::min(ay, by), pen, std::abs(by - ay)), c);
  } else {
    const int dx = bx - ax, dy = by - ay, pad = back + 2;
    const QRect bounds = QRect(QPoint(std::min(ax, bx), std::min(ay, by)),
                               QPoint(std::max(ax, bx), std::max(ay, by)))
                             .adjusted(-pad, -pad, pad, pad);
    const int geom[5] = {-1, color & 0xFFFFFF, pen, dx, dy};  // -1: not a point count
    Stamped(std::string(reinterpret_cast<const char*>(geom), sizeof geom), bounds,
            kMaxLineStampArea, [&](QPainter& p, QPoint shift) {
              p.setPen(QPen(c, pen, Qt::SolidLine, Qt::FlatCap));
              p.drawLine(QPointF(ax + shift.x() + off, ay + shift.y() + off),
                         QPointF(bx + shift.x() + off, by + shift.y() + off));
            });
  }
  const TShapeKey cap{shEllipse, color & 0xFFFFFF, pen, pen, 0, 0};
  Shape(cap, QPoint(ax - back, ay - back));
  if (ax != bx || ay != by) Shape(cap, QPoint(bx - back, by - back));
}

namespace {

// The points moved by shift, each at the centre of its pixel.
QPolygonF PixelCentres(const QPolygon& pts, QPoint shift) {
  QPolygonF poly;
  poly.reserve(pts.size());
  for (const QPoint& q : pts) poly << QPointF(q + shift) + QPointF(0.5, 0.5);
  return poly;
}

// The point count, the colour and the points relative to bounds. Keys start
// with the point count, so they never equal a line's key.
std::string PolygonKey(const QPolygon& pts, const QRect& bounds, int color) {
  std::string key;
  const int head[2] = {static_cast<int>(pts.size()), color};
  key.append(reinterpret_cast<const char*>(head), sizeof head);
  for (const QPoint& q : pts) {
    const int rel[2] = {q.x() - bounds.x(), q.y() - bounds.y()};
    key.append(reinterpret_cast<const char*>(rel), sizeof rel);
  }
  return key;
}

}  // namespace

// The outline runs through the pixel centres of the rounded points, so a
// polygon covers its boundary pixels as a plain canvas would.
void TLclGfx::FillPolygon(const TPointFArray& points, int color) {
  if (!canvas_ || points.empty()) return;
  QPolygon pts;
  pts.reserve(static_cast<int>(points.size()));
  for (const TPointF& p : points) pts << DevicePoint(p.X, p.Y);
  constexpr int kPad = 2;  // room for the outline's bevelled corners
  const QRect bounds = pts.boundingRect().adjusted(-kPad, -kPad, kPad, kPad);
  const bool stampable =
      pts.size() <= static_cast<int>(kMaxStampPoints) &&
      static_cast<int64_t>(bounds.width()) * bounds.height() <= kMaxPolygonStampArea;
  if (!stampable && canvas_->testRenderHint(QPainter::Antialiasing)) {
    return FillLargePolygon(*canvas_, PixelCentres(pts, QPoint(0, 0)), ToColor(color), origin_.y());
  }
  const TPaintAt paint = [&](QPainter& p, QPoint shift) {
    p.setPen(QPen(ToColor(color), 1));
    p.setBrush(ToColor(color));
    p.drawPolygon(PixelCentres(pts, shift));
  };
  if (!stampable) return paint(*canvas_, QPoint(0, 0));
  Stamped(PolygonKey(pts, bounds, color), bounds, kMaxPolygonStampArea, paint);
}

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

namespace {

// A line of text as its glyphs' outlines, placed by the font's advances
// from origin (on the baseline), to be filled on a transparent image.
// Qt reads an outline from a font file shared by every size, and the
// outline comes out up to 1/64 pixel apart depending on which size drew
// last (seen with Qt 6.4): rendering the glyph at its own size first puts
// the file in that size, so every backend, whenever it draws the line,
// gets the same pixels.
// The step above asks Qt for a subpixel glyph, and Qt notes on standard error,
// for every glyph, that it cannot know the screen's subpixel layout. The note
// is harmless and would flood a terminal during a celebration: it alone is
// dropped, every other message goes where it went before.
QtMessageHandler GPreviousHandler = nullptr;

void DropSubpixelNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QLatin1String("subpixel layout is unknown"))) return;
  if (GPreviousHandler) return GPreviousHandler(type, context, message);
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void QuietSubpixelNotes() {
  static const bool installed = (GPreviousHandler = qInstallMessageHandler(DropSubpixelNote), true);
  (void)installed;
}

QPainterPath LinePath(const QFont& font, QPoint origin, const std::string& text) {
  QuietSubpixelNotes();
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

const QImage* TLclGfx::SourceCard(int card) {
  QImage& src = cardSources_[card];
  if (src.isNull()) src = LoadImage(root_ + QString::fromStdString(CardResourceName(card)));
  return src.isNull() ? nullptr : &src;
}

const QImage* TLclGfx::ScaledCard(int card, int w, int h) {
  const QSize size(w, h);
  auto it = std::find_if(cardSets_.begin(), cardSets_.end(),
                         [&](const TCardSet& s) { return s.size == size; });
  if (it == cardSets_.end()) {
    cardSets_.emplace_front();
    cardSets_.front().size = size;
    if (cardSets_.size() > CardSizeSlots) cardSets_.pop_back();
  } else if (it != cardSets_.begin()) {
    cardSets_.splice(cardSets_.begin(), cardSets_, it);
  }
  QImage& face = cardSets_.front().faces[card];
  if (face.isNull()) {
    const QImage* src = SourceCard(card);
    if (!src) return nullptr;
    face = ResampleMitchell(*src, w, h);
    ++cardScales_;
  }
  return &face;
}

// A card face that cannot be loaded still shows where the card is.
void TLclGfx::Placeholder(int x, int y, int w, int h) {
  const double r = std::min(w, h) * 0.06;
  canvas_->setPen(QPen(QColor(120, 120, 120), 1));
  canvas_->setBrush(Qt::white);
  canvas_->drawRoundedRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1), r, r);
}

void TLclGfx::DrawCard(int card, double x, double y, double w, double h) {
  if (!canvas_ || card < 0 || card > 51) return;
  const int iw = DeviceSide(w), ih = DeviceSide(h);
  const QPoint at = DevicePoint(x, y);
  if (const QImage* face = ScaledCard(card, iw, ih)) {
    canvas_->drawImage(at, *face);
  } else {
    Placeholder(at.x(), at.y(), iw, ih);
  }
}

const QImage* TLclGfx::ScaledPicture(int picture, int w, int h) {
  TPictureSlot& slot = pictures_[picture];
  if (slot.source.isNull()) {
    slot.source = LoadImage(root_ + QString::fromStdString(PictureResourceName(picture)));
    if (slot.source.isNull()) return nullptr;
  }
  auto& sizes = slot.scaled;
  const auto kept = std::find_if(sizes.begin(), sizes.end(),
                                 [&](const QImage& i) { return i.size() == QSize(w, h); });
  if (kept != sizes.end()) {
    sizes.splice(sizes.begin(), sizes, kept);
  } else {
    sizes.push_front(ResampleMitchell(slot.source, w, h));
    ++pictureScales_;
    if (sizes.size() > PictureSizeSlots) sizes.pop_back();
  }
  return &sizes.front();
}

void TLclGfx::PreparePicture(int picture, double w, double h, double scale) {
  if (picture >= 0 && picture < PictureCount)
    ScaledPicture(picture, DeviceSide(w, scale), DeviceSide(h, scale));
}

bool TLclGfx::PictureReady(int picture, double w, double h, double scale) const {
  if (picture < 0 || picture >= PictureCount) return false;
  const QSize size(DeviceSide(w, scale), DeviceSide(h, scale));
  const auto& sizes = pictures_[picture].scaled;
  return std::any_of(sizes.begin(), sizes.end(), [&](const QImage& i) { return i.size() == size; });
}

void TLclGfx::DrawPicture(int picture, double x, double y, double w, double h) {
  if (!canvas_ || picture < 0 || picture >= PictureCount) return;
  if (const QImage* img = ScaledPicture(picture, DeviceSide(w), DeviceSide(h))) {
    canvas_->drawImage(DevicePoint(x, y), *img);
  }
}

void TLclGfx::SetClip(double x, double y, double w, double h) {
  const QRect r = DeviceRect(x, y, w, h);
  clip_ = baseClip_ ? r & *baseClip_ : r;
  ApplyClip();
}

void TLclGfx::ResetClip() {
  clip_.reset();
  ApplyClip();
}

std::vector<QSize> TLclGfx::CardSizes() const {
  std::vector<QSize> sizes;
  for (const TCardSet& s : cardSets_) sizes.push_back(s.size);
  return sizes;
}

bool TLclGfx::HasScaledCard(int card, int w, int h) const {
  if (card < 0 || card > 51) return false;
  return std::any_of(cardSets_.begin(), cardSets_.end(), [&](const TCardSet& s) {
    return s.size == QSize(w, h) && !s.faces[card].isNull();
  });
}

}  // namespace pegloft
