#include "paintkit/PageFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Threads.h"
#include "engine/core/Picture.h"
#include "paintkit/AtomicFile.h"
#include "paintkit/JpegFile.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PreviewIcon.h"
#include "paintkit/Resample.h"

namespace paintkit {

namespace {
std::atomic<bool> gThumbnailThread{true};
}  // namespace

void PageFiles::SetThumbnailThread(bool enabled) { gThumbnailThread = enabled; }
namespace {

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<engine::Picture> LoadChecked(const std::string& path, int w, int h, const char* what,
                                             const std::string& id, const char* instead) {
  std::string error;
  auto picture = JpegFile::Load(path, w, h, &error);
  if (!picture && error != "missing")
    engine::Log::Warning("Page '" + id + "': saved " + what + " refused (" + error + "); " + instead);
  return picture;
}

}  // namespace

std::shared_ptr<engine::Picture> PageFiles::LoadDrawing(const PageConfiguration& page, int width, int height) {
  std::string error;
  const std::string path = page.SavePath();
  auto picture = JpegFile::Load(path, width, height, &error);
  if (picture || error == "missing") return picture;
  // The first stroke would overwrite it, yet most of a child's drawing can often be recovered
  // from a damaged file: keep it beside, once.
  std::string aside = path + ".damaged-" + std::to_string(engine::Clock::WallSeconds());
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  std::string kept = "moved it to " + aside;
  if (ec) kept = std::string("it could not be moved aside (").append(ec.message()).append(")");
  engine::Log::Warning("Page '" + page.Id() + "': saved drawing refused (" + error + "); " + kept +
                       "; the page opens empty");
  return nullptr;
}

std::shared_ptr<engine::Picture> PageFiles::LoadThumbnail(const PageConfiguration& page) {
  return LoadChecked(page.IconSavePath(), PreviewIcon::Width(), PreviewIcon::Height(), "thumbnail", page.Id(),
                     "no preview is shown");
}

void PageFiles::RemoveStaleTemporaries(const PageConfiguration& page) {
  for (const std::string& path : {page.SavePath(), page.IconSavePath()}) {
    // Appended, not "." + name + ".": g++ 12 warns falsely (-Wrestrict) on that form.
    std::string folder = Folder(path), prefix = ".";
    prefix += FileName(path);
    prefix += '.';
    for (const std::string& name : engine::Files::List(folder)) {
      // Exactly our temporaries: "." + "<id>.jpg" + "." + six random characters.
      if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
        engine::Files::Remove(folder + "/" + name);
    }
  }
}

SaveRequest PageFiles::MakeRequest(const PageConfiguration& page, CanvasSnapshot snapshot) {
  SaveRequest r;
  r.page = page.Id();
  r.drawingPath = page.SavePath();
  r.thumbnailPath = page.IconSavePath();
  r.snapshot = std::move(snapshot);
  r.thumbnailWidth = PreviewIcon::Width();
  r.thumbnailHeight = PreviewIcon::Height();
  return r;
}

namespace {
void FitThumbnail(const Resample::Rows& rows, int w, int h, uint8_t* out, int tw, int th) {
  std::memset(out, 255, size_t(tw) * th * 4);
  int fw, fh;
  Resample::FitInside(w, h, tw, th, fw, fh);
  int ox = (tw - fw) / 2, oy = (th - fh) / 2;
  Resample::Rgba(rows, w, h, out + (size_t(oy) * tw + ox) * 4, fw, fh, tw * 4, false);
}
}  // namespace

void PageFiles::MakeThumbnail(const uint8_t* rgba, int w, int h, int pitch, uint8_t* out, int tw, int th) {
  FitThumbnail([rgba, pitch](int y) { return rgba + size_t(y) * pitch; }, w, h, out, tw, th);
}

void PageFiles::MakeThumbnail(const CanvasSnapshot& s, uint8_t* out, int tw, int th) {
  // A page-sized composite would be the biggest buffer of a save; a strip of a tile's
  // height is enough.
  const int pitch = s.width * 4;
  std::vector<uint8_t> strip(size_t(pitch) * kTileSize);
  int stripY = 0, stripRows = 0;
  auto rows = [&](int y) -> const uint8_t* {
    if (y < stripY || y >= stripY + stripRows) {
      stripY = y;
      stripRows = std::min(kTileSize, s.height - y);
      s.CompositeRows(y, y + stripRows, strip.data(), pitch);
    }
    return strip.data() + size_t(y - stripY) * pitch;
  };
  FitThumbnail(rows, s.width, s.height, out, tw, th);
}

bool PageFiles::Save(const SaveRequest& request, std::string* errorOut, bool* drawingSaved) {
  const CanvasSnapshot& s = request.snapshot;
  std::string error;
  bool ok = s.Valid();
  if (!ok) error = "nothing to save";
  // The thumbnail is small work beside the drawing's: made meanwhile from its own composite
  // and written to its temporary file; it takes its real name only once the drawing has
  // its own, so the two stay a pair.
  const int tw = request.thumbnailWidth, th = request.thumbnailHeight;
  const bool wantThumb = ok && tw > 0 && th > 0;
  AtomicFile thumbFile(request.thumbnailPath);
  std::string thumbError;
  bool thumbOk = false;
  auto makeThumb = [&] {
    std::vector<uint8_t> thumb(size_t(tw) * th * 4);
    MakeThumbnail(s, thumb.data(), tw, th);
    std::string jpeg;
    thumbOk = JpegFile::Encode(thumb.data(), tw, th, tw * 4, request.quality, jpeg, &thumbError);
    if (thumbOk && !engine::Platform::EnsureDirectory(Folder(request.thumbnailPath))) {
      thumbOk = false;
      thumbError = "folder " + Folder(request.thumbnailPath) + " cannot be created";
    }
    if (thumbOk) {
      thumbOk = thumbFile.Open() && thumbFile.Write(jpeg.data(), jpeg.size()) && thumbFile.Flush();
      if (!thumbOk) thumbError = thumbFile.Error();
    }
  };
  std::thread helper;
  if (wantThumb && !gThumbnailThread.load()) {
    makeThumb();
  } else if (wantThumb) {
    try {
      helper = engine::Threads::Start("thumbnail", makeThumb);
    } catch (const std::system_error&) {
      makeThumb();  // no thread to be had: in turn then
    }
  }
  if (ok && !engine::Platform::EnsureDirectory(Folder(request.drawingPath))) {
    ok = false;
    error = "folder " + Folder(request.drawingPath) + " cannot be created";
  }
  // Both files are written and flushed under their temporary names first; only then do both
  // take their real names, so a full disk leaves the old pair and never a new drawing beside
  // an old thumbnail.
  AtomicFile file(request.drawingPath);
  if (ok) {
    // Straight from the encoder into the temporary file, which is flushed as it grows.
    ok = file.Open();
    if (ok) {
      // Composited a strip at a time, as the encoder takes them.
      ok = JpegFile::Encode(
          [&](int y, int count, uint8_t* out, int pitch) { s.CompositeRows(y, y + count, out, pitch); }, s.width,
          s.height, request.quality, [&](const uint8_t* bytes, size_t size) { return file.Write(bytes, size); },
          &error);
      ok = ok && file.Flush();
    }
    if (!ok && !file.Error().empty()) error = file.Error();
  }
  if (helper.joinable()) helper.join();
  if (ok && wantThumb && !thumbOk) {
    ok = false;
    error = thumbError;
  }
  // The drawing first: should the thumbnail's name then be refused, the child's drawing is
  // on the disk all the same, and only its preview waits for the next save.
  bool drawingReplaced = false;
  if (ok) {
    ok = drawingReplaced = file.Commit();
    if (!ok) error = file.Error();
  }
  if (ok && wantThumb) {
    ok = thumbFile.Commit();
    if (!ok) error = thumbFile.Error();
  }
  // Where storage lasts only once flushed, the save counts when the pair is there.
  std::string lasting;
  if (drawingReplaced && !engine::Files::WaitDurable(&lasting)) {
    ok = drawingReplaced = false;
    error = "storage: " + lasting;
  }
  if (drawingSaved) *drawingSaved = drawingReplaced;
  if (!ok && errorOut) *errorOut = error;
  return ok;
}

}  // namespace paintkit
