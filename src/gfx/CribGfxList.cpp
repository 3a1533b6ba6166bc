/*
 * Records drawing calls into a flat array, replays them onto a backend and compares two recordings
 * to find what must be repainted. The drawing methods all go through Add, which stamps the clip in
 * force and a bounding box onto the call; replay skips by that box, and Damage reports it. A layer
 * is one entry followed by its calls, with Count giving how many, so code walking the array must
 * either step over them or descend into them. Polygon points sit in a second array, so a call's
 * First has meaning only with its own list.
 */
#include "gfx/CribGfxList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace pegloft {

namespace {

TRectF Empty() { return {}; }

// Written as a negated test so that a NaN width or height also counts as empty.
bool IsEmpty(const TRectF& r) { return !(r.W > 0 && r.H > 0); }

// Turns a zero, negative or NaN size into the empty rectangle, so callers can subtract edges
// without checking the order first.
TRectF Box(double x, double y, double w, double h) {
  if (!(w > 0 && h > 0)) return Empty();
  return RectF(x, y, w, h);
}

// Rectangles that lie apart give a negative size, which Box makes empty: spans 0 to 10 and 20 to
// 30 give l = 20, r = 10 and a width of -10.
TRectF Intersect(const TRectF& a, const TRectF& b) {
  const double l = std::max(a.X, b.X), t = std::max(a.Y, b.Y);
  const double r = std::min(a.X + a.W, b.X + b.W), btm = std::min(a.Y + a.H, b.Y + b.H);
  return Box(l, t, r - l, btm - t);
}

// The comparisons are strict, so rectangles that only share an edge do not meet. The empty test is
// needed because a zero-sized box at the origin would otherwise meet a rectangle that starts at -1
// and spans it.
bool Meets(const TRectF& a, const TRectF& b) {
  return !IsEmpty(a) && a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
}

// A circle's box holds its right and bottom edge pixel (one logical pixel).
TRectF CircleBox(double cx, double cy, double r) {
  // A negative radius gets the same box as its positive twin instead of an empty one. With cx = 10
  // and r = 5 the box runs from 5 to 16.
  r = std::abs(r);
  return Box(cx - r, cy - r, 2 * r + 1, 2 * r + 1);
}

bool SameClip(const TGfxClip& a, const TGfxClip& b) {
  if (a.On != b.On) return false;
  // With both clips off, whatever their rectangles hold is ignored.
  if (!a.On) return true;
  return a.Rect.X == b.Rect.X && a.Rect.Y == b.Rect.Y && a.Rect.W == b.Rect.W &&
         a.Rect.H == b.Rect.H;
}

// Two calls draw the same (a layer's calls are compared apart).
bool SameOp(const TGfxList& a, const TGfxOp& x, const TGfxList& b, const TGfxOp& y) {
  // All six numbers can be compared because slots a kind does not use stay 0. First is left out:
  // the same polygon may start elsewhere in the other list's points. A NaN number never equals
  // itself, so such a call counts as changed.
  if (x.Kind != y.Kind || x.Color != y.Color || x.Align != y.Align || x.Bold != y.Bold ||
      x.Count != y.Count || !std::equal(std::begin(x.N), std::end(x.N), std::begin(y.N)) ||
      !SameClip(x.Clip, y.Clip) || x.Text != y.Text)
    return false;
  if (x.Kind != TGfxOpKind::FillPolygon) return true;
  const TPointF* p = a.Points().data() + x.First;
  const TPointF* q = b.Points().data() + y.First;
  return std::equal(p, p + x.Count, q, q + y.Count,
                    [](const TPointF& s, const TPointF& t) { return s.X == t.X && s.Y == t.Y; });
}

// A call at the top of a list with, for a layer, everything inside it.
bool SameItem(const TGfxList& a, size_t i, const TGfxList& b, size_t j) {
  const TGfxOp& x = a.Ops()[i];
  const TGfxOp& y = b.Ops()[j];
  if (!SameOp(a, x, b, y)) return false;
  if (x.Kind != TGfxOpKind::Layer) return true;
  // One flat pass covers nested layers too, since their entries lie in the same range and their
  // Counts are compared along the way.
  return SameCalls(a, i + 1, i + 1 + x.Count, b, j + 1, j + 1 + y.Count);
}

// Multiplying after the exclusive or makes the order of the values matter; unsigned overflow
// simply wraps.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull; }

uint64_t Bits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// A digest of what a call draws (with everything inside a layer): equal
// calls have equal digests.
uint64_t Digest(const TGfxList& list, size_t i) {
  const TGfxOp& top = list.Ops()[i];
  // For a layer at index 4 with Count 3, end is 8, so the entries 4 to 7 are digested.
  const size_t end = i + 1 + (top.Kind == TGfxOpKind::Layer ? top.Count : 0);
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t k = i; k < end; ++k) {
    const TGfxOp& op = list.Ops()[k];
    // Kind, Align and Bold each take their own byte, so they cannot overlap.
    h = Mix(h, static_cast<uint64_t>(op.Kind) | op.Align << 8 | uint64_t{op.Bold} << 16);
    // The cast keeps a negative colour from spreading its sign bits over Count in the upper half.
    h = Mix(h, static_cast<uint32_t>(op.Color) | uint64_t{op.Count} << 32);
    for (double v : op.N) h = Mix(h, Bits(v));
    // The rectangle is mixed in only when the clip is on, in step with SameClip, which ignores it
    // otherwise.
    if (op.Clip.On) {
      for (double v : {op.Clip.Rect.X, op.Clip.Rect.Y, op.Clip.Rect.W, op.Clip.Rect.H})
        h = Mix(h, Bits(v));
    }
    // std::hash is only sure to repeat its result within one run of the program, so digests must
    // not be stored for a later one.
    h = Mix(h, std::hash<std::string>()(op.Text));
    if (op.Kind != TGfxOpKind::FillPolygon) continue;
    for (uint32_t j = 0; j < op.Count; ++j) {
      const TPointF& q = list.Points()[op.First + j];
      h = Mix(Mix(h, Bits(q.X)), Bits(q.Y));
    }
  }
  return h;
}

