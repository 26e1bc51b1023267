#include "services/ServicesClient.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "services/Analytics.h"
#include "services/ConfigFile.h"
#include "services/RemoteConfig.h"

namespace services {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct Job {
  SteadyClock::time_point due;
  std::function<void()> run;
};

struct State {
  std::mutex mutex;  // guards everything below but the store
  std::condition_variable wake, idle;
  std::deque<Job> jobs;
  std::thread worker;
  bool running = false, stopping = false, busy = false;
  std::atomic<bool> abort{false}, ready{false};
  ClientOptions options;
  std::function<int64_t()> clock;

  std::mutex storeMutex;
  sqlite3* db = nullptr;

};

void StopAtExit();

// Never destroyed; the worker is stopped by an exit handler registered after the log exists,
// so it runs while everything the worker uses is still alive.
State& S() {
  static State* state = [] {
    engine::Log::Debug("Services client created");
    auto* s = new State;
    std::atexit(StopAtExit);
    return s;
  }();
  return *state;
}

void StopAtExit() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    s.abort = true;
  }
  s.wake.notify_all();
  if (s.worker.joinable()) s.worker.join();
}

void RunJob(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Services: a job failed: ") + e.what());
  } catch (...) {
    engine::Log::Error("Services: a job failed");
  }
}

void WorkerLoop() {
  State& s = S();
  std::unique_lock lock(s.mutex);
  while (true) {
    if (s.stopping && s.jobs.empty()) break;
    auto now = SteadyClock::now();
    auto next = s.jobs.end();
    for (auto it = s.jobs.begin(); it != s.jobs.end(); ++it)
      if (next == s.jobs.end() || it->due < next->due) next = it;
    if (next == s.jobs.end()) {
      s.idle.notify_all();
      s.wake.wait(lock);
      continue;
    }
    if (next->due > now && !s.stopping) {
      s.idle.notify_all();
      s.wake.wait_until(lock, next->due);
      continue;
    }
    Job job = std::move(*next);
    s.jobs.erase(next);
    s.busy = true;
    lock.unlock();
    if (!s.stopping || job.due <= now) RunJob(job.run);  // timers not yet due are dropped at exit
    lock.lock();
    s.busy = false;
  }
  s.idle.notify_all();
}

bool OpenDb(const std::string& path, sqlite3** out, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  const char* schema =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=-256;"
      "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL);";
  char* message = nullptr;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db, schema, nullptr, nullptr, &message);
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!text || std::string(text) != "ok") rc = SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
  }
  if (rc != SQLITE_OK) {
    error = message ? message : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(message);
    sqlite3_close_v2(db);
    return false;
  }
  *out = db;
  return true;
}

// A damaged file is moved aside and a fresh one made; an unusable folder falls back to memory.
// Opened without the store lock held (it may take a few disk syncs); the main thread only
// waits for the hand-over.
bool OpenStore(const std::string& path) {
  State& s = S();
  {
    std::lock_guard lock(s.storeMutex);
    if (s.db) return true;
  }
  sqlite3* db = nullptr;
  std::string error;
  bool ok = OpenDb(path, &db, error);
  std::error_code ec;
  if (!ok && std::filesystem::exists(path, ec)) {
    std::string aside = path + ".damaged-" + std::to_string(std::time(nullptr));
    std::filesystem::rename(path, aside, ec);
    std::filesystem::remove(path + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);
    engine::Log::Error("Services store " + path + " is unusable (" + error + "); moved aside to " + aside);
    ok = OpenDb(path, &db, error);
  }
  if (!ok) {
    engine::Log::Error("Services store " + path + " cannot be opened (" + error + "); keeping this run's data in memory");
    ok = OpenDb(":memory:", &db, error);
  }
  std::lock_guard lock(s.storeMutex);
  s.db = db;
  return ok;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void Client::Configure(const ClientOptions& options) {
  std::lock_guard lock(S().mutex);
  S().options = options;
}

ClientOptions Client::Options() {
  std::lock_guard lock(S().mutex);
  return S().options;
}

void Client::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (s.options.remoteConfigUrl.empty()) s.options.remoteConfigUrl = ConfigFile::Get("RemoteConfigUrl");
    if (s.options.analyticsUrl.empty()) s.options.analyticsUrl = ConfigFile::Get("AnalyticsUrl");
    if (!s.running) {
      s.stopping = false;
      s.abort = false;
      try {
        s.worker = std::thread(WorkerLoop);
        s.running = true;
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Services: cannot start the worker: ") + e.what());
      }
    }
    if (!s.running) {
      if (done) done(DependencyStatus::UnavailableOther);
      return;
    }
  }
  Post([done = std::move(done)] {
    State& s = S();
    ClientOptions o = Options();
    std::string dir = engine::Platform::DataDir();
    std::string path = o.storePath.empty() ? dir + "/services.db" : o.storePath;
    bool opened = OpenStore(path);
    if (opened && !s.ready) {
      RunJob(RemoteConfig::OnStoreOpened);
      RunJob(Analytics::OnStoreOpened);
      s.ready = true;
    }
    if (done) done(opened ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
  });
}

