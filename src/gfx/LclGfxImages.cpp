// The Qt backend's images: the embedded card faces and campaign pictures,
// decoded once and kept resampled to the sizes they are drawn at.
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "gfx/LclGfx.h"
#include "gfx/LclGfxPixels.h"
#include "gfx/LclGfxResample.h"

namespace pegloft {

using namespace lcl;

namespace {

// The format is settled once at load: ResampleMitchell asks for premultiplied ARGB too. A failed
// load gives a null image, which the callers test for.
QImage LoadImage(const QString& path) {
  QImage img(path);
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Cards count through the suits in blocks of thirteen. Card 27 gives 27 / 13 = 2 and 27 % 13 + 1 =
// 2, so "CARD_HEARTS_02". A card outside 0..51 gives an empty name.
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
  // std::toupper is undefined for negative values, so each char goes in as unsigned.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

// A null entry means not loaded yet, so a failed load is tried again on the next call. The index
// is not checked here; callers must pass 0..51.
const QImage* TLclGfx::SourceCard(int card) {
  QImage& src = cardSources_[card];
  if (src.isNull()) src = LoadImage(root_ + QString::fromStdString(CardResourceName(card)));
  return src.isNull() ? nullptr : &src;
}

// The list runs from the most to the least recently used size, and a set's faces are filled one by
// one as cards are asked for. The pointer lasts only while its set stays in the list.
const QImage* TLclGfx::ScaledCard(int card, int w, int h) {
  const QSize size(w, h);
  auto it = std::find_if(cardSets_.begin(), cardSets_.end(),
                         [&](const TCardSet& s) { return s.size == size; });
  if (it == cardSets_.end()) {
    cardSets_.emplace_front();
    cardSets_.front().size = size;
    if (cardSets_.size() > CardSizeSlots) cardSets_.pop_back();
  } else if (it != cardSets_.begin()) {
    // Splicing relinks the node, so no face is copied or resampled again. Either way the wanted
    // set is now at the front.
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
  // The half-pixel inset centres the one-pixel pen on pixel centres: with x = 10 and w = 71 the
  // outline runs from 10.5 to 80.5 and stays within the card's box.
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

// Sizes are kept per picture, most recent first, so one picture's sizes cannot push out another's.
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

// Needs no canvas, so the load and the resampling can be done ahead of the first draw.
void TLclGfx::PreparePicture(int picture, double w, double h, double scale) {
  if (picture >= 0 && picture < PictureCount)
    ScaledPicture(picture, DeviceSide(w, scale), DeviceSide(h, scale));
}

// Only looks: it neither loads anything nor changes the order in which sizes are dropped.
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

std::vector<QSize> TLclGfx::CardSizes() const {
  std::vector<QSize> sizes;
  for (const TCardSet& s : cardSets_) sizes.push_back(s.size);
  return sizes;
}

// A set exists as soon as one of its cards is asked for, so the face itself must be checked as
// well as the size.
bool TLclGfx::HasScaledCard(int card, int w, int h) const {
  if (card < 0 || card > 51) return false;
  return std::any_of(cardSets_.begin(), cardSets_.end(), [&](const TCardSet& s) {
    return s.size == QSize(w, h) && !s.faces[card].isNull();
  });
}

}  // namespace pegloft