// Indices of the calls not inside a layer.
std::vector<size_t> TopLevel(const TGfxList& list) {
  std::vector<size_t> top;
  const auto& ops = list.Ops();
  for (size_t i = 0; i < ops.size(); ++i) {
    top.push_back(i);
    // Lands on the last call inside, and the loop's own increment then leaves the layer: one at 2
    // with Count 3 moves i to 5, then 6.
    if (ops[i].Kind == TGfxOpKind::Layer) i += ops[i].Count;
  }
  return top;
}

}  // namespace

void TGfxList::Clear() {
  ops_.clear();
  points_.clear();
  // A clip left on by the last paint must not carry over into the next recording.
  clip_ = {};
}

// The copy into N is unchecked, so numbers may hold at most six values. The reference returned is
// good only until the next call is recorded, because the array may move; callers fill in the
// remaining fields at once.
TGfxOp& TGfxList::Add(TGfxOpKind kind, int color, std::initializer_list<double> numbers,
                      TRectF bounds) {
  TGfxOp& op = ops_.emplace_back();
  op.Kind = kind;
  op.Color = color;
  std::copy(numbers.begin(), numbers.end(), std::begin(op.N));
  op.Clip = clip_;
  // Trimming to the clip keeps a call that is wholly clipped away out of partial replays and
  // damage.
  op.Bounds = clip_.On ? Intersect(bounds, clip_.Rect) : bounds;
  return op;
}

void TGfxList::FillRect(int color, double x, double y, double w, double h) {
  Add(TGfxOpKind::FillRect, color, {x, y, w, h}, Box(x, y, w, h));
}

