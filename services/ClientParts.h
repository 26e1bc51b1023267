#pragma once
// What one run of the services holds, part by part; only the services' own files see it.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/Messaging.h"
#include "services/RemoteConfig.h"
#include "services/ServicesClient.h"

namespace services {

struct ClientJob {
  std::chrono::steady_clock::time_point due;
  std::function<void()> run;
};

struct ClientWorker {
  std::deque<ClientJob> jobs;
  std::thread thread;
  bool busy = false;
};

struct ClientCore {
  std::mutex mutex;  // guards everything below but the store
  std::condition_variable wake, idle;
  ClientWorker workers[2];  // indexed by Lane
  bool running = false, stopping = false, leaving = false;
  std::atomic<bool> abort{false}, ready{false};
  ClientOptions options;
  std::function<int64_t()> clock;

  std::mutex storeMutex;  // guards the three below
  sqlite3* db = nullptr;
  bool inMemory = false;     // the file could not be used; tried again every storeRetry
  std::string storeProblem;  // what was last said about it, so a retry repeats nothing
};

struct AnalyticsState {
  std::mutex mutex;                  // guards everything below
  std::vector<std::string> waiting;  // before the store opens
  int64_t count = -1;                // rows in the queue, -1 until the store is open
  bool enabled = false;              // decided when the store opens
  int sinceCheckpoint = 0;
  bool insertFailing = false;  // said once, until an insert works again
  int failedRounds = 0;        // in a row
  std::string failure;         // the kind of failure last said, "" while uploads work
};

struct RemoteConfigState {
  std::mutex mutex;
  std::map<std::string, ConfigVariant> defaults, active;
  std::optional<std::map<std::string, ConfigVariant>> fetched;  // a new document, not yet active
  std::string etag, fetchedEtag;
  int64_t lastRequest = 0;
  ConfigInfo info;
};

struct MessagingState {
  std::mutex mutex;
  std::function<void(const FirebaseMessage&)> onMessage;
  std::function<void(const std::string&)> onToken;
  std::set<std::string> skipped;  // names that could be neither set aside nor removed
};

}  // namespace services
