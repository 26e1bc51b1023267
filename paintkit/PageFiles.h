#pragma once
// A page's two files, the drawing in "Saves" and its thumbnail in "icons": loading that
// refuses damaged, wrong-size or absurd files with one log line, and saving that encodes a
// snapshot and replaces each file in one step (a crash leaves the old file or the new).
// Stateless; a failed save is reported to the caller, who keeps the drawing (SaveQueue).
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
  std::string page;           // the page's id, for the log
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

  // Does the whole save on the calling thread (the save worker's job); logs nothing. False,
  // with the reason in error, when either file could not be written: both are written in
  // full under temporary names before the drawing, then the thumbnail, take their real
  // names, so the old pair stays unless only the thumbnail's name was refused, which
  // leaves the new drawing (drawingSaved) beside the old thumbnail.
  static bool Save(const SaveRequest& request, std::string* error = nullptr, bool* drawingSaved = nullptr);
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
