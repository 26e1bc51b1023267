#pragma once
// Decodes a drawing menu's saved thumbnails on a few worker threads, in row order, keeping
// only a handful decoded ahead of the buttons that take them: a row of 26 never holds 26
// decoded pictures beside their textures. A page whose newest drawing is only in memory (the
// disk refused it) gets its thumbnail made from that instead. A file no worker has started
// when a button takes it is decoded by the taker, so none waits on a worker that never came.
// Owned by the menu; its destructor stops the workers (what is not decoded yet is dropped)
// and waits for them.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "paintkit/CanvasSnapshot.h"

namespace engine {
class Picture;
}

class ThumbnailDecoder {
 public:
  // Thumbnail files, or drawings in memory, in the order they will be taken.
  struct Source {
    std::string path;
    std::optional<paintkit::CanvasSnapshot> drawing;  // when set, the path is not read
  };
  // Each fitted into a width x height box.
  ThumbnailDecoder(std::vector<Source> sources, int width, int height);
  ThumbnailDecoder(std::vector<std::string> paths, int width, int height);
  ~ThumbnailDecoder();
  ThumbnailDecoder(const ThumbnailDecoder&) = delete;
  ThumbnailDecoder& operator=(const ThumbnailDecoder&) = delete;

  // The picture of file i, waiting for it if need be (once per file); null with why when it
  // could not be read.
  std::shared_ptr<engine::Picture> Take(size_t i, std::string* why);

  static constexpr size_t kWorkers = 3, kAhead = 3;

 private:
  void Work();
  void DecodeNext(std::unique_lock<std::mutex>& lock);  // the next file not started; lock held
  struct Item {
    Source source;
    std::shared_ptr<engine::Picture> picture;
    std::string error;
    bool done = false;
  };
  const int width_, height_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Item> items_;
  size_t next_ = 0;    // the next file a worker starts
  size_t taken_ = 0;   // files taken so far
  size_t wanted_ = 0;  // one past the furthest file asked for
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