// A call at or below the alpha threshold is still recorded, but with empty bounds: a partial
// replay skips it and damage leaves it out, while a full replay passes it on.
void TGfxList::FillRectAlpha(int color, double x, double y, double w, double h, double alpha) {
  // Nearly transparent draws nothing.
  Add(TGfxOpKind::FillRectAlpha, color, {x, y, w, h, alpha},
      alpha > 0.004 ? Box(x, y, w, h) : Empty());
}

void TGfxList::FillRoundRect(int color, double x, double y, double w, double h, double radius) {
  Add(TGfxOpKind::FillRoundRect, color, {x, y, w, h, radius}, Box(x, y, w, h));
}

void TGfxList::StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                               double width) {
  // Outlines lie inside the shape's box.
  Add(TGfxOpKind::StrokeRoundRect, color, {x, y, w, h, radius, width}, Box(x, y, w, h));
}

void TGfxList::FillCircle(int color, double cx, double cy, double r) {
  Add(TGfxOpKind::FillCircle, color, {cx, cy, r}, CircleBox(cx, cy, r));
}

void TGfxList::StrokeCircle(int color, double cx, double cy, double r, double width) {
  Add(TGfxOpKind::StrokeCircle, color, {cx, cy, r, width}, CircleBox(cx, cy, r));
}

void TGfxList::DrawLine(int color, double x1, double y1, double x2, double y2, double width) {
  // Half the pen (at least one pixel, rounded up) and round ends.
  const double reach = (std::max(1.0, width) + 1) / 2 + 1;
  // With width 3 the reach is (3 + 1) / 2 + 1 = 3, so a line from x = 10 to 20 gets a box from 7
  // to 23.
  const double l = std::min(x1, x2) - reach, t = std::min(y1, y2) - reach;
  Add(TGfxOpKind::DrawLine, color, {x1, y1, x2, y2, width},
      Box(l, t, std::abs(x2 - x1) + 2 * reach, std::abs(y2 - y1) + 2 * reach));
}

void TGfxList::FillPolygon(const TPointFArray& points, int color) {
  TRectF box = Empty();
  if (!points.empty()) {
    double l = points[0].X, r = l, t = points[0].Y, b = t;
    for (const TPointF& p : points) {
      l = std::min(l, p.X), r = std::max(r, p.X);
      t = std::min(t, p.Y), b = std::max(b, p.Y);
    }
    // Even a flat polygon has its one-pixel outline.
    box = Box(l - 1, t - 1, r - l + 2, b - t + 2);
  }
  TGfxOp& op = Add(TGfxOpKind::FillPolygon, color, {}, box);
  // Must be read before the points are appended: with 7 points held, a triangle gets First 7 and
  // Count 3.
  op.First = static_cast<uint32_t>(points_.size());
  op.Count = static_cast<uint32_t>(points.size());
  points_.insert(points_.end(), points.begin(), points.end());
}

void TGfxList::DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x,
                        double y, double size) {
  TRectF box = Empty();
  if (!text.empty()) {
    // The size drawn is a whole number of pixels, at least 6; glyphs may
    // reach a little past the advance and the line's box.
    const double s = std::clamp(std::nearbyint(std::isnan(size) ? 6 : size), 6.0, 2000.0);
    const double w = TextWidth(text, bold, size);
    // x is the left edge, the middle or the right edge of the text, depending on align.
    const double left = x - (align == taCenter ? w / 2 : align == taRight ? w : 0);
    // At size 20 this adds 7 pixels on each side, and the box runs from y - 22 to y + 22.
    const double side = 0.25 * s + 2;
    box = Box(left - side, y - s - 2, w + 2 * side, 2 * s + 4);
  }
  TGfxOp& op = Add(TGfxOpKind::DrawText, color, {x, y, size}, box);
  op.Text = text;
  op.Align = static_cast<uint8_t>(align);
  op.Bold = bold;
}

double TGfxList::TextWidth(const std::string& text, bool bold, double size) {
  return measure_ ? measure_->TextWidth(text, bold, size) : 0;
}

