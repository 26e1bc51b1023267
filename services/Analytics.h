#pragma once
// Analytics events, recorded only while "AnalyticsUrl" is set: a durable, bounded queue in the
// services store (oldest dropped first), sent in JSON batches from the upload worker, each
// removed only after a 2xx. Every event and every batch carries a random id made once, so a
// batch sent again (after a time-out or a kill) is one a server can drop. Events carry a name,
// their parameters and a timestamp; a batch adds a random install id (resettable) and nothing
// else about the device or the child.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace services {

using AnalyticsParam = std::variant<int64_t, std::string>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsParam>>;

class Analytics {
 public:
  // Any thread. Before the store is open, events wait in memory; at its opening they are
  // written, or dropped when upload is off.
  static void LogEvent(const std::string& name, const AnalyticsParams& params = {});

  // Queues one upload round on the upload worker (no-op while upload is off).
  static void UploadNow();
  // The upload worker's half: one round with its retries.
  static void UploadRound();
  // An address is set and the network rule takes it.
  static bool UploadEnabled();
  // Seconds to the next periodic round after that many failed rounds in a row.
  static double RoundDelay(double interval, int failedRounds);

  // Events in the store waiting for upload.
  static int64_t QueuedCount();
  // The queued events' bodies, oldest first (tests).
  static std::vector<std::string> QueuedEvents();

  static std::string InstallId();
  // A new random id; events already queued are sent with the new one.
  static void ResetInstallId();

  // The body of a batch, as sent.
  static std::string BatchBody(const std::string& installId, const std::string& batchId, int64_t sentAt,
                               const std::vector<std::string>& events);

  static void OnStoreOpened();
  // The client swapped the store it fell back to in memory for the file.
  static void OnStoreReplaced();
};

}  // namespace services
