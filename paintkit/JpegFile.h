#pragma once
// JPEG in and out through libjpeg(-turbo): encoding RGBA pixels to bytes in memory, and
// careful decoding of files from disk, which checks size and header before any pixel is
// decoded and refuses anything damaged (libjpeg's warnings count as damage). Stateless.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Picture;
}

namespace paintkit {

// What a decoded file may be at most: anything bigger is refused from its header.
struct JpegLimits {
  int maxSide = 8192;
  int64_t maxPixels = 64'000'000;
  size_t maxFileBytes = size_t(64) << 20;
};

class JpegFile {
 public:
  // RGBA rows (alpha ignored), full-resolution color (4:4:4). False on failure, with why.
  static bool Encode(const uint8_t* rgba, int width, int height, int pitch, int quality, std::string& out,
                     std::string* error = nullptr);
  // The same, handing the compressed bytes to sink as they come (in pieces of up to 256 KB);
  // a sink that returns false stops the encode.
  using Sink = std::function<bool(const uint8_t* bytes, size_t size)>;
  static bool Encode(const uint8_t* rgba, int width, int height, int pitch, int quality, const Sink& sink,
                     std::string* error = nullptr);
  // Pixels made as the encoder asks for them: rows [y, y + count) into out (count <= 16).
  using Rows = std::function<void(int y, int count, uint8_t* out, int pitch)>;
  static bool Encode(const Rows& rows, int width, int height, int quality, const Sink& sink,
                     std::string* error = nullptr);

  struct Header {
    int width = 0, height = 0, components = 0;
  };
  // Reads only the header. nullopt when the bytes are not a JPEG.
  static std::optional<Header> ReadHeader(const void* bytes, size_t size, std::string* error = nullptr);

  // RGBA (alpha 255). expectWidth/expectHeight of 0 accept any size within the limits.
  // Null on any problem; error says what ("empty", "not a JPEG", "truncated or damaged",
  // "1024 x 768, expected 2048 x 1536", "too large").
  static std::shared_ptr<engine::Picture> Decode(const void* bytes, size_t size, int expectWidth, int expectHeight,
                                                 std::string* error = nullptr, const JpegLimits& limits = JpegLimits());
  // Any size within the limits, decoded at the smallest of libjpeg's scales 1/8 .. 8/8 that
  // still gives at least minWidth x minHeight (the whole picture when it is smaller than that):
  // a big picture shown small costs a fraction of its pixels. Errors as Decode.
  static std::shared_ptr<engine::Picture> DecodeReduced(const void* bytes, size_t size, int minWidth, int minHeight,
                                                        std::string* error = nullptr,
                                                        const JpegLimits& limits = JpegLimits());
  // The same for a file; "missing" when there is none.
  static std::shared_ptr<engine::Picture> Load(const std::string& path, int expectWidth, int expectHeight,
                                               std::string* error = nullptr, const JpegLimits& limits = JpegLimits());
  // A picture file's bytes, after the checks every read of one passes: "missing", "not a
  // file", "empty", "file too large (n bytes)", "unreadable".
  static std::optional<std::string> ReadBounded(const std::string& path, std::string* error = nullptr,
                                                const JpegLimits& limits = JpegLimits());

 private:
  static std::shared_ptr<engine::Picture> DecodeScaled(const void* bytes, size_t size, int expectWidth,
                                                       int expectHeight, int minWidth, int minHeight,
                                                       std::string* error, const JpegLimits& limits);
};

}  // namespace paintkit
