#pragma once
// Reading a gallery thumbnail: a JPEG or PNG file of any size within the header limits,
// fitted (aspect kept, centred, on white) into the box it is shown in, and decoded at little
// more than that size, so a row of thumbnails costs what the screen shows. Stateless; safe
// to call from worker threads.
#include <memory>
#include <string>

#include "paintkit/JpegFile.h"

namespace engine {
class Picture;
}

namespace paintkit {

class ThumbnailFile {
 public:
  // A boxWidth x boxHeight picture, or null with error saying why ("missing", "not a JPEG
  // or PNG", "too large (w x h)", "damaged (...)", and the file checks of JpegFile).
  static std::shared_ptr<engine::Picture> Load(const std::string& path, int boxWidth, int boxHeight,
                                               std::string* error = nullptr, const JpegLimits& limits = JpegLimits());
};

}  // namespace paintkit
