/*
 * Works out how large a picture says it is from its leading bytes, so that an oversized one can be
 * turned down before a decoder allocates memory for it. Read recognises PNG, JPEG, GIF and BMP by
 * their signatures and falls back to looking for an svg tag; the helpers above it then pick the
 * width and height out of each format. Check turns that result into a reason for refusal and hands
 * sizes above zero to Refusal for the limits on side and area. Nothing is decoded and no state is
 * kept.
 */
#include "engine/PictureHeader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// The uint8_t casts matter where char is signed: a byte of 0xFF would otherwise widen to -1 and
// spoil the sum. None of these four readers checks bounds, so callers compare the size first.
uint32_t Be16(std::string_view b, size_t at) { return uint32_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); }
uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le16(std::string_view b, size_t at) { return uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at]); }
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at + 2) << 16 | Le16(b, at); }

// Sizes beyond int are reported as INT32_MAX: still refused, never wrapped.
int Side(double v) { return v >= 2147483647.0 ? 2147483647 : v < 0 ? 0 : int(std::ceil(v)); }

// Walks the segments from just behind the two-byte start marker until a frame header turns up. A
// segment's length counts its own two bytes but not the marker, hence the step of 2 + length: one
// at offset 2 with length 16 is followed by the next at 20.
std::optional<PictureSize> Jpeg(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone with no length behind them; reading one would take the next
    // marker's bytes for a length.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    uint32_t length = Be16(b, at + 2);
    if (length < 2) return std::nullopt;
    // Start of frame: any SOFn but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // From the marker on, a frame header holds length at 2, precision at 4, height at 5 and
      // width at 7, so nine bytes are needed and height comes before width.
      if (at + 9 > b.size()) return std::nullopt;
      return PictureSize{int(Be16(b, at + 7)), int(Be16(b, at + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

// A length attribute of the root <svg> element in pixels (96 per inch), nothing for a
// missing or relative one.
std::optional<double> SvgLength(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    // The name must follow white space, so the "width" inside "stroke-width" is passed over.
    bool wordStart = at > 0 && (std::isspace(uint8_t(tag[at - 1])));
    size_t p = at + name.size();
    // Moving on before any of the checks below lets each "continue" search behind this hit instead
    // of finding it again.
    at = p;
    if (!wordStart) continue;
    while (p < tag.size() && std::isspace(uint8_t(tag[p]))) ++p;
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && std::isspace(uint8_t(tag[p]))) ++p;
    if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
    char quote = tag[p++];
    size_t end = tag.find(quote, p);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(tag.substr(p, end - p));
    char* unit = nullptr;
    // strtod needs a terminated string, which is why the value was copied. It leaves unit at the
    // first character behind the number, or at the start when there was no number.
    double v = std::strtod(value.c_str(), &unit);
    if (unit == value.c_str() || !std::isfinite(v)) return std::nullopt;
    std::string u(unit);
    u.erase(std::remove_if(u.begin(), u.end(), [](unsigned char c) { return std::isspace(c); }), u.end());
    if (u.empty() || u == "px") return v;
    // With 96 pixels and 72 points to the inch, "36pt" gives 48 pixels.
    if (u == "pt") return v * 96 / 72;
    if (u == "pc") return v * 16;
    if (u == "mm") return v * 96 / 25.4;
    if (u == "cm") return v * 96 / 2.54;
    if (u == "in") return v * 96;
    return std::nullopt;  // %, em: relative to something we do not know
  }
  return std::nullopt;
}

std::optional<PictureSize> Svg(std::string_view b) {
  size_t start = b.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  size_t end = b.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view tag = b.substr(start, end - start);
  auto w = SvgLength(tag, "width"), h = SvgLength(tag, "height");
  if (!w || !h) {
    size_t vb = tag.find("viewBox");
    if (vb != std::string_view::npos) {
      size_t q = tag.find_first_of("\"'", vb);
      if (q != std::string_view::npos) {
        // This copy runs on past the closing quote, which does no harm: strtod stops there and
        // yields 0 for each number still wanted. Commas become blanks since strtod would stop at
        // them too.
        std::string rest(tag.substr(q + 1));
        for (char& c : rest)
          if (c == ',') c = ' ';
        double x = 0, y = 0, vw = 0, vh = 0;
        char* p = rest.data();
        x = std::strtod(p, &p), y = std::strtod(p, &p), vw = std::strtod(p, &p), vh = std::strtod(p, &p);
        (void)x, (void)y;
        // Each side falls back by itself: width="50" with a view box of "0 0 24 32" gives 50 x 32.
        if (!w) w = vw;
        if (!h) h = vh;
      }
    }
  }
  // Neither size nor view box: reported as 0 x 0, which Check refuses (the SVG decoder
  // leaks what it parsed of such a file).
  return PictureSize{Side(w.value_or(0)), Side(h.value_or(0))};
}

}  // namespace

std::optional<PictureSize> PictureHeader::Read(std::string_view b) {
  if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
    return PictureSize{Side(Be32(b, 16)), Side(Be32(b, 20))};
  if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) return Jpeg(b);
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    return PictureSize{int(Le16(b, 6)), int(Le16(b, 8))};
  if (b.size() >= 26 && b.substr(0, 2) == "BM") {
    // A BMP stored top row first has a negative height. Its magnitude is taken as a double because
    // the lowest int32_t has no positive int counterpart.
    int32_t h = int32_t(Le32(b, 22));
    return PictureSize{Side(double(int32_t(Le32(b, 18)))), Side(std::abs(double(h)))};
  }
  // Text: an SVG document, perhaps behind an XML declaration, comments or a BOM.
  std::string_view head = b.substr(0, std::min<size_t>(b.size(), 4096));
  if (head.find("<svg") != std::string_view::npos) return Svg(b.substr(0, std::min<size_t>(b.size(), 1 << 20)));
  return std::nullopt;
}

std::string PictureHeader::Refusal(PictureSize s) {
  if (s.width <= 0 || s.height <= 0) return "";  // the decoder refuses those itself
  // Widened before multiplying: 65536 x 65536 would overflow an int.
  if (s.width > kMaxSide || s.height > kMaxSide || int64_t(s.width) * s.height > kMaxPixels)
    return "it declares " + std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels (at most " +
           std::to_string(kMaxSide) + " a side and 64 megapixels)";
  return "";
}

std::string PictureHeader::Check(std::string_view bytes) {
  auto size = Read(bytes);
  if (!size) return "its header cannot be read";
  // Has to come before Refusal, which leaves such sizes to the decoder.
  if (size->width <= 0 || size->height <= 0) return "it declares no size";
  return Refusal(*size);
}

}  // namespace engine
