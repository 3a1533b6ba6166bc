// The backend's images of what stays the same between frames: layers, each
// kept with the calls that drew it.
#include <QPainter>
#include <cstring>

#include "gfx/LclGfx.h"

namespace pegloft {

namespace {

// Layers have a few fixed names; a program that made up more would start afresh.
constexpr size_t kMaxLayers = 8;

QColor Opaque(int color) { return QColor((color >> 16) & 255, (color >> 8) & 255, color & 255); }

}  // namespace

// Everything a drawing on another image changes, put back when it ends.
class TLclGfx::TDrawingState {
 public:
  explicit TDrawingState(TLclGfx& g)
      : g_(g),
        canvas_(g.canvas_),
        font_(g.canvasFont_),
        origin_(g.origin_),
        clip_(g.clip_),
        base_(g.baseClip_) {}
  ~TDrawingState() {
    g_.canvas_ = canvas_;
    g_.canvasFont_ = font_;
    g_.origin_ = origin_;
    g_.clip_ = clip_;
    g_.baseClip_ = base_;
    g_.ApplyClip();
  }
  TDrawingState(const TDrawingState&) = delete;
  TDrawingState& operator=(const TDrawingState&) = delete;

 private:
  TLclGfx& g_;
  QPainter* canvas_;
  const QFont* font_;
  QPoint origin_;
  std::optional<QRect> clip_, base_;
};

void TLclGfx::SetCaching(bool on) {
  caching_ = on;
  if (!on) {
    layers_.clear();
    textImages_.clear();
    textImageBytes_ = 0;
  }
}

void TLclGfx::Layer(const std::string& name, const TRectF& bounds, int background,
                    const TDraw& draw) {
  if (!caching_ || !canvas_) return TGfx::Layer(name, bounds, background, draw);
  TGfxList calls(this);
  calls.Layer(name, bounds, background, draw);
  DrawLayer(calls, 0);
}

void TLclGfx::DrawLayer(const TGfxList& list, size_t at) {
  if (!canvas_ || at >= list.Size()) return;
  const TGfxOp& op = list.Ops()[at];
  const size_t begin = at + 1, end = begin + op.Count;
  const QRect box = DeviceRect(op.N[0], op.N[1], op.N[2], op.N[3]).translated(origin_);
  auto found = layers_.find(op.Text);
  if (!caching_ || box.isEmpty() || (found != layers_.end() && found->second.drawing)) {
    TDrawingState keep(*this);  // the calls' clips end where they started
    list.Replay(*this, begin, end, nullptr, this);
    return;
  }
  if (found == layers_.end()) {
    if (layers_.size() >= kMaxLayers)
      std::erase_if(layers_, [](const auto& entry) { return !entry.second.drawing; });
    found = layers_.try_emplace(op.Text).first;
  }
  TLayerImage& layer = found->second;
  const bool same = !layer.image.isNull() && layer.box == box && layer.scale == scale_ &&
                    layer.background == op.Color &&
                    SameCalls(layer.calls, 0, layer.calls.Size(), list, begin, end);
  if (!same) {
    layer.box = box;
    layer.scale = scale_;
    layer.background = op.Color;
    list.CopyTo(begin, end, layer.calls);
    RenderLayer(layer, op.Color);
  }
  if (same && CopyStaleLayer(layer)) return;
  // The image is opaque all over: a plain copy.
  const QPainter::CompositionMode mode = canvas_->compositionMode();
  canvas_->setCompositionMode(QPainter::CompositionMode_Source);
  canvas_->drawImage(box.topLeft() - origin_, layer.image);
  canvas_->setCompositionMode(mode);
}

// The layer unchanged over a canvas that shows it but where SetLayerStale
// says: those rows copied as they are (the image is opaque, so a copy is
// what drawing it would do). False when that cannot be known here.
bool TLclGfx::CopyStaleLayer(const TLayerImage& layer) {
  if (!layerStale_ || !origin_.isNull() || clip_ || baseClip_) return false;
  auto* target = dynamic_cast<QImage*>(canvas_->device());
  if (!target || target->format() != layer.image.format()) return false;
  const QRect box = layer.box & target->rect();
  for (const QRect& stale : *layerStale_) {
    const QRect r = stale & box;
    if (r.isEmpty()) continue;
    const size_t bytes = static_cast<size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const uchar* from = layer.image.constScanLine(y - layer.box.top());
      std::memcpy(target->scanLine(y) + r.left() * 4, from + (r.left() - layer.box.left()) * 4,
                  bytes);
    }
  }
  return true;
}

// On its own image the layer starts from its background, as on the screen,
// and every call is rounded on the screen's pixels first.
void TLclGfx::RenderLayer(TLayerImage& layer, int background) {
  layer.image = QImage(layer.box.size(), QImage::Format_ARGB32_Premultiplied);
  layer.image.fill(Opaque(background));
  QPainter p(&layer.image);
  p.setRenderHints(canvas_->renderHints());
  TDrawingState keep(*this);
  canvas_ = &p;
  canvasFont_ = nullptr;
  origin_ = layer.box.topLeft();
  clip_.reset();
  baseClip_.reset();
  ApplyClip();
  layer.drawing = true;
  layer.calls.Replay(*this, nullptr, this);
  layer.drawing = false;
  ++layerRenders_;
}

}  // namespace pegloft
