#include "engine/core/PictureHeader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

uint32_t Be16(std::string_view b, size_t at) { return uint32_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); }
uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le16(std::string_view b, size_t at) { return uint32_t(uint8_t(b[at + 1])) << 8 | uint8_t(b[at]); }
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at + 2) << 16 | Le16(b, at); }

// Sizes beyond int are reported as INT32_MAX: still refused, never wrapped.
int Side(double v) { return v >= 2147483647.0 ? 2147483647 : v < 0 ? 0 : int(std::ceil(v)); }

// The chunks must lie within the bytes, up to IEND: a chunk claiming gigabytes keeps the
// decoder checksumming for a long time over data that is not there.
std::optional<PictureSize> Png(std::string_view b) {
  if (b.size() < 33 || b.substr(12, 4) != "IHDR" || Be32(b, 8) != 13) return std::nullopt;
  size_t at = 8;
  while (at + 12 <= b.size()) {
    uint64_t length = Be32(b, at);
    if (length > b.size() - at - 12) return std::nullopt;
    std::string_view type = b.substr(at + 4, 4);
    at += 12 + size_t(length);
    if (type == "IEND") return PictureSize{Side(Be32(b, 16)), Side(Be32(b, 20))};
  }
  return std::nullopt;
}

std::optional<PictureSize> Jpeg(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    uint32_t length = Be16(b, at + 2);
    if (length < 2) return std::nullopt;
    // Start of frame: any SOFn but DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > b.size()) return std::nullopt;
      return PictureSize{int(Be16(b, at + 7)), int(Be16(b, at + 5))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

// A length in pixels (96 per inch); nothing for a relative or unreadable one.
std::optional<double> SvgLength(const std::string& value) {
  char* unit = nullptr;
  double v = std::strtod(value.c_str(), &unit);
  if (unit == value.c_str() || !std::isfinite(v)) return std::nullopt;
  std::string u(unit);
  u.erase(std::remove_if(u.begin(), u.end(), [](unsigned char c) { return std::isspace(c); }), u.end());
  if (u.empty() || u == "px") return v;
  if (u == "pt") return v * 96 / 72;
  if (u == "pc") return v * 16;
  if (u == "mm") return v * 96 / 25.4;
  if (u == "cm") return v * 96 / 2.54;
  if (u == "in") return v * 96;
  return std::nullopt;  // %, em: relative to something we do not know
}

bool NameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_' || c == ':' || c == '-' || c == '.'; }

// The root element's attributes, read strictly (name="value" pairs and nothing else): a tag
// we cannot read the way an XML reader does is no picture for us, since the decoder might
// read another size from it.
std::optional<PictureSize> Svg(std::string_view b) {
  size_t start = b.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  size_t p = start + 4;
  std::optional<double> w, h;
  std::string viewBox;
  if (p < b.size() && !std::isspace(uint8_t(b[p])) && b[p] != '>' && b[p] != '/') return std::nullopt;
  for (;;) {
    while (p < b.size() && std::isspace(uint8_t(b[p]))) ++p;
    if (p >= b.size()) return std::nullopt;
    if (b[p] == '>' || (b[p] == '/' && p + 1 < b.size() && b[p + 1] == '>')) break;
    size_t nameStart = p;
    while (p < b.size() && NameChar(b[p])) ++p;
    if (p == nameStart) return std::nullopt;
    std::string_view name = b.substr(nameStart, p - nameStart);
    while (p < b.size() && std::isspace(uint8_t(b[p]))) ++p;
    if (p >= b.size() || b[p] != '=') return std::nullopt;
    ++p;
    while (p < b.size() && std::isspace(uint8_t(b[p]))) ++p;
    if (p >= b.size() || (b[p] != '"' && b[p] != '\'')) return std::nullopt;
    char quote = b[p++];
    size_t end = b.find(quote, p);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(b.substr(p, end - p));
    if (value.find('<') != std::string::npos) return std::nullopt;
    p = end + 1;
    if (p < b.size() && !std::isspace(uint8_t(b[p])) && b[p] != '>' && b[p] != '/') return std::nullopt;
    if (name == "width")
      w = SvgLength(value);
    else if (name == "height")
      h = SvgLength(value);
    else if (name == "viewBox")
      viewBox = value;
  }
  if ((!w || !h) && !viewBox.empty()) {
    for (char& c : viewBox)
      if (c == ',') c = ' ';
    char* q = viewBox.data();
    std::strtod(q, &q);
    std::strtod(q, &q);
    double vw = std::strtod(q, &q), vh = std::strtod(q, &q);
    if (!w && std::isfinite(vw)) w = vw;
    if (!h && std::isfinite(vh)) h = vh;
  }
  // Neither size nor view box: reported as 0 x 0, which Check refuses (the SVG decoder
  // leaks what it parsed of such a file).
  return PictureSize{Side(w.value_or(0)), Side(h.value_or(0))};
}

}  // namespace

std::optional<PictureSize> PictureHeader::Read(std::string_view b) {
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") return Png(b);
  if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) return Jpeg(b);
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    return PictureSize{int(Le16(b, 6)), int(Le16(b, 8))};
  if (b.size() >= 26 && b.substr(0, 2) == "BM") {
    int32_t h = int32_t(Le32(b, 22));
    return PictureSize{Side(double(int32_t(Le32(b, 18)))), Side(std::abs(double(h)))};
  }
  // Text: an SVG document, perhaps behind an XML declaration, comments or a BOM.
  std::string_view head = b.substr(0, std::min<size_t>(b.size(), 4096));
  // A NUL ends the text for the SVG decoder, which would then see another document.
  if (head.find("<svg") != std::string_view::npos && b.find('\0') == std::string_view::npos)
    return Svg(b.substr(0, std::min<size_t>(b.size(), 1 << 20)));
  return std::nullopt;
}

std::string PictureHeader::Refusal(PictureSize s) {
  if (s.width <= 0 || s.height <= 0) return "";  // the decoder refuses those itself
  if (s.width > kMaxSide || s.height > kMaxSide || int64_t(s.width) * s.height > kMaxPixels)
    return "it declares " + std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels (at most " +
           std::to_string(kMaxSide) + " a side and 64 megapixels)";
  return "";
}

std::string PictureHeader::CheckDeclared(PictureSize size) {
  if (size.width <= 0 || size.height <= 0) return "it declares no size";
  return Refusal(size);
}

std::string PictureHeader::Check(std::string_view bytes) {
  auto size = Read(bytes);
  return size ? CheckDeclared(*size) : "its header cannot be read";
}

}  // namespace engine
