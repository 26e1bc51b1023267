#pragma once
// Analytics events kept in a durable, bounded queue in the services store (oldest dropped
// first), and, only when "AnalyticsUrl" is set, sent in JSON batches from the services worker,
// each removed only after a 2xx. Events carry a name, their parameters and a timestamp; a
// batch adds a random install id (resettable) and nothing else about the device or the child.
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
  // Any thread. Before the store is open, events wait in memory and are written at its opening.
  static void LogEvent(const std::string& name, const AnalyticsParams& params = {});

  // Queues one upload round on the worker (no-op while upload is off).
  static void UploadNow();
  // The worker's half: one upload round with its retries.
  static void UploadRound();
  static bool UploadEnabled();

  // Events in the store waiting for upload.
  static int64_t QueuedCount();
  // The queued events' bodies, oldest first (tests).
  static std::vector<std::string> QueuedEvents();

  static std::string InstallId();
  // A new random id; events already queued are sent with the new one.
  static void ResetInstallId();

  // The body of a batch, as sent.
  static std::string BatchBody(const std::string& installId, int64_t sentAt, const std::vector<std::string>& events);

  static void OnStoreOpened();
  static void Reset();  // forgets what waits in memory (tests)
};

}  // namespace services
