#include "services/ServicesClient.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Threads.h"
#include "services/Analytics.h"
#include "services/ConfigFile.h"
#include "services/RemoteConfig.h"

namespace services {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Due times are on the steady clock, so neither a change of the system time nor SetClock moves a
// waiting timer.
struct Job {
  SteadyClock::time_point due;
  std::function<void()> run;
};

struct Worker {
  std::deque<Job> jobs;
  std::thread thread;
  bool busy = false;
};

struct State {
  std::mutex mutex;  // guards everything below but the store
  std::condition_variable wake, idle;
  Worker workers[2];  // indexed by Lane
  bool running = false, stopping = false, leaving = false;
  // Atomic because they are read without the mutex: ready by Ready(), abort through the pointer
  // that AbortFlag hands out.
  std::atomic<bool> abort{false}, ready{false};
  ClientOptions options;
  std::function<int64_t()> clock;

  std::mutex storeMutex;  // guards the three below
  sqlite3* db = nullptr;
  bool inMemory = false;     // the file could not be used; tried again every storeRetry
  std::string storeProblem;  // what was last said about it, so a retry repeats nothing
};

void StopAtExit();

// Never destroyed; the workers are stopped by an exit handler registered after the log exists,
// so it runs while everything the workers use is still alive.
State& S() {
  static State* state = [] {
    engine::Log::Debug("Services client created");
    auto* s = new State;
    std::atexit(StopAtExit);
    return s;
  }();
  return *state;
}

Worker& WorkerOf(Lane lane) { return S().workers[lane == Lane::Upload ? 1 : 0]; }

void JoinWorkers() {
  for (Worker& w : S().workers)
    if (w.thread.joinable()) w.thread.join();
}

void StopAtExit() {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    s.abort = true;
  }
  s.wake.notify_all();
  JoinWorkers();
}

// An exception that left the thread function would end the process, so it stops here, is logged,
// and the worker goes on with the next job.
void RunJob(const std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Services: a job failed: ") + e.what());
  } catch (...) {
    engine::Log::Error("Services: a job failed");
  }
}

void WorkerLoop(Worker* w) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  while (true) {
    if (s.stopping && w->jobs.empty()) break;
    auto now = SteadyClock::now();
    auto next = w->jobs.end();
    for (auto it = w->jobs.begin(); it != w->jobs.end(); ++it)
      if (next == w->jobs.end() || it->due < next->due) next = it;
    if (next == w->jobs.end()) {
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
    w->jobs.erase(next);
    w->busy = true;
    lock.unlock();
    if (!s.stopping || job.due <= now) RunJob(job.run);  // timers not yet due are dropped at exit
    lock.lock();
    w->busy = false;
  }
  s.idle.notify_all();
}

// Caller holds S().mutex.
bool WorkerIdle(const Worker& w) {
  if (w.busy) return false;
  auto now = SteadyClock::now();
  for (const Job& j : w.jobs)
    if (j.due <= now) return false;
  return true;
}

enum class OpenResult { Ok, Damaged, Unusable };

// The same verdict as the settings store's: only what SQLite calls corrupt or not a database
// is damage. A full disk, a read-only folder or a lock is a moment, not a reason to start over.
bool IsDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Closed without the checkpoint SQLite makes on close, which folds the -wal file into the main
// file and deletes it: a store we could not use keeps its files as they were.
void CloseUntouched(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

// A damaged store comes back still open (it is moved before it is closed); any other failure
// closes it.
OpenResult OpenDb(const std::string& path, sqlite3** out, std::string& error) {
  *out = nullptr;
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  const char* schema =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA cache_size=-256;"
      "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL);";
  char* message = nullptr;
  std::string verdict;
  bool wrongShape = false;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db, schema, nullptr, nullptr, &message);
  }
  // A store of some other shape is as useless to us as a damaged one.
  for (const char* probe :
       {"SELECT id, body FROM events", "SELECT key, value FROM config", "SELECT name, value FROM meta"}) {
    if (rc != SQLITE_OK) break;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, probe, -1, &st, nullptr);
    sqlite3_finalize(st);
    wrongShape = rc == SQLITE_ERROR;
  }
  if (rc == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    int step = rc == SQLITE_OK ? sqlite3_step(check) : rc;
    if (step == SQLITE_ROW) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      verdict = text ? text : "";
      if (verdict != "ok") rc = SQLITE_CORRUPT;
    } else if (step != SQLITE_DONE) {
      rc = step;
    }
    sqlite3_finalize(check);
  }
  // A store that can be read but not written (a read-only folder) is of no use either.
  if (rc == SQLITE_OK && (rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) == SQLITE_OK)
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    *out = db;
    return OpenResult::Ok;
  }
  error = message                                    ? message
          : rc == SQLITE_CORRUPT && !verdict.empty() ? verdict
          : db                                       ? sqlite3_errmsg(db)
                                                     : sqlite3_errstr(rc);
  sqlite3_free(message);
  if (wrongShape || IsDamage(rc)) {
    *out = db;
    return OpenResult::Damaged;
  }
  CloseUntouched(db);
  return OpenResult::Unusable;
}

