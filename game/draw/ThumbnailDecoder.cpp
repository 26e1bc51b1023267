#include "game/draw/ThumbnailDecoder.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/base/Threads.h"
#include "engine/core/Picture.h"
#include "paintkit/PageFiles.h"
#include "paintkit/ThumbnailFile.h"

namespace {
std::vector<ThumbnailDecoder::Source> FromPaths(std::vector<std::string> paths) {
  std::vector<ThumbnailDecoder::Source> sources;
  for (auto& p : paths) sources.push_back({std::move(p), std::nullopt});
  return sources;
}

// The same box a saved thumbnail is fitted into: the page on white, aspect kept.
std::shared_ptr<engine::Picture> FromMemory(const paintkit::CanvasSnapshot& drawing, int w, int h, std::string& error) {
  auto box = engine::Picture::Create(w, h, engine::Color::White());
  if (!box || !drawing.Valid()) {
    error = box ? "nothing drawn" : "out of memory";
    return nullptr;
  }
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  paintkit::PageFiles::MakeThumbnail(drawing, rgba.data(), w, h);
  for (int y = 0; y < h; ++y)
    std::memcpy(box->Pixels() + size_t(y) * box->Pitch(), &rgba[size_t(y) * w * 4], size_t(w) * 4);
  return box;
}
}  // namespace

ThumbnailDecoder::ThumbnailDecoder(std::vector<std::string> paths, int width, int height)
    : ThumbnailDecoder(FromPaths(std::move(paths)), width, height) {}

ThumbnailDecoder::ThumbnailDecoder(std::vector<Source> sources, int width, int height)
    : width_(width), height_(height) {
  for (auto& s : sources) items_.push_back({std::move(s), nullptr, {}, false});
  for (size_t i = 0; i < std::min(kWorkers, items_.size()); ++i) {
    try {
      workers_.push_back(engine::Threads::Start("thumbnails", [this] { Work(); }));
    } catch (const std::system_error&) {
      break;  // fewer workers; Take decodes what none has started
    }
  }
}

ThumbnailDecoder::~ThumbnailDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& w : workers_) w.join();
}

void ThumbnailDecoder::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A file starts once it is among the next few to be taken, or a button already waits
    // for it (whatever order the buttons take them in, none waits for ever).
    changed_.wait(lock,
                  [&] { return stopping_ || next_ >= items_.size() || next_ < taken_ + kAhead || next_ < wanted_; });
    if (stopping_ || next_ >= items_.size()) return;
    DecodeNext(lock);
  }
}

void ThumbnailDecoder::DecodeNext(std::unique_lock<std::mutex>& lock) {
  const size_t k = next_++;
  const Source source = items_[k].source;  // the snapshot shares its tiles: a cheap copy
  lock.unlock();
  std::string error;
  auto picture = source.drawing ? FromMemory(*source.drawing, width_, height_, error)
                                : paintkit::ThumbnailFile::Load(source.path, width_, height_, &error);
  lock.lock();
  items_[k].picture = std::move(picture);
  items_[k].error = std::move(error);
  items_[k].done = true;
  changed_.notify_all();
}

std::shared_ptr<engine::Picture> ThumbnailDecoder::Take(size_t i, std::string* why) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (i >= items_.size()) return nullptr;
  wanted_ = std::max(wanted_, i + 1);
  changed_.notify_all();
  // Only a file a worker has in hand is waited for; those before it no worker has started
  // yet are decoded here.
  while (!items_[i].done) {
    if (next_ <= i)
      DecodeNext(lock);
    else
      changed_.wait(lock);
  }
  Item& item = items_[i];
  if (why) *why = item.error;
  ++taken_;
  changed_.notify_all();
  return std::move(item.picture);
}