bool Client::Ready() { return S().ready; }

void Client::Post(std::function<void()> job) { PostAfter(0, std::move(job)); }

void Client::PostAfter(double seconds, std::function<void()> job) {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (!s.running || s.stopping) return;
    auto delay = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    s.jobs.push_back({SteadyClock::now() + delay, std::move(job)});
  }
  s.wake.notify_all();
}

bool Client::WaitIdle(double maxSeconds) {
  State& s = S();
  auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(maxSeconds));
  std::unique_lock lock(s.mutex);
  return s.idle.wait_until(lock, deadline, [&s] {
    if (!s.running) return true;
    if (s.busy) return false;
    auto now = SteadyClock::now();
    for (const Job& j : s.jobs)
      if (j.due <= now) return false;
    return true;
  });
}

bool Client::SleepOnWorker(double seconds) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  s.wake.wait_until(lock, until, [&s] { return s.stopping; });
  return !s.stopping;
}

const std::atomic<bool>* Client::AbortFlag() { return &S().abort; }

void Client::Shutdown(std::function<void()> lastJob) {
  State& s = S();
  double wait;
  {
    std::lock_guard lock(s.mutex);
    if (!s.running) return;
    wait = s.options.exitWait;
    // Timers not yet due are dropped; the last job runs after what is already due.
    std::erase_if(s.jobs, [](const Job& j) { return j.due > SteadyClock::now(); });
    if (lastJob) s.jobs.push_back({SteadyClock::now(), std::move(lastJob)});
  }
  s.wake.notify_all();
  if (!WaitIdle(wait)) engine::Log::Warning("Services: stopping before the last upload finished; events stay queued");
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    s.abort = true;
    s.jobs.clear();
  }
  s.wake.notify_all();
  s.worker.join();
  {
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.ready = false;
  }
  std::lock_guard storeLock(s.storeMutex);
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
}

std::mutex& Client::StoreMutex() { return S().storeMutex; }
sqlite3* Client::Db() { return S().db; }

bool Client::Exec(const char* sql) {
  sqlite3* db = S().db;
  if (!db) return false;
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  engine::Log::Warning(std::string("Services store: ") + (message ? message : "error"));
  sqlite3_free(message);
  return false;
}

std::string Client::MetaGet(const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (S().db && sqlite3_prepare_v2(S().db, "SELECT value FROM meta WHERE name=?", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  return out;
}

void Client::MetaSet(const char* name, const std::string& value) {
  sqlite3_stmt* st = nullptr;
  if (S().db &&
      sqlite3_prepare_v2(S().db, "INSERT OR REPLACE INTO meta(name, value) VALUES(?, ?)", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
}

int64_t Client::Now() {
  std::function<int64_t()> clock;
  {
    std::lock_guard lock(S().mutex);
    clock = S().clock;
  }
  return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void Client::SetClock(std::function<int64_t()> clock) {
  std::lock_guard lock(S().mutex);
  S().clock = std::move(clock);
}

}  // namespace services

namespace services {
App* App::DefaultInstance() {
  static App app;
  return &app;
}
}  // namespace services