void TGfxList::DrawCard(int card, double x, double y, double w, double h) {
  // The index travels in the Color field. One outside 0 to 51 is recorded all the same, with empty
  // bounds.
  const bool drawn = card >= 0 && card <= 51;
  // Images are at least 8 pixels a side.
  Add(TGfxOpKind::DrawCard, card, {x, y, w, h},
      drawn ? Box(x, y, std::max(w, 8.0), std::max(h, 8.0)) : Empty());
}

void TGfxList::DrawPicture(int picture, double x, double y, double w, double h) {
  const bool drawn = picture >= 0 && picture < PictureCount;
  Add(TGfxOpKind::DrawPicture, picture, {x, y, w, h},
      drawn ? Box(x, y, std::max(w, 8.0), std::max(h, 8.0)) : Empty());
}

// Replaces the clip in force; clips do not nest. Nothing is recorded here: each later call carries
// its own copy, from which replay works out when to set it.
void TGfxList::SetClip(double x, double y, double w, double h) {
  clip_.On = true;
  clip_.Rect = RectF(x, y, w, h);
}

void TGfxList::ResetClip() { clip_ = {}; }

// The bounds should cover all that draw records, since a partial replay drops the whole layer when
// they miss its rectangle, and Damage reports them alone for any change inside.
void TGfxList::Layer(const std::string& name, const TRectF& bounds, int background,
                     const TDraw& draw) {
  // An index is kept rather than Add's reference, because the calls draw records may move the
  // array.
  const size_t at = ops_.size();
  Add(TGfxOpKind::Layer, background, {bounds.X, bounds.Y, bounds.W, bounds.H},
      Box(bounds.X, bounds.Y, bounds.W, bounds.H))
      .Text = name;
  draw(*this);
  // Known only once draw has returned. A layer at 4 in a list grown to 10 entries gets 5, with the
  // calls of nested layers included.
  ops_[at].Count = static_cast<uint32_t>(ops_.size() - at - 1);
}

void TGfxList::Replay(TGfx& g, const TRectF* only, TLayerTarget* layers) const {
  Replay(g, 0, ops_.size(), only, layers);
}

void TGfxList::Replay(TGfx& g, size_t begin, size_t end, const TRectF* only,
                      TLayerTarget* layers) const {
  // Starts as no clip, so g is expected to come without one.
  TGfxClip applied;
  ReplayRange(g, begin, std::min(end, ops_.size()), only, layers, applied);
  if (applied.On) g.ResetClip();
}

