#pragma once
// A page's two files, the drawing in "Saves" and its thumbnail in "icons": loading that
// refuses damaged, wrong-size or absurd files with one log line, and saving that encodes a
// snapshot and replaces each file in one step (a crash leaves the old file or the new).
// Stateless but for the flag that keeps a failing disk to one error line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "paintkit/CanvasSnapshot.h"

namespace engine {
class Picture;
}

namespace paintkit {

class PageConfiguration;

struct SaveRequest {
  std::string drawingPath;    // PageConfiguration::SavePath()
  std::string thumbnailPath;  // PageConfiguration::IconSavePath()
  CanvasSnapshot snapshot;
  int thumbnailWidth = 0, thumbnailHeight = 0;
  int quality = 100;
};

class PageFiles {
 public:
  // The saved drawing when the file exists and is a whole width x height JPEG; null when
  // there is none (silently) or it is refused (one warning).
  static std::shared_ptr<engine::Picture> LoadDrawing(const PageConfiguration& page, int width, int height);
  // The saved thumbnail at PreviewIcon size, with the same rules.
  static std::shared_ptr<engine::Picture> LoadThumbnail(const PageConfiguration& page);
  // Removes temporary files a killed save may have left beside the page's files.
  static void RemoveStaleTemporaries(const PageConfiguration& page);

  // Does the whole save on the calling thread (the save worker's job). False, with one
  // error line for a run of failures, when either file could not be written; the old files
  // then stay as they were.
  static bool Save(const SaveRequest& request);
  // Whether Save makes the thumbnail on a second thread beside the drawing (the default). A
  // process forked from a threaded one (tests) must stay on one thread.
  static void SetThumbnailThread(bool enabled);
  static SaveRequest MakeRequest(const PageConfiguration& page, CanvasSnapshot snapshot);

  // The composite scaled to fit width x height on white (aspect kept, centred).
  static void MakeThumbnail(const uint8_t* rgba, int w, int h, int pitch, uint8_t* out, int tw, int th);
  // The same from a snapshot, composited a strip at a time rather than whole.
  static void MakeThumbnail(const CanvasSnapshot& snapshot, uint8_t* out, int tw, int th);
};

}  // namespace paintkit
