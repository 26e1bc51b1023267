#pragma once
// The services client's core: its own SQLite store (services.db), two worker threads (one for
// the analytics upload, so a stalled analytics server holds up nothing else; one for every
// other transfer, timer and disk job) and the readiness check that opens them. One run's
// client and what builds on it (analytics, remote configuration, messaging) live in a
// ClientState; the static calls below reach the current one.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {

struct ClientOptions {
  std::string storePath;                            // "" : DataDir()/services.db
  std::string inboxDir;                             // "" : DataDir()/inbox
  std::string remoteConfigUrl, analyticsUrl;        // "" : from the config file at Start
  int64_t minFetchInterval = 3600;                  // seconds between real remote-configuration requests
  double connectTimeout = 5, transferTimeout = 10;  // seconds, per request
  size_t maxConfigBody = 64 * 1024;
  int maxQueuedEvents = 5000;
  int uploadBatch = 100;
  double uploadInterval = 60;                 // seconds; 0: only when asked (tests)
  int uploadAttempts = 4;                     // per upload round
  double retryDelay = 2, retryDelayMax = 30;  // seconds, doubling
  double inboxInterval = 2;                   // seconds; 0: only when asked (tests)
  double exitWait = 2;                        // at most this long for the last upload at exit
  double storeRetry = 60;                     // seconds between tries of a store that could not be opened
};

// The worker a job runs on.
enum class Lane { General, Upload };

// The result of an asynchronous operation, as its continuations see it.
struct ServiceError {
  bool fromClient = true;  // raised by this client (has a code) or by something underneath
  std::string codeName;    // the client's name for the error code
  std::string text;
};
struct TaskResult {
  enum class Status { Completed, Canceled, Faulted } status = Status::Completed;
  std::vector<ServiceError> errors;
  static TaskResult Done() { return {}; }
  static TaskResult Fault(std::string codeName, std::string text) {
    return {Status::Faulted, {{true, std::move(codeName), std::move(text)}}};
  }
};

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

// The parts of one run's state (services/ClientParts.h).
struct ClientCore;
struct AnalyticsState;
struct RemoteConfigState;
struct MessagingState;

// One run of the services: the client's store and workers, and the state of analytics, the
// remote configuration and messaging. While it lives it is the current one (the one made
// before it comes back at its end). Its end is the client's shutdown, the last analytics
// upload given its exitWait (2 s), before any of its state goes. States nest: each ends
// before the one made before it (its workers reach their parts through the current one).
class ClientState {
 public:
  ClientState();
  ~ClientState();
  ClientState(const ClientState&) = delete;
  ClientState& operator=(const ClientState&) = delete;

  static ClientState* Current();
  // Said once per process for each call made with no state: the call does nothing.
  static void NoState(const char* call);

  ClientCore& Core() { return *core_; }
  AnalyticsState& Analytics() { return *analytics_; }
  RemoteConfigState& RemoteConfig() { return *remoteConfig_; }
  MessagingState& Messaging() { return *messaging_; }

 private:
  std::unique_ptr<ClientCore> core_;
  std::unique_ptr<RemoteConfigState> remoteConfig_;
  std::unique_ptr<AnalyticsState> analytics_;
  std::unique_ptr<MessagingState> messaging_;
  ClientState* previous_ = nullptr;
};

class Client {
 public:
  // Options for the next Start (tests; the app keeps the defaults).
  static void Configure(const ClientOptions& options);
  static ClientOptions Options();

  // Opens the store and starts the worker (on the worker itself), then calls done there.
  // Cheap on the calling thread.
  static void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
  static bool Ready();

  // Jobs for a worker, each run in order; PostAfter runs no earlier than that many seconds on.
  static void Post(std::function<void()> job, Lane lane = Lane::General);
  static void PostAfter(double seconds, std::function<void()> job, Lane lane = Lane::General);
  // Blocks until every job due by now has run on both workers, or maxSeconds pass (tests, exit).
  static bool WaitIdle(double maxSeconds);
  // Sleeps on a worker, woken early by Shutdown; false once shutting down has begun.
  static bool SleepOnWorker(double seconds);
  static const std::atomic<bool>* AbortFlag();

  // Runs `lastUpload` on the upload worker, waits for both workers at most exitWait, aborts
  // transfers and joins them. The client can be started again afterwards. The end of its
  // ClientState does this with the analytics' last upload round.
  static void Shutdown(std::function<void()> lastUpload = nullptr);

  // The store: lock StoreMutex() around every use of Db(). Db() is null before the start.
  static std::mutex& StoreMutex();
  static sqlite3* Db();
  // True while the file could not be used and this run's data is kept in memory.
  static bool StoreInMemory();
  static bool Exec(const char* sql);  // caller holds the lock; logs failures
  // The store's small named values ("" when missing); caller holds the lock.
  static std::string MetaGet(const char* name);
  static void MetaSet(const char* name, const std::string& value);

  // Wall-clock seconds since 1970, replaceable by tests.
  static int64_t Now();
  static void SetClock(std::function<int64_t()> clock);
};

}  // namespace services

namespace services {
// The client's default app handle.
class App {
 public:
  static App* DefaultInstance();
};
}  // namespace services
