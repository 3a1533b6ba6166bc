// The Qt canvas backend: every TGfx operation on a QPainter, with the card
// face, picture and text caches. Only the backend (LclGfx*) and the window
// see the toolkit.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/CribGfx.h"
#include "gfx/CribGfxList.h"

class QPainter;

namespace pegloft {

class TSubpixelNoteFilter;

// Registers the embedded card faces, pictures and icon with Qt's resource
// system (":/CARD_CLUBS_01", ":/PEGLOFT_ICO", ...). Idempotent; TLclGfx calls
// it itself, the window calls it before loading the icon.
void InitPegloftAssets();

// "CARD_CLUBS_01" .. "CARD_SPADES_13"; empty for a value outside 0..51.
std::string CardResourceName(int card);
// "CHAR_QUEEN" .. "CHAR_CABIN"; empty for a value outside 0..10.
std::string PictureResourceName(int picture);

// Pixel conventions beyond the interface's: outlines lie inside the shape's
// pixel box (their outer edge is the filled shape's edge); lines of odd
// width run through pixel centres, even ones along pixel edges, with round
// ends; a negative size covers nothing; a card face that cannot be loaded
// is drawn as a plain outlined card rather than failing the paint.
//
// Layers (TGfx::Layer) are kept as images, one per name, and copied while
// their calls stay the same; with caching off they are drawn afresh on every
// call, which gives the same pixels. Lines of text larger than Qt's glyph
// cache takes are kept as images by text, size and colour, under the same
// switch.
class TLclGfx final : public TGfx, public TLayerTarget {
 public:
  // Scaled card faces are kept for this many sizes at once (hand, played
  // cards, starter and one spare), dropping the least recently used size.
  static constexpr int CardSizeSlots = 4;
  // Each picture is kept at this many sizes (a portrait screen shows one
  // picture at another size than the next screen does).
  static constexpr int PictureSizeSlots = 2;

  // resourceRoot is where the images are looked up; tests point it elsewhere
  // to see how missing images behave.
  explicit TLclGfx(QString resourceRoot = QStringLiteral(":/"));
  ~TLclGfx() override;
  TLclGfx(const TLclGfx&) = delete;
  TLclGfx& operator=(const TLclGfx&) = delete;

  // The window points the backend at the painter of its off-screen bitmap
  // before each paint (anti-aliasing switched on) and may detach it with
  // nullptr afterwards. The painter is not owned; without one nothing is
  // drawn and TextWidth still measures.
  //
  // scale is the screen's device pixels per logical pixel. Callers keep
  // drawing in logical pixels; the backend places every shape, glyph and
  // image on device pixels itself, so the painter must be unscaled (the
  // bitmap has the device size). Cards and pictures are resampled once to
  // their device size, so the caches below hold device sizes.
  void SetCanvas(QPainter* canvas, double scale = 1);
  QPainter* Canvas() const { return canvas_; }
  double Scale() const { return scale_; }
  // Confines everything drawn from now on to r (device pixels of the
  // canvas), under any clip the caller sets; a null QRect lifts it. A frame
  // that repaints part of the screen draws through it.
  void SetBaseClip(const QRect& r);

  // Layers kept between paints (on by default); off, every paint draws them
  // afresh, as a reference for the cached paint.
  void SetCaching(bool on);
  bool Caching() const { return caching_; }
  // While set (not null), a kept layer drawn as it was last drawn, at the
  // top of a canvas that is an image, copies back only these device
  // rectangles of it: the caller knows the canvas shows that layer
  // everywhere else already (the screen, after a frame drew over it). The
  // caller keeps the list until it sets null again.
  void SetLayerStale(const std::vector<QRect>* rects) { layerStale_ = rects; }

