#include "gfx/LclGfx.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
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
// Shapes up to this size are stamped from cached images.
constexpr int kMaxStampSide = 64;
constexpr size_t kMaxStamps = 512;

int Px(double v) {
  if (std::isnan(v)) return -kCoordLimit;
  return static_cast<int>(
      std::clamp(RoundEven(std::clamp(v, -1e9, 1e9)), -kCoordLimit, kCoordLimit));
}

// Each edge is rounded on its own, so adjacent rectangles never overlap or gap.
QRect PixelRect(double x, double y, double w, double h) {
  const int l = Px(x), t = Px(y);
  return QRect(l, t, Px(x + w) - l, Px(y + h) - t);
}

QColor ToColor(int color, int alpha = 255) {
  return QColor((color >> 16) & 255, (color >> 8) & 255, color & 255, alpha);
}

int PenWidth(double width) {
  return static_cast<int>(
      std::clamp<long>(RoundEven(std::isnan(width) ? 1 : std::clamp(width, 1.0, 1e4)), 1, 10000));
}

int ImageSide(double v) {
  return static_cast<int>(
      std::clamp<long>(std::isnan(v) ? 8 : RoundEven(std::clamp(v, 8.0, 1e9)), 8, kMaxImageSide));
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

size_t TLclGfx::TStampHash::operator()(const TStampKey& k) const {
  return std::hash<uint64_t>()((static_cast<uint64_t>(k.color) << 32) ^
                               (static_cast<uint64_t>(k.w) << 20) ^ (k.h << 8) ^ k.pen);
}

TLclGfx::TLclGfx(QString resourceRoot) : root_(std::move(resourceRoot)) { InitPegloftAssets(); }

TLclGfx::~TLclGfx() = default;

void TLclGfx::SetCanvas(QPainter* canvas) { canvas_ = canvas; }

void TLclGfx::FillRect(int color, double x, double y, double w, double h) {
  if (!canvas_) return;
  canvas_->fillRect(PixelRect(x, y, w, h), ToColor(color));
}

void TLclGfx::FillRectAlpha(int color, double x, double y, double w, double h, double alpha) {
  if (!canvas_ || !(alpha > 0.004)) return;
  if (alpha >= 0.996) return FillRect(color, x, y, w, h);
  canvas_->fillRect(PixelRect(x, y, w, h),
                    ToColor(color, static_cast<int>(RoundEven(alpha * 255))));
}

void TLclGfx::FillRoundRect(int color, double x, double y, double w, double h, double radius) {
  if (!canvas_) return;
  const QRect box = PixelRect(x, y, w, h);
  const double r = Px(radius * 2) / 2.0;
  if (r <= 0) return canvas_->fillRect(box, ToColor(color));
  canvas_->setPen(Qt::NoPen);
  canvas_->setBrush(ToColor(color));
  canvas_->drawRoundedRect(QRectF(box), r, r);
}

void TLclGfx::StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                              double width) {
  if (!canvas_) return;
  const QRect box = PixelRect(x, y, w, h);
  const int pen = PenWidth(width);
  const double r = std::max(0.0, Px(radius * 2) / 2.0 - pen / 2.0);
  canvas_->setPen(QPen(ToColor(color), pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  canvas_->setBrush(Qt::NoBrush);
  canvas_->drawRoundedRect(StrokeBox(box, pen), r, r);
}

const QImage& TLclGfx::Stamp(const TStampKey& key) {
  auto it = stamps_.find(key);
  if (it != stamps_.end()) return it->second;
  if (stamps_.size() >= kMaxStamps) stamps_.clear();
  QImage img(key.w, key.h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect box(0, 0, key.w, key.h);
  if (key.pen == 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(ToColor(key.color));
    p.drawEllipse(QRectF(box));
  } else {
    p.setPen(QPen(ToColor(key.color), key.pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(StrokeBox(box, key.pen));
  }
  p.end();
  return stamps_.emplace(key, std::move(img)).first->second;
}

// The circle's pixel box includes its right and bottom edge pixel.
void TLclGfx::Ellipse(int color, double cx, double cy, double r, int pen) {
  const int l = Px(cx - r), t = Px(cy - r);
  const QRect box(l, t, Px(cx + r) + 1 - l, Px(cy + r) + 1 - t);
  if (box.width() <= 0 || box.height() <= 0) return;
  const bool aa = canvas_->testRenderHint(QPainter::Antialiasing);
  if (aa && box.width() <= kMaxStampSide && box.height() <= kMaxStampSide) {
    canvas_->drawImage(box.topLeft(), Stamp({color & 0xFFFFFF, box.width(), box.height(), pen}));
    return;
  }
  if (pen == 0) {
    canvas_->setPen(Qt::NoPen);
    canvas_->setBrush(ToColor(color));
    canvas_->drawEllipse(QRectF(box));
  } else {
    canvas_->setPen(QPen(ToColor(color), pen));
    canvas_->setBrush(Qt::NoBrush);
    canvas_->drawEllipse(StrokeBox(box, pen));
  }
}

void TLclGfx::FillCircle(int color, double cx, double cy, double r) {
  if (canvas_) Ellipse(color, cx, cy, r, 0);
}

void TLclGfx::StrokeCircle(int color, double cx, double cy, double r, double width) {
  if (canvas_) Ellipse(color, cx, cy, r, PenWidth(width));
}

// Lines run through pixel centres for odd widths and along pixel edges for
// even ones, so every width is crisp; the ends are round.
void TLclGfx::DrawLine(int color, double x1, double y1, double x2, double y2, double width) {
  if (!canvas_) return;
  const int pen = PenWidth(width);
  const double off = pen % 2 ? 0.5 : 0.0;
  canvas_->setPen(QPen(ToColor(color), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  canvas_->drawLine(QPointF(Px(x1) + off, Px(y1) + off), QPointF(Px(x2) + off, Px(y2) + off));
}

void TLclGfx::FillPolygon(const TPointFArray& points, int color) {
  if (!canvas_ || points.empty()) return;
  QPolygonF poly;
  poly.reserve(static_cast<int>(points.size()));
  for (const TPointF& p : points) poly << QPointF(Px(p.X) + 0.5, Px(p.Y) + 0.5);
  canvas_->setPen(QPen(ToColor(color), 1));
  canvas_->setBrush(ToColor(color));
  canvas_->drawPolygon(poly);
}

const TLclGfx::TFontEntry& TLclGfx::Font(bool bold, double size) {
  const int px = static_cast<int>(
      std::clamp<long>(std::isnan(size) ? 6 : RoundEven(std::clamp(size, 6.0, 2000.0)), 6, 2000));
  auto it = fonts_.find({px, bold});
  if (it != fonts_.end()) return it->second;
  QFont font = QGuiApplication::font();
  font.setPixelSize(px);
  font.setBold(bold);
  QFontMetrics metrics(font);
  const int height = metrics.height();
  return fonts_.emplace(std::pair{px, bold}, TFontEntry{font, metrics, height}).first->second;
}

void TLclGfx::DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x,
                       double y, double size) {
  if (!canvas_ || text.empty()) return;
  const TFontEntry& f = Font(bold, size);
  const QString s = QString::fromUtf8(text);
  const int w = f.metrics.horizontalAdvance(s);
  if (align == taCenter) x -= w * 0.5;
  if (align == taRight) x -= w;
  canvas_->setFont(f.font);
  canvas_->setPen(ToColor(color));
  canvas_->drawText(QPoint(Px(x), Px(y - f.textHeight * 0.5) + f.metrics.ascent()), s);
}

double TLclGfx::TextWidth(const std::string& text, bool bold, double size) {
  return Font(bold, size).metrics.horizontalAdvance(QString::fromUtf8(text));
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
  const int iw = ImageSide(w), ih = ImageSide(h);
  const QImage* face = ScaledCard(card, iw, ih);
  if (face) {
    canvas_->drawImage(QPoint(Px(x), Px(y)), *face);
  } else {
    Placeholder(Px(x), Px(y), iw, ih);
  }
}

const QImage* TLclGfx::ScaledPicture(int picture, int w, int h) {
  TPictureSlot& slot = pictures_[picture];
  if (slot.source.isNull()) {
    slot.source = LoadImage(root_ + QString::fromStdString(PictureResourceName(picture)));
    if (slot.source.isNull()) return nullptr;
  }
  if (slot.scaled.isNull() || slot.scaled.size() != QSize(w, h)) {
    slot.scaled = ResampleMitchell(slot.source, w, h);
    ++pictureScales_;
  }
  return &slot.scaled;
}

void TLclGfx::DrawPicture(int picture, double x, double y, double w, double h) {
  if (!canvas_ || picture < 0 || picture >= PictureCount) return;
  if (const QImage* img = ScaledPicture(picture, ImageSide(w), ImageSide(h))) {
    canvas_->drawImage(QPoint(Px(x), Px(y)), *img);
  }
}

void TLclGfx::SetClip(double x, double y, double w, double h) {
  if (canvas_) canvas_->setClipRect(PixelRect(x, y, w, h));
}

void TLclGfx::ResetClip() {
  if (canvas_) canvas_->setClipping(false);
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