// The store and its -wal/-shm files move together or not at all: a -wal file left beside a
// fresh store would be replayed into it, and one moved without its store is useless.
bool MoveAside(const std::string& path, const std::string& aside, std::string& why) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> moved;
  auto move = [&](const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
      why = "renaming " + from + " failed: " + ec.message();
    else
      moved.emplace_back(from, to);
    return !ec;
  };
  bool ok = move(path, aside);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ec;
    if (ok && fs::symlink_status(path + suffix, ec).type() != fs::file_type::not_found)
      ok = move(path + suffix, aside + suffix);
  }
  if (ok) return true;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    std::error_code ec;
    fs::rename(it->second, it->first, ec);
    if (ec)
      engine::Log::Error("Services store: could not put " + it->second + " back as " + it->first + " (" + ec.message() +
                         ")");
  }
  return false;
}

// Opens the file; a damaged one is moved aside (said here) and a new one made. False with the
// reason when the file cannot be used now; it is then left as it is.
bool OpenOrSetAside(const std::string& path, sqlite3** db, std::string& error) {
  OpenResult result = OpenDb(path, db, error);
  if (result != OpenResult::Damaged) return result == OpenResult::Ok;
  std::string aside = path + ".damaged-" + std::to_string(Client::Now()), why;
  bool moved = MoveAside(path, aside, why);
  CloseUntouched(*db);
  *db = nullptr;
  if (!moved) {
    error = "damaged: " + error + ", and not moved aside: " + why;
    return false;
  }
  engine::Log::Error("Services store " + path + " was damaged (" + error + "); moved it and its -wal/-shm files to " +
                     aside + " and starting a new one");
  result = OpenDb(path, db, error);
  if (result == OpenResult::Ok) return true;
  CloseUntouched(*db);
  *db = nullptr;
  return false;
}

// Copies the rows a query gives into another store, as text; false at the first failure.
bool CopyRows(sqlite3* from, const char* select, sqlite3* to, const char* insert, int64_t* copied = nullptr) {
  sqlite3_stmt *read = nullptr, *write = nullptr;
  bool ok = sqlite3_prepare_v2(from, select, -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(to, insert, -1, &write, nullptr) == SQLITE_OK;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(read); ++i)
      sqlite3_bind_text(write, i + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, i)), -1,
                        SQLITE_TRANSIENT);
    ok = sqlite3_step(write) == SQLITE_DONE;
    sqlite3_reset(write);
    if (ok && copied) ++*copied;
  }
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  return ok;
}

