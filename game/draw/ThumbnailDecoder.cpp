#include "game/draw/ThumbnailDecoder.h"

#include <algorithm>

#include "engine/core/Picture.h"
#include "paintkit/ThumbnailFile.h"

ThumbnailDecoder::ThumbnailDecoder(std::vector<std::string> paths, int width, int height)
    : width_(width), height_(height) {
  for (auto& p : paths) items_.push_back({std::move(p), nullptr, {}, false});
  for (size_t i = 0; i < std::min(kWorkers, items_.size()); ++i)
    workers_.push_back(std::async(std::launch::async, [this] { Work(); }));
}

ThumbnailDecoder::~ThumbnailDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  workers_.clear();  // waits for them
}

void ThumbnailDecoder::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A file starts once it is among the next few to be taken, or a button already waits
    // for it (whatever order the buttons take them in, none waits for ever).
    changed_.wait(lock, [&] {
      return stopping_ || next_ >= items_.size() || next_ < taken_ + kAhead || next_ < wanted_;
    });
    if (stopping_ || next_ >= items_.size()) return;
    const size_t k = next_++;
    const std::string path = items_[k].path;
    lock.unlock();
    std::string error;
    auto picture = paintkit::ThumbnailFile::Load(path, width_, height_, &error);
    lock.lock();
    items_[k].picture = std::move(picture);
    items_[k].error = std::move(error);
    items_[k].done = true;
    changed_.notify_all();
  }
}

std::shared_ptr<engine::Picture> ThumbnailDecoder::Take(size_t i, std::string* why) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (i >= items_.size()) return nullptr;
  wanted_ = std::max(wanted_, i + 1);
  changed_.notify_all();
  changed_.wait(lock, [&] { return items_[i].done; });
  Item& item = items_[i];
  if (why) *why = item.error;
  ++taken_;
  changed_.notify_all();
  return std::move(item.picture);
}
