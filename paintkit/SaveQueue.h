#pragma once
// The one background worker that encodes and writes pages, so the main thread only takes
// a snapshot. Jobs are keyed by page: a newer save of a page replaces its waiting one (a save
// already being written finishes first). Process-wide; holds the waiting requests.
#include <cstdint>
#include <string>

#include "paintkit/PageFiles.h"

namespace paintkit {

class SaveQueue {
 public:
  // Queues the save of this page (key: usually the drawing path).
  static void Enqueue(const std::string& key, SaveRequest request);
  // Waits until nothing is waiting or being written. The app calls it before it exits.
  static void Flush();
  // Waits until this page has nothing waiting or being written.
  static void Wait(const std::string& key);

  static size_t Waiting();       // queued, not yet started
  static uint64_t Finished();    // saves done since start, failed ones included
  static uint64_t Superseded();  // waiting saves replaced by a newer one
  static uint64_t Failures();

  // While held the worker starts nothing new (tests use it to line up saves).
  static void SetHeld(bool held);
};

}  // namespace paintkit
