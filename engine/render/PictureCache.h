#pragma once
// Rasterised SVG pictures kept on disk in the cache folder, so that a scene seen before (in
// this run or an earlier one) reads its pictures back instead of rasterising them again.
// An entry is keyed by the SVG's file name, the size it was rasterised at and a hash of the
// file's bytes; an entry that does not read back whole is logged, ignored and rebuilt.
// Process-wide and thread-safe (entries are written under a temporary name, then renamed).
#include <memory>
#include <string>

namespace engine {

class Picture;

class PictureCache {
 public:
  // The SVG file rasterised at width x height (0 keeps the aspect ratio, as Picture::LoadFile):
  // from its cache entry when a sound one is there, else rasterised and the entry written.
  // Null when the file cannot be read or rasterised. Without a cache folder it only rasterises.
  static std::shared_ptr<Picture> LoadSvg(const std::string& file, int width, int height);
  // Where the entry for this file and size lives ("" without a cache folder).
  static std::string EntryPath(const std::string& file, int width, int height);

  // Since start: pictures read back from entries, rasterised, and entries found damaged.
  struct Counts {
    int read = 0, rasterised = 0, damaged = 0;
  };
  static Counts Totals();
};

}  // namespace engine