  void FillRect(int color, double x, double y, double w, double h) override;
  void FillRectAlpha(int color, double x, double y, double w, double h, double alpha) override;
  void FillRoundRect(int color, double x, double y, double w, double h, double radius) override;
  void StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                       double width) override;
  void FillCircle(int color, double cx, double cy, double r) override;
  void StrokeCircle(int color, double cx, double cy, double r, double width) override;
  void DrawLine(int color, double x1, double y1, double x2, double y2, double width) override;
  void FillPolygon(const TPointFArray& points, int color) override;
  void DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x, double y,
                double size) override;
  double TextWidth(const std::string& text, bool bold, double size) override;
  void DrawCard(int card, double x, double y, double w, double h) override;
  void DrawPicture(int picture, double x, double y, double w, double h) override;
  void SetClip(double x, double y, double w, double h) override;
  void ResetClip() override;
  void Layer(const std::string& name, const TRectF& bounds, int background,
             const TDraw& draw) override;
  void DrawLayer(const TGfxList& list, size_t at) override;

  // Scales the picture now to the size DrawPicture at w x h logical pixels
  // will need at this scale, so that its first draw only copies it: the
  // window does this ahead of the screens that show it.
  void PreparePicture(int picture, double w, double h, double scale);
  // Whether the picture is kept at that size.
  bool PictureReady(int picture, double w, double h, double scale) const;
  // Builds now the outlines DrawText fills for a line too large for Qt's
  // glyph cache at this size and scale, so that drawing it builds none: the
  // window does this ahead of the celebration, whose "29" grows through a
  // new size every frame. Nothing to do for smaller lines.
  void PrepareText(const std::string& text, bool bold, double size, double scale);
  bool TextReady(const std::string& text, bool bold, double size, double scale) const;

  // Cache introspection, for tests and benchmarks.
  int CardScaleCount() const { return cardScales_; }
  int PictureScaleCount() const { return pictureScales_; }
  // Device sizes that currently hold scaled cards, most recently used first.
  std::vector<QSize> CardSizes() const;
  bool HasScaledCard(int card, int w, int h) const;
  // Outlines of large lines built so far, ahead or while drawing.
  int OutlineBuilds() const { return outlineBuilds_; }
  // Layer images drawn afresh so far, and those kept now.
  int LayerRenders() const { return layerRenders_; }
  int LayerCount() const { return static_cast<int>(layers_.size()); }

 private:
  struct TCardSet {
    QSize size;
    std::array<QImage, 52> faces;
  };
  struct TPictureSlot {
    QImage source;
    std::list<QImage> scaled;  // most recently used first
  };
  // Laid-out text and its width: the renderer measures and draws the same
  // few hundred strings every frame, and shaping is the slow part.
  struct TTextEntry {
    QStaticText text;
    int width;
  };
  struct TFontEntry {
    QFont font;
    QFontMetrics metrics;
    int textHeight;                                     // height of "Ag"
    std::unordered_map<std::string, TTextEntry> texts;  // laid out in this font
  };
  // Shapes whose pixels depend only on their pixel box (circles, rounded
  // rectangles, line caps) are stamped from cached images: the pegging board
  // alone has hundreds of holes, and stroking is slow in Qt's raster engine.
  enum TShape : uint8_t { shEllipse, shRoundRect };
  struct TShapeKey {
    TShape shape;
    int color, w, h;
    int corner;  // corner ellipse diameter of a rounded rectangle
    int pen;     // 0 fills, else the outline width inside the box
    bool operator==(const TShapeKey&) const = default;
  };
  struct TShapeHash {
    size_t operator()(const TShapeKey& k) const;
  };
  struct TLineKey {
    std::string text;
    int px;
    bool bold;
    auto operator<=>(const TLineKey&) const = default;
  };
  struct TTextKey {
    TLineKey line;
    int color;
    auto operator<=>(const TTextKey&) const = default;
  };
  // A layer as last drawn: where, at which scale, and the calls that made it.
  struct TLayerImage {
    QRect box;  // device pixels of the screen
    double scale = 0;
    int background = 0;
    TGfxList calls;
    QImage image;
    bool drawing = false;  // being drawn now: a layer of the same name inside draws directly
  };
  class TDrawingState;

  // Logical pixels to device pixels.
  double Dev(double v) const { return v * scale_; }
  // A logical point rounded to the device pixel of the canvas it falls on.
  QPoint DevicePoint(double x, double y) const;
  // A logical rectangle as device pixels of the canvas, each edge rounded.
  QRect DeviceRect(double x, double y, double w, double h) const;
  void ApplyClip();
  void RenderLayer(TLayerImage& layer, int background);
  bool CopyStaleLayer(const TLayerImage& layer);
  bool TextImage(const std::string& text, int color, const TFontEntry& f, const TTextEntry& t,
                 QPoint at);
  // A pen rounded to whole logical pixels as at scale 1, then to device pixels.
  int DevicePen(double width) const;
  // An image side of at least 8 logical pixels, rounded to device pixels.
  int DeviceSide(double side) const { return DeviceSide(side, scale_); }
  static int DeviceSide(double side, double scale);
  TFontEntry& Font(bool bold, double size) { return FontAt(bold, FontPx(size, scale_)); }
  TFontEntry& FontAt(bool bold, int px);
  static int FontPx(double size, double scale);
  const TTextEntry& Text(const std::string& text, TFontEntry& font);
  const QImage* ScaledCard(int card, int w, int h);
  const QImage* SourceCard(int card);
  const QImage* ScaledPicture(int picture, int w, int h);
  void Shape(const TShapeKey& key, QPoint at);
  const QImage& Stamp(const TShapeKey& key);
  void Ellipse(int color, double cx, double cy, double r, int pen);
  void RoundRect(int color, double x, double y, double w, double h, double radius, int pen);
  void Placeholder(int x, int y, int w, int h);
  void ReserveStamp(size_t bytes);
  using TPaintAt = std::function<void(QPainter&, QPoint shift)>;
  void Stamped(std::string key, QRect bounds, int maxArea, const TPaintAt& paint);

  QPainter* canvas_ = nullptr;
  double scale_ = 1;
  // Where the canvas's pixel 0, 0 lies on the screen, in device pixels: a
  // layer is drawn on its own image exactly as it would be on the screen.
  QPoint origin_;
  std::optional<QRect> clip_;      // device pixels of the canvas, within base_
  std::optional<QRect> baseClip_;  // the part of the canvas a frame repaints
  bool caching_ = true;
  const QFont* canvasFont_ = nullptr;  // font last set on canvas_ by us
  QString root_;
  std::array<QImage, 52> cardSources_;
  std::list<TCardSet> cardSets_;  // most recently used first
  std::array<TPictureSlot, PictureCount> pictures_;
  std::map<std::pair<int, bool>, TFontEntry> fonts_;
  size_t textCount_ = 0;  // laid-out texts over all fonts
  std::unordered_map<TShapeKey, QImage, TShapeHash> stamps_;
  // Polygons and line bodies by colour and geometry relative to their box
  // (the board's grooves, the skunk figure).
  std::unordered_map<std::string, QImage> pathStamps_;
  size_t stampBytes_ = 0;
  int cardScales_ = 0;
  int pictureScales_ = 0;
  // A line drawn before: once kept, its image cut to its ink (null when it
  // has none) and where that lies in the line's box; and when the line was
  // last drawn.
  struct TTextImage {
    QImage image;
    QPoint offset;
    bool kept = false;
    uint64_t used = 0;
  };
  std::map<TTextKey, TTextImage>::iterator NoteTextImage(const TTextKey& key);
  void KeepTextImage(TTextImage& line, QRect box);
  const QPainterPath& Outline(const TLineKey& key, const TFontEntry& f, QPoint origin);
  QRect RenderLine(const QPainterPath& path, QSize size, int color);
  std::map<TTextKey, TTextImage> textImages_;
  std::map<TLineKey, QPainterPath> outlines_;  // prepared or drawn, by line
  QImage lineScratch_;  // where a line not kept is filled before it is copied
  int outlineBuilds_ = 0;
  std::shared_ptr<TSubpixelNoteFilter> notes_;  // in place while large lines are drawn
  size_t textImageBytes_ = 0;
  uint64_t textDraws_ = 0;
  std::map<std::string, TLayerImage> layers_;
  int layerRenders_ = 0;
  const std::vector<QRect>* layerStale_ = nullptr;
};

}  // namespace pegloft
