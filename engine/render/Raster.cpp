#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RasterSpans.h"

namespace engine::Raster {

namespace {

using RasterSpans::Lerp2;
using RasterSpans::Over;

// ---- exact arithmetic for the row setup -------------------------------------------------

// A 64-bit divide costs tens of cycles on some processors, and this runs for every row and
// edge: estimate in doubles, then step to the exact quotient.
inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = int64_t(double(a) / double(b));
  while (q * b > a) --q;
  while ((q + 1) * b <= a) ++q;
  return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }  // b > 0

// std::llround without the library call: halves away from zero.
inline int64_t Round(double x) {
  if (!(std::fabs(x) < 0x1p62)) return std::llround(x);
  int64_t t = int64_t(x);  // toward zero; x - t is exact
  double f = x - double(t);
  return t + (f >= 0.5) - (f <= -0.5);
}

// An affine attribute over the screen: value(x, y) = at0 + dx * x + dy * y.
struct Plane {
  double at0 = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return at0 + dx * x + dy * y; }
};

// The plane through three vertices' values; false when they are collinear.
bool PlaneThrough(const SDL_FPoint p[3], const float f[3], Plane& out) {
  double x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y, x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
  double det = x1 * y2 - x2 * y1;
  if (std::fabs(det) < 1e-12) return false;
  double f1 = f[1] - f[0], f2 = f[2] - f[0];
  out.dx = (f1 * y2 - f2 * y1) / det;
  out.dy = (f2 * x1 - f1 * x2) / det;
  out.at0 = f[0] - out.dx * p[0].x - out.dy * p[0].y;
  return true;
}

// ---- tints --------------------------------------------------------------------------------

