#pragma once
// The one background worker that encodes and writes pages, so the main thread only takes
// a snapshot. Jobs are keyed by page: a newer save of a page replaces its waiting one (a save
// already being written finishes first). A save that fails (a full disk) is not dropped: the
// page's drawing stays here, in memory, as its newest version, is tried again at the next
// chance (another save that works, RetryNow, and every few seconds to a minute) and is
// logged at error level with its page and reason. One queue a run: its owner makes it, and
// the static calls reach the current one. Its end is Close(), then the worker stops. With no
// queue (no run) a save is written at once on the caller's thread and the rest do nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "paintkit/PageFiles.h"

namespace paintkit {

class SaveQueue {
 public:
  // The current queue while it lives (the one made before it comes back at its end).
  SaveQueue();
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;
  static SaveQueue* Current();

  // Queues the save of this page (key: usually the drawing path).
  static void Enqueue(const std::string& key, SaveRequest request);
  // Waits until nothing is waiting or being written (pages whose save failed wait for their
  // next try, not for this).
  static void Flush();
  // Waits until this page has nothing waiting or being written.
  static void Wait(const std::string& key);

  // The newest drawing of this page that is not on the disk yet: waiting, being written, or
  // kept after a failed save. None when the disk has the page's newest drawing.
  static std::optional<CanvasSnapshot> Unsaved(const std::string& key);
  // Whether the last save of this page failed (why: the reason), so that it is kept here.
  static bool Failed(const std::string& key, std::string* why = nullptr);
  static size_t FailedPages();
  // Queues every kept page for another try now.
  static void RetryNow();
  // The app is closing: after what is queued, each kept page gets a last try here; those
  // that still fail are logged as lost and let go.
  static void Close();

  static size_t Waiting();       // queued, not yet started
  static uint64_t Finished();    // saves done since start, failed ones included
  static uint64_t Superseded();  // waiting saves replaced by a newer one
  static uint64_t Failures();

  // While held the worker starts nothing new (tests use it to line up saves).
  static void SetHeld(bool held);

  struct Queue;  // what the calls work on (SaveQueue.cpp)

 private:
  std::unique_ptr<Queue> queue_;
  SaveQueue* previous_ = nullptr;
};

}  // namespace paintkit