// What this run kept in memory goes into the file once it can be used: the queued events,
// what the run fetched and when it asked. The file's own install id stays.
bool MoveMemoryInto(sqlite3* memory, sqlite3* disk, int64_t& events) {
  bool ok = sqlite3_exec(disk, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok &&
       CopyRows(memory, "SELECT body FROM events ORDER BY id", disk, "INSERT INTO events(body) VALUES(?)", &events);
  ok = ok && CopyRows(memory, "SELECT name, value FROM meta WHERE name NOT IN ('install_id', 'upload_batch')", disk,
                      "INSERT OR REPLACE INTO meta(name, value) VALUES(?, ?)");
  ok = ok && CopyRows(memory, "SELECT name, value FROM meta WHERE name = 'install_id'", disk,
                      "INSERT OR IGNORE INTO meta(name, value) VALUES(?, ?)");
  bool fetched = false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(memory, "SELECT 1 FROM meta WHERE name = 'config_fetch_time'", -1, &st, nullptr) == SQLITE_OK)
    fetched = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (fetched) {
    ok = ok && sqlite3_exec(disk, "DELETE FROM config", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && CopyRows(memory, "SELECT key, value FROM config", disk, "INSERT INTO config(key, value) VALUES(?, ?)");
  }
  ok = ok && sqlite3_exec(disk, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) sqlite3_exec(disk, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

std::string StorePath() {
  ClientOptions o = Client::Options();
  return o.storePath.empty() ? engine::Platform::DataDir() + "/services.db" : o.storePath;
}

void RetryStore();
void RetryStoreLater() { Client::PostAfter(Client::Options().storeRetry, RetryStore); }

// Opened without the store lock held (it may take a few disk syncs); the main thread only
// waits for the hand-over. A file that cannot be used now is kept as it is, this run's data
// stays in memory, and the file is tried again now and then.
bool OpenStore(const std::string& path) {
  State& s = S();
  {
    std::lock_guard lock(s.storeMutex);
    if (s.db) return true;
  }
  sqlite3* db = nullptr;
  std::string error;
  bool onDisk = OpenOrSetAside(path, &db, error);
  if (!onDisk) {
    char again[32];
    std::snprintf(again, sizeof again, "%g", Client::Options().storeRetry);
    engine::Log::Error("Services store " + path + " cannot be used now (" + error +
                       "); it is kept as it is and tried again every " + std::string(again) +
                       " s; until then this run's services data stays in memory");
    if (OpenDb(":memory:", &db, error) != OpenResult::Ok) {
      CloseUntouched(db);
      engine::Log::Error("Services store: not even memory can be had (" + error + ")");
      return false;
    }
  }
  {
    std::lock_guard lock(s.storeMutex);
    s.db = db;
    s.inMemory = !onDisk;
    s.storeProblem = onDisk ? "" : error;
  }
  if (!onDisk) RetryStoreLater();
  return true;
}

void RetryStore() {
  State& s = S();
  {
    std::lock_guard lock(s.storeMutex);
    if (!s.inMemory || !s.db) return;
  }
  std::string path = StorePath(), error;
  sqlite3* disk = nullptr;
  int64_t events = 0;
  bool moved = false;
  if (OpenOrSetAside(path, &disk, error)) {
    std::lock_guard lock(s.storeMutex);
    moved = MoveMemoryInto(s.db, disk, events);
    if (moved) {
      sqlite3_close_v2(s.db);
      s.db = disk;
      s.inMemory = false;
      s.storeProblem.clear();
    } else {
      error = std::string("moving this run's data into it failed: ") + sqlite3_errmsg(disk);
    }
  }
  if (moved) {
    engine::Log::Info("Services store " + path + " can be used again; this run's " + std::to_string(events) +
                      " queued events are in it now");
    Analytics::OnStoreReplaced();
    return;
  }
  if (disk) CloseUntouched(disk);
  {
    std::lock_guard lock(s.storeMutex);
    if (error != s.storeProblem)
      engine::Log::Warning("Services store " + path + " still cannot be used (" + error + ")");
    s.storeProblem = error;
  }
  RetryStoreLater();
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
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
  bool started;
  {
    std::lock_guard lock(s.mutex);
    if (s.options.remoteConfigUrl.empty()) s.options.remoteConfigUrl = ConfigFile::Get("RemoteConfigUrl");
    if (s.options.analyticsUrl.empty()) s.options.analyticsUrl = ConfigFile::Get("AnalyticsUrl");
    if (!s.running) {
      s.stopping = false;
      s.leaving = false;
      s.abort = false;
      try {
        for (Worker& w : s.workers) w.thread = engine::Threads::Start("services", WorkerLoop, &w);
        s.running = true;
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("Services: cannot start the workers: ") + e.what());
        s.stopping = true;
      }
    }
    started = s.running;
  }
  if (!started) {
    s.wake.notify_all();
    JoinWorkers();
    if (done) done(DependencyStatus::UnavailableOther);
    return;
  }
  Post([done = std::move(done)] {
    State& s = S();
    bool opened = OpenStore(StorePath());
    if (opened && !s.ready) {
      RunJob(RemoteConfig::OnStoreOpened);
      RunJob(Analytics::OnStoreOpened);
      s.ready = true;
    }
    if (done) done(opened ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
  });
}

bool Client::Ready() { return S().ready; }

void Client::Post(std::function<void()> job, Lane lane) { PostAfter(0, std::move(job), lane); }

void Client::PostAfter(double seconds, std::function<void()> job, Lane lane) {
  State& s = S();
  {
    std::lock_guard lock(s.mutex);
    if (!s.running || s.stopping) return;
    auto delay =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    WorkerOf(lane).jobs.push_back({SteadyClock::now() + delay, std::move(job)});
  }
  s.wake.notify_all();
}

bool Client::WaitIdle(double maxSeconds) {
  State& s = S();
  auto deadline =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(maxSeconds));
  std::unique_lock lock(s.mutex);
  return s.idle.wait_until(lock, deadline, [&s] {
    return !s.running || (WorkerIdle(WorkerOf(Lane::General)) && WorkerIdle(WorkerOf(Lane::Upload)));
  });
}

bool Client::SleepOnWorker(double seconds) {
  State& s = S();
  std::unique_lock lock(s.mutex);
  auto until =
      SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  // Leaving, a pause before another try would only outlast the wait at exit.
  s.wake.wait_until(lock, until, [&s] { return s.stopping || s.leaving; });
  return !s.stopping && !s.leaving;
}

const std::atomic<bool>* Client::AbortFlag() { return &S().abort; }

void Client::Shutdown(std::function<void()> lastUpload) {
  State& s = S();
  double wait;
  {
    std::lock_guard lock(s.mutex);
    if (!s.running) return;
    wait = s.options.exitWait;
    s.leaving = true;
    // Timers not yet due are dropped; the last upload runs after what is already due.
    for (Worker& w : s.workers) std::erase_if(w.jobs, [](const Job& j) { return j.due > SteadyClock::now(); });
    if (lastUpload) WorkerOf(Lane::Upload).jobs.push_back({SteadyClock::now(), std::move(lastUpload)});
  }
  s.wake.notify_all();  // a pause between tries ends now
  if (!WaitIdle(wait)) {
    bool uploading;
    {
      std::lock_guard lock(s.mutex);
      uploading = !WorkerIdle(WorkerOf(Lane::Upload));
    }
    engine::Log::Warning(uploading ? "Services: stopping before the last upload finished; events stay queued"
                                   : "Services: stopping before a transfer finished; it is abandoned");
  }
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
    s.abort = true;
    for (Worker& w : s.workers) w.jobs.clear();
  }
  s.wake.notify_all();
  JoinWorkers();
  {
    std::lock_guard lock(s.mutex);
    s.running = false;
    s.ready = false;
  }
  std::lock_guard storeLock(s.storeMutex);
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.inMemory = false;
  s.storeProblem.clear();
}

std::mutex& Client::StoreMutex() { return S().storeMutex; }
sqlite3* Client::Db() { return S().db; }
bool Client::StoreInMemory() {
  std::lock_guard lock(S().storeMutex);
  return S().inMemory;
}

bool Client::Exec(const char* sql) {
  sqlite3* db = S().db;
  if (!db) return false;
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  engine::Log::Warning(std::string("Services store: ") + (message ? message : "error"));
  sqlite3_free(message);
  return false;
}

// A missing row, an empty value and a closed store all give "". The text is copied before
// finalize, which invalidates SQLite's pointer.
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
  if (S().db && sqlite3_prepare_v2(S().db, "INSERT OR REPLACE INTO meta(name, value) VALUES(?, ?)", -1, &st, nullptr) ==
                    SQLITE_OK) {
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
    // The clock is copied out and called after the lock is released, so a replacement may itself
    // use the client.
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
// One static object made on the first call: the pointer is never null and says nothing about the
// store, which is what Ready() is for.
App* App::DefaultInstance() {
  static App app;
  return &app;
}
}  // namespace services
