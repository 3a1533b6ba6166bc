// The Qt backend's text: fonts and laid-out lines kept by size (lines larger
// than Qt's glyph cache takes are drawn in LclGfxLargeText.cpp).
#include <QGuiApplication>
#include <QPainter>

#include "gfx/LclGfx.h"
#include "gfx/LclGfxPixels.h"

namespace pegloft {

using namespace lcl;

namespace {

constexpr size_t kMaxTexts = 4096;

}  // namespace

int TLclGfx::FontPx(double size, double scale) {
  return RoundWithin(RoundWithin(size, 6, 2000) * scale, 1, 16000);
}

TLclGfx::TFontEntry& TLclGfx::FontAt(bool bold, int px) {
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

// Measured in the device font that draws it, given back in logical pixels.
double TLclGfx::TextWidth(const std::string& text, bool bold, double size) {
  return Text(text, Font(bold, size)).width / scale_;
}

}  // namespace pegloft
