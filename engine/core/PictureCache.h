#pragma once
// Rasterised SVG pictures kept on disk in the cache folder, so that a scene seen before (in
// this run or an earlier one) reads its pictures back instead of rasterising them again.
// An entry is keyed by the SVG's file name, the size it was rasterised at and a hash of the
// file's bytes; an entry that does not read back whole is logged, ignored and rebuilt.
// Process-wide and thread-safe (entries are written under a temporary name, then renamed).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Picture;

class PictureCache {
 public:
  // The SVG file rasterised at width x height (0 keeps the aspect ratio, as Picture::LoadFile):
  // from its cache entry when a sound one is there, else rasterised and the entry written.
  // Null when the file cannot be read or rasterised (why then says why, when given). Without a
  // cache folder it only rasterises.
  static std::shared_ptr<Picture> LoadSvg(const std::string& file, int width, int height, std::string* why = nullptr);
  // Any other made picture under its own name: `source` stands for what it is made from (a
  // hash of the inputs), and `make` runs only when no sound entry for name, size and source is
  // there. Null when `make` gives null.
  static std::shared_ptr<Picture> Load(const std::string& name, int width, int height, uint64_t source,
                                       const std::function<std::shared_ptr<Picture>()>& make);
  // A stable hash of some bytes (the same in every run), for `source`.
  static uint64_t Hash(std::string_view bytes);
  // Where the entry for this file and size lives ("" without a cache folder).
  static std::string EntryPath(const std::string& file, int width, int height);

  // Since start: pictures read back from entries, rasterised, and entries found damaged.
  struct Counts {
    int read = 0, rasterised = 0, damaged = 0;
  };
  static Counts Totals();
};

}  // namespace engine