[[gnu::always_inline]] inline uint32_t ScaleAll(uint32_t p, uint32_t f) {  // every lane times f / 256, f 0..256
  uint32_t rb = (((p & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = (((p >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// A tint as per-lane factors (0..256) for premultiplied pixels: color times its alpha.
struct Tint {
  uint32_t lane[4] = {256, 256, 256, 256};  // by byte position 0..3
  bool identity = true, uniform = true;
  bool invisible = false;
};

Tint MakeTint(SDL_Color c, const Lanes& l) {
  auto f = [](uint32_t v) { return v + (v >> 7); };  // 0..255 -> 0..256
  Tint t;
  t.lane[l.r / 8] = f(simd::Div255Floor(uint32_t(c.r) * c.a));
  t.lane[l.g / 8] = f(simd::Div255Floor(uint32_t(c.g) * c.a));
  t.lane[l.b / 8] = f(simd::Div255Floor(uint32_t(c.b) * c.a));
  t.lane[l.a / 8] = f(c.a);
  t.identity = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  t.uniform = t.lane[0] == t.lane[1] && t.lane[1] == t.lane[2] && t.lane[2] == t.lane[3];
  t.invisible = c.a == 0;
  return t;
}

[[gnu::always_inline]] inline uint32_t Apply(const Tint& t, uint32_t p) {
  if (t.identity) return p;
  if (t.uniform) return ScaleAll(p, t.lane[0]);
  return ((p & 0xFF) * t.lane[0] >> 8) | (((p >> 8) & 0xFF) * t.lane[1] >> 8) << 8 |
         (((p >> 16) & 0xFF) * t.lane[2] >> 8) << 16 | ((p >> 24) * t.lane[3] >> 8) << 24;
}

enum class TintKind { None, Uniform, PerLane };

template <TintKind K>
[[gnu::always_inline]] inline uint32_t TintPixel(const Tint& t, uint32_t p) {
  if constexpr (K == TintKind::None)
    return p;
  else if constexpr (K == TintKind::Uniform)
    return ScaleAll(p, t.lane[0]);
  else
    return Apply(t, p);
}

// ---- coverage: which pixels of a row the polygon owns -----------------------------------

// Exact edge tests on positions snapped to 1/256 pixel.
constexpr int kSub = 256;

struct Edge {
  int64_t ax, ay, dx, dy;
  bool inclusive;
};

// floor(num / den) for a numerator that grows by the same amount every row, without dividing.
struct FloorWalk {
  int64_t q = 0, r = 0, den = 1, qStep = 0, rStep = 0;
  void Start(int64_t num, int64_t step, int64_t d) {
    den = d;
    q = FloorDiv(num, d), r = num - q * d;
    qStep = FloorDiv(step, d), rStep = step - qStep * d;
  }
  void Next() {
    q += qStep, r += rStep;
    if (r >= den) r -= den, ++q;
  }
};

// One edge's limit on a row's columns, row after row: the first column inside (a lower
// limit) or the first one past it (an upper limit).
struct EdgeWalk {
  FloorWalk walk;
  int64_t cc = 0, ccStep = 0;  // for level edges, which limit nothing but the rows
  bool level = false, lower = false, negate = false, inclusive = false;
  int64_t plus = 0;
  int64_t Limit() const { return (negate ? -walk.q : walk.q) + plus; }
  bool LevelInside() const { return cc > 0 || (cc == 0 && inclusive); }
};

struct Coverage {
  EdgeWalk edges[4];
  int n = 0;
  int rowFirst = 0, rowEnd = 0;
};

// The polygon's edges, counter-clockwise on screen, and its rows within clip, walking from
// the first row. False when it covers nothing (not finite, far off, no area).
bool SetupCoverage(const Vertex* v, int n, const SDL_Rect& clip, Coverage& out) {
  int64_t X[4], Y[4];
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y) || std::fabs(v[i].x) > 1e6f || std::fabs(v[i].y) > 1e6f)
      return false;
    X[i] = Round(double(v[i].x) * kSub);
    Y[i] = Round(double(v[i].y) * kSub);
  }
  int64_t area = 0;
  for (int i = 0; i < n; ++i) area += X[i] * Y[(i + 1) % n] - X[(i + 1) % n] * Y[i];
  if (area == 0) return false;
  int order[4] = {0, 1, 2, 3};
  if (area < 0) std::reverse(order, order + n);
  int64_t minY = Y[0], maxY = Y[0];
  for (int i = 1; i < n; ++i) minY = std::min(minY, Y[i]), maxY = std::max(maxY, Y[i]);
  out.rowFirst = int(std::max<int64_t>(FloorDiv(minY, kSub), clip.y));
  out.rowEnd = int(std::min<int64_t>(CeilDiv(maxY, kSub) + 1, int64_t(clip.y) + clip.h));
  if (out.rowFirst >= out.rowEnd) return false;
  out.n = n;
  const int64_t cy = int64_t(out.rowFirst) * kSub + kSub / 2;
  for (int k = 0; k < n; ++k) {
    int i = order[k], j = order[(k + 1) % n];
    // Of an edge and its reverse, exactly one owns the centres on it.
    Edge e{X[i], Y[i], X[j] - X[i], Y[j] - Y[i], false};
    e.inclusive = e.dy > 0 || (e.dy == 0 && e.dx < 0);
    // Inside when cross(d, centre - a) > 0, i.e. C + K * column > 0, with C growing by
    // dx * kSub a row.
    const int64_t cc = e.dx * (cy - e.ay) - e.dy * (kSub / 2 - e.ax), step = e.dx * kSub;
    const int64_t kk = -e.dy * kSub;
    EdgeWalk& w = out.edges[k];
    w.inclusive = e.inclusive;
    if (kk == 0) {
      w.level = true, w.cc = cc, w.ccStep = step;
    } else if (kk > 0) {  // lo = ceil(-C / K), or floor(-C / K) + 1 when the edge is not ours
      w.lower = true;
      if (e.inclusive)
        w.walk.Start(cc, step, kk), w.negate = true;
      else
        w.walk.Start(-cc, -step, kk), w.plus = 1;
    } else {  // hi = floor(C / -K) + 1, or ceil(C / -K)
      if (e.inclusive)
        w.walk.Start(cc, step, -kk), w.plus = 1;
      else
        w.walk.Start(-cc, -step, -kk), w.negate = true;
    }
  }
  return true;
}

// Narrows [lo, hi) to the columns of the current row whose pixel centres lie inside.
inline void RowCoverage(const Coverage& c, int64_t& lo, int64_t& hi) {
  for (int k = 0; k < c.n; ++k) {
    const EdgeWalk& w = c.edges[k];
    if (w.level) {
      if (!w.LevelInside()) lo = hi;
    } else if (w.lower) {
      lo = std::max(lo, w.Limit());
    } else {
      hi = std::min(hi, w.Limit());
    }
  }
}

// On to the next row.
inline void NextRow(Coverage& c) {
  for (int k = 0; k < c.n; ++k) {
    EdgeWalk& w = c.edges[k];
    if (w.level)
      w.cc += w.ccStep;
    else
      w.walk.Next();
  }
}

// ---- blend kernels: one run of covered pixels -------------------------------------------

// One bilinear sample with its taps clamped to the box (16.16 position, centres at whole numbers).
[[gnu::always_inline]] inline uint32_t ClampedSample(const Image& image, const TexelBox& box, int64_t u, int64_t v) {
  int64_t iu = u >> 16, iv = v >> 16;
  uint32_t wu = uint32_t(u >> 8) & 0xFF, wv = uint32_t(v >> 8) & 0xFF;
  int64_t u0 = std::clamp<int64_t>(iu, box.x0, box.x1), u1 = std::clamp<int64_t>(iu + 1, box.x0, box.x1);
  int64_t v0 = std::clamp<int64_t>(iv, box.y0, box.y1), v1 = std::clamp<int64_t>(iv + 1, box.y0, box.y1);
  const uint32_t* r0 = image.px + v0 * image.w;
  const uint32_t* r1 = image.px + v1 * image.w;
  return Lerp2(Lerp2(r0[u0], r0[u1], wu), Lerp2(r1[u0], r1[u1], wu), wv);
}

template <TintKind K>
void SetTint(const Tint& tint, RasterSpans::TintKind& kind, uint32_t (&lanes)[4]) {
  kind = K == TintKind::None      ? RasterSpans::TintKind::None
         : K == TintKind::Uniform ? RasterSpans::TintKind::Uniform
                                  : RasterSpans::TintKind::PerLane;
  for (int i = 0; i < 4; ++i) lanes[i] = tint.lane[i];
}

// One texel per pixel, centres aligned: the texels as they are, the box's edge repeated beyond it.
template <TintKind K>
void CopySpan(uint32_t* out, int64_t n, int64_t fu, int64_t fv, const Image& image, const TexelBox& box,
              const Tint& tint) {
  const uint32_t* line = image.px + std::clamp<int64_t>(fv >> 16, box.y0, box.y1) * image.w;
  int64_t first = fu >> 16, a = std::clamp<int64_t>(box.x0 - first, 0, n),
          b = std::clamp<int64_t>(box.x1 + 1 - first, a, n);
  for (int64_t k = 0; k < a; ++k) out[k] = Over(TintPixel<K>(tint, line[box.x0]), out[k]);
  if (b > a) {
    RasterSpans::Copy copy{out + a, b - a, line + first + a, RasterSpans::TintKind::None, {}};
    SetTint<K>(tint, copy.kind, copy.tint);
    RasterSpans::Run(copy);
  }
  for (int64_t k = b; k < n; ++k) out[k] = Over(TintPixel<K>(tint, line[box.x1]), out[k]);
}

// A polygon's rows of bilinear samples (16.16 texel positions, centres at whole numbers), the
// taps held to the box: all but the row's place and start are set up once.
RasterSpans::Span RowsOf(const Image& image, const TexelBox& box, const Tint& tint, int64_t du, int64_t dv) {
  RasterSpans::Span span{
      nullptr, 0, 0, 0, du, dv, image.px, image.w, RasterSpans::TintKind::None, {}, {box.x0, box.y0, box.x1, box.y1}};
  if (image.padded && box.x0 == 0 && box.y0 == 0 && box.x1 == image.w - 1 && box.y1 == image.h - 1) {
    // Held to the padding's edge, which repeats the texture's: the same taps, and those one
    // texel past an edge need no holding.
    span.w = image.w + 2;
    span.tex = image.padded + span.w + 1;
    span.box = {-1, -1, image.w, image.h};
  }
  if (tint.identity)
    SetTint<TintKind::None>(tint, span.kind, span.tint);
  else if (tint.uniform)
    SetTint<TintKind::Uniform>(tint, span.kind, span.tint);
  else
    SetTint<TintKind::PerLane>(tint, span.kind, span.tint);
  return span;
}

// Colors that vary over the polygon (gradients): rare, done plainly.
struct Gradient {
  Plane channel[4];
  Lanes lanes;
  SDL_Color ColorAt(double xc, double yc) const {
    auto byte = [&](int c) { return Uint8(std::clamp(channel[c].At(xc, yc), 0.0, 255.0) + 0.5); };
    return {byte(0), byte(1), byte(2), byte(3)};
  }
};

void GradientFill(uint32_t* out, int64_t lo, int64_t hi, int row, const Gradient& g) {
  const double yc = row + 0.5;
  for (int64_t col = lo; col < hi; ++col) out[col] = Over(Solid(g.ColorAt(double(col) + 0.5, yc), g.lanes), out[col]);
}

void GradientTextured(uint32_t* out, int64_t lo, int64_t hi, int row, int64_t fu, int64_t fv, int64_t du, int64_t dv,
                      const Image& image, const TexelBox& box, const Gradient& g) {
  const double yc = row + 0.5;
  for (int64_t col = lo; col < hi; ++col, fu += du, fv += dv)
    out[col] =
        Over(Apply(MakeTint(g.ColorAt(double(col) + 0.5, yc), g.lanes), ClampedSample(image, box, fu, fv)), out[col]);
}

}  // namespace

uint32_t Solid(SDL_Color c, const Lanes& l) {
  uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
  return Premultiplied(rgba, l);
}

void FillPolygon(const Target& target, const SDL_Rect& clip, const Vertex* vin, int n, const Image* image,
                 TexelBox box) {
  Coverage cover;
  if (!SetupCoverage(vin, n, clip, cover)) return;

  SDL_FPoint p[3] = {{vin[0].x, vin[0].y}, {vin[1].x, vin[1].y}, {vin[2].x, vin[2].y}};
  float us[3] = {vin[0].u, vin[1].u, vin[2].u}, vs[3] = {vin[0].v, vin[1].v, vin[2].v};
  Plane pu, pv;
  if (!PlaneThrough(p, us, pu) || !PlaneThrough(p, vs, pv)) return;

  bool sameColor = true;
  for (int i = 1; i < n; ++i)
    sameColor = sameColor && std::memcmp(&vin[i].color, &vin[0].color, sizeof(SDL_Color)) == 0;
  const Lanes& lanes = target.lanes;
  Gradient gradient;
  gradient.lanes = lanes;
  if (!sameColor)
    for (int c = 0; c < 4; ++c) {
      auto channel = [&](int i) {
        const SDL_Color& k = vin[i].color;
        return float(c == 0 ? k.r : c == 1 ? k.g : c == 2 ? k.b : k.a);
      };
      float fc[3] = {channel(0), channel(1), channel(2)};
      PlaneThrough(p, fc, gradient.channel[c]);
    }
  const Tint tint = MakeTint(vin[0].color, lanes);
  if (sameColor && tint.invisible) return;
  const uint32_t solid = Solid(vin[0].color, lanes);
  // Texel steps along a row are the same for every row.
  const int64_t du = Round(pu.dx * 65536), dv = Round(pv.dx * 65536);
  const SDL_Rect& area = target.area;
  const bool copies = du == 65536 && dv == 0;  // one texel per pixel: copied where centres align
  const RasterSpans::Span rows = image ? RowsOf(*image, box, tint, du, dv) : RasterSpans::Span{};
  // Rows go to the span kernel a few at a time: its setup is paid once for them.
  constexpr int kBatch = 16;
  RasterSpans::Row batch[kBatch];
  int batched = 0;

  constexpr int kPrefetchRows = 4;
  for (int row = cover.rowFirst; row < cover.rowEnd; ++row) {
    // The span is cut by the target first and by the clip after, and texel steps start from
    // the target's cut: a clipped redraw then samples exactly what a full one does.
    int64_t lo = area.x, hi = int64_t(area.x) + area.w;
    RowCoverage(cover, lo, hi);
    if (row + 1 < cover.rowEnd) NextRow(cover);
    const int64_t spanStart = lo;
    lo = std::max<int64_t>(lo, clip.x);
    hi = std::min<int64_t>(hi, int64_t(clip.x) + clip.w);
    if (lo >= hi) continue;
    uint32_t* out = target.Row(row);
    // Small polygons land anywhere in a large frame: ask for the rows below early, since
    // the hardware only prefetches along a row.
    if (row + kPrefetchRows < cover.rowEnd) {
      const uint8_t* ahead = reinterpret_cast<const uint8_t*>(out + lo) + kPrefetchRows * size_t(target.pitch);
      for (int64_t bytes = 0; bytes < (hi - lo) * 4 + 64; bytes += 64) __builtin_prefetch(ahead + bytes, 1);
    }
    if (!image) {
      if (sameColor)
        RasterSpans::Run(RasterSpans::Fill{out + lo, hi - lo, solid});
      else
        GradientFill(out, lo, hi, row, gradient);
      continue;
    }
    // Texel centres sit at +0.5: sample at (u - 0.5, v - 0.5) in 16.16 fixed point.
    const double yc = row + 0.5, x0 = double(spanStart) + 0.5;
    int64_t fu = Round((pu.At(x0, yc) - 0.5) * 65536), fv = Round((pv.At(x0, yc) - 0.5) * 65536);
    fu += (lo - spanStart) * du;
    fv += (lo - spanStart) * dv;
    if (!sameColor) {
      GradientTextured(out, lo, hi, row, fu, fv, du, dv, *image, box, gradient);
    } else if (copies && (fu & 0xFFFF) == 0 && (fv & 0xFFFF) == 0) {
      if (tint.identity)
        CopySpan<TintKind::None>(out + lo, hi - lo, fu, fv, *image, box, tint);
      else if (tint.uniform)
        CopySpan<TintKind::Uniform>(out + lo, hi - lo, fu, fv, *image, box, tint);
      else
        CopySpan<TintKind::PerLane>(out + lo, hi - lo, fu, fv, *image, box, tint);
    } else {
      batch[batched++] = {out + lo, hi - lo, fu, fv};
      if (batched == kBatch) RasterSpans::Run(rows, batch, batched), batched = 0;
    }
  }
  if (batched) RasterSpans::Run(rows, batch, batched);
}

}  // namespace engine::Raster