// Sends a clip to g only when it differs from the last one sent. applied is shared by reference
// with the recursion, so a clip changed inside a layer is still known after it.
void TGfxList::ReplayRange(TGfx& g, size_t begin, size_t end, const TRectF* only,
                           TLayerTarget* layers, TGfxClip& applied) const {
  for (size_t i = begin; i < end; ++i) {
    const TGfxOp& op = ops_[i];
    const size_t inside = op.Kind == TGfxOpKind::Layer ? op.Count : 0;
    if (only && !Meets(op.Bounds, *only)) {
      // A layer that misses the rectangle takes its calls with it.
      i += inside;
      continue;
    }
    if (!SameClip(op.Clip, applied)) {
      if (op.Clip.On)
        g.SetClip(op.Clip.Rect.X, op.Clip.Rect.Y, op.Clip.Rect.W, op.Clip.Rect.H);
      else
        g.ResetClip();
      applied = op.Clip;
    }
    const double* n = op.N;
    switch (op.Kind) {
      case TGfxOpKind::FillRect:
        g.FillRect(op.Color, n[0], n[1], n[2], n[3]);
        break;
      case TGfxOpKind::FillRectAlpha:
        g.FillRectAlpha(op.Color, n[0], n[1], n[2], n[3], n[4]);
        break;
      case TGfxOpKind::FillRoundRect:
        g.FillRoundRect(op.Color, n[0], n[1], n[2], n[3], n[4]);
        break;
      case TGfxOpKind::StrokeRoundRect:
        g.StrokeRoundRect(op.Color, n[0], n[1], n[2], n[3], n[4], n[5]);
        break;
      case TGfxOpKind::FillCircle:
        g.FillCircle(op.Color, n[0], n[1], n[2]);
        break;
      case TGfxOpKind::StrokeCircle:
        g.StrokeCircle(op.Color, n[0], n[1], n[2], n[3]);
        break;
      case TGfxOpKind::DrawLine:
        g.DrawLine(op.Color, n[0], n[1], n[2], n[3], n[4]);
        break;
      case TGfxOpKind::FillPolygon:
        g.FillPolygon(
            TPointFArray(points_.begin() + op.First, points_.begin() + op.First + op.Count),
            op.Color);
        break;
      case TGfxOpKind::DrawText:
        g.DrawText(op.Text, op.Color, static_cast<TTextAlign>(op.Align), op.Bold, n[0], n[1], n[2]);
        break;
      case TGfxOpKind::DrawCard:
        g.DrawCard(op.Color, n[0], n[1], n[2], n[3]);
        break;
      case TGfxOpKind::DrawPicture:
        g.DrawPicture(op.Color, n[0], n[1], n[2], n[3]);
        break;
      case TGfxOpKind::Layer:
        if (layers)
          layers->DrawLayer(*this, i);
        else
          ReplayRange(g, i + 1, i + 1 + inside, only, nullptr, applied);
        // Needed on both paths: the calls inside have just been drawn, by the target or by the
        // recursion. A target must leave g's clip as it found it, as applied is not updated for
        // it.
        i += inside;
        break;
    }
  }
}

// out must be a different list, since it is cleared before anything is read.
void TGfxList::CopyTo(size_t begin, size_t end, TGfxList& out) const {
  out.Clear();
  end = std::min(end, ops_.size());
  for (size_t i = begin; i < end; ++i) {
    // A layer's Count is copied unchanged, so the range should hold layers whole.
    TGfxOp& op = out.ops_.emplace_back(ops_[i]);
    if (op.Kind != TGfxOpKind::FillPolygon) continue;
    // Points are packed afresh in out, so First is rebased: the first polygon copied starts at 0
    // wherever it began here.
    op.First = static_cast<uint32_t>(out.points_.size());
    out.points_.insert(out.points_.end(), points_.begin() + ops_[i].First,
                       points_.begin() + ops_[i].First + ops_[i].Count);
  }
}

bool SameCalls(const TGfxList& a, size_t aBegin, size_t aEnd, const TGfxList& b, size_t bBegin,
               size_t bEnd) {
  // A range that runs past its list compares as different rather than being cut short. Each begin
  // must not exceed its end, as the subtraction is unsigned.
  if (aEnd - aBegin != bEnd - bBegin || aEnd > a.Size() || bEnd > b.Size()) return false;
  for (size_t i = aBegin, j = bBegin; i < aEnd; ++i, ++j) {
    if (!SameOp(a, a.Ops()[i], b, b.Ops()[j])) return false;
  }
  return true;
}

