#pragma once
// Picture scaling for RGBA8 buffers: area averaging when shrinking (every source pixel
// counts by the share it covers), bilinear when growing, per axis. Stateless.
#include <cstdint>
#include <functional>
#include <vector>

namespace paintkit {

class Resample {
 public:
  // dst receives dw x dh pixels. With premultiply, colors are weighted by alpha so
  // transparent pixels do not darken edges (stickers, outlines); opaque pictures skip it.
  static void Rgba(const uint8_t* src, int sw, int sh, int srcPitch, uint8_t* dst, int dw, int dh, int dstPitch,
                   bool premultiply);
  // The same from a source handed out a row at a time, asked for in ascending order with
  // repeats, for pictures never whole in memory.
  using Rows = std::function<const uint8_t*(int y)>;
  static void Rgba(const Rows& rows, int sw, int sh, uint8_t* dst, int dw, int dh, int dstPitch, bool premultiply);

  // The size of a w x h picture fitted inside bw x bh, keeping its aspect (at least 1 x 1).
  static void FitInside(int w, int h, int bw, int bh, int& outW, int& outH);
};

}  // namespace paintkit
