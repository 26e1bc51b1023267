#pragma once
// The size a picture file declares, read from its header before any pixel is decoded, and
// the limits every decoded picture is held to: a file that claims 30000 x 30000 pixels
// is refused here instead of taking gigabytes (or crashing a decoder). Stateless.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct PictureSize {
  int width = 0, height = 0;
};

class PictureHeader {
 public:
  static constexpr int kMaxSide = 8192;
  static constexpr int64_t kMaxPixels = 64'000'000;

  // PNG, JPEG, GIF and BMP from their binary headers; SVG from the root element's width and
  // height (or its viewBox). Nothing when the header cannot be read.
  static std::optional<PictureSize> Read(std::string_view bytes);
  // Empty when a picture of that size may be decoded, else why not.
  static std::string Refusal(PictureSize size);
  // Refusal, and a picture that declares no size at all is refused too.
  static std::string CheckDeclared(PictureSize size);
  // Read and CheckDeclared together: empty when the bytes may go to a decoder.
  static std::string Check(std::string_view bytes);
};

}  // namespace engine