namespace {

// The longest common subsequence of the two paints' middle parts is matched
// up to this many pairs of calls compared; past it, all of them count.
constexpr size_t kMaxLcsCells = 1 << 16;

// Marks which calls of a and b (top-level indices into the lists) a longest
// common subsequence leaves unmatched; false when the parts are too long.
bool Unmatched(const TGfxList& before, const std::vector<size_t>& a, const TGfxList& after,
               const std::vector<size_t>& b, std::vector<bool>& loneA, std::vector<bool>& loneB) {
  const size_t n = a.size(), m = b.size();
  // 256 by 256 calls are still matched; 257 by 256 are not.
  if (n * m > kMaxLcsCells) return false;
  // Digesting each call once lets the table compare plain integers instead of texts and points for
  // every pair.
  std::vector<uint64_t> da(n), db(m);
  for (size_t i = 0; i < n; ++i) da[i] = Digest(before, a[i]);
  for (size_t j = 0; j < m; ++j) db[j] = Digest(after, b[j]);
  // len[i][j]: the longest common subsequence of a[i..] and b[j..].
  std::vector<uint32_t> len((n + 1) * (m + 1), 0);
  // Rows are m + 1 wide. The extra last row and column stay 0, standing for an exhausted side.
  const auto at = [m](size_t i, size_t j) { return i * (m + 1) + j; };
  // Runs backwards because each cell needs the next row and the next column.
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      len[at(i, j)] = da[i] == db[j] ? len[at(i + 1, j + 1)] + 1
                                     : std::max(len[at(i + 1, j)], len[at(i, j + 1)]);
    }
  }
  loneA.assign(n, true);
  loneB.assign(m, true);
  // Follows the table from the start, stepping past whichever call costs no length. For P, Q, R
  // against Q, S it skips P, matches Q, and leaves P, R and S marked. Calls remaining when one
  // side runs out keep their marks too.
  for (size_t i = 0, j = 0; i < n && j < m;) {
    if (da[i] == db[j] && len[at(i, j)] == len[at(i + 1, j + 1)] + 1) {
      // Equal digests of unequal calls stay unmatched: both count.
      if (SameItem(before, a[i], after, b[j])) loneA[i] = loneB[j] = false;
      ++i, ++j;
    } else if (len[at(i + 1, j)] >= len[at(i, j + 1)]) {
      ++i;
    } else {
      ++j;
    }
  }
  return true;
}

}  // namespace

// A pixel changes only if the calls that may touch it change. Calls are
// matched in order: the unchanged ones at both ends first, then, when both
// paints have as many calls, pair by pair, else by a longest common
// subsequence. Every call left unmatched, in either paint, counts.
std::vector<TRectF> Damage(const TGfxList& before, const TGfxList& after) {
  const std::vector<size_t> a = TopLevel(before), b = TopLevel(after);
  const size_t n = std::min(a.size(), b.size());
  size_t head = 0;
  while (head < n && SameItem(before, a[head], after, b[head])) ++head;
  size_t tail = 0;
  // The limit n - head stops a call from being matched from both ends. For A against A, A the head
  // takes one pair and the tail none, so the second A counts as new.
  while (tail < n - head && SameItem(before, a[a.size() - 1 - tail], after, b[b.size() - 1 - tail]))
    ++tail;
  std::vector<TRectF> damage;
  // Rectangles are collected as they are, unmerged, and may overlap.
  auto add = [&](const TGfxList& list, size_t i) {
    const TRectF& r = list.Ops()[i].Bounds;
    if (!IsEmpty(r)) damage.push_back(r);
  };
  const size_t restA = a.size() - head - tail, restB = b.size() - head - tail;
  // Equal counts usually mean calls changed in place, and pairing them by position avoids the
  // table.
  if (restA == restB) {
    for (size_t k = head; k < head + restA; ++k) {
      if (SameItem(before, a[k], after, b[k])) continue;
      // Both boxes count: the old one to erase what was there, the new one to draw what replaces
      // it.
      add(before, a[k]);
      add(after, b[k]);
    }
    return damage;
  }
  // The slices still hold indices into the lists, so mark k leads back to its call through midA[k]
  // or midB[k].
  const std::vector<size_t> midA(a.begin() + head, a.begin() + head + restA);
  const std::vector<size_t> midB(b.begin() + head, b.begin() + head + restB);
  std::vector<bool> loneA, loneB;
  if (!Unmatched(before, midA, after, midB, loneA, loneB)) {
    // Too many pairs to match, so every call in the middle counts: a larger repaint, but none of
    // the changes is missed.
    loneA.assign(restA, true);
    loneB.assign(restB, true);
  }
  for (size_t k = 0; k < restA; ++k)
    if (loneA[k]) add(before, midA[k]);
  for (size_t k = 0; k < restB; ++k)
    if (loneB[k]) add(after, midB[k]);
  return damage;
}

}  // namespace pegloft
