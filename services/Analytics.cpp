#include "services/Analytics.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <random>

#include "engine/base/Log.h"
#include "services/Http.h"
#include "services/ServicesClient.h"

namespace services {
namespace {

using Json = nlohmann::ordered_json;
namespace Log = engine::Log;

constexpr size_t kMaxWaitingInMemory = 1000;
constexpr size_t kMaxBatchBytes = 512 * 1024;

struct State {
  std::mutex mutex;  // guards `waiting` and `count`
  std::vector<std::string> waiting;  // before the store opens
  int64_t count = -1;                // rows in the queue, -1 until known
  int sinceCheckpoint = 0;
};

// Never destroyed: the worker may still use it while the process exits.
State& S() {
  static State* state = new State;
  return *state;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string NewInstallId() {
  std::random_device rd;
  std::uniform_int_distribution<int> hex(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
  return id;
}

// Caller holds the store lock.
int64_t CountRows(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int64_t n = 0;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// Writes bodies in one transaction and drops the oldest beyond the bound. Store lock held.
void InsertLocked(sqlite3* db, const std::vector<std::string>& bodies) {
  State& s = S();
  sqlite3_stmt* st = nullptr;
  if (bodies.size() > 1) Client::Exec("BEGIN IMMEDIATE");
  if (sqlite3_prepare_v2(db, "INSERT INTO events(body) VALUES(?)", -1, &st, nullptr) == SQLITE_OK) {
    for (const std::string& b : bodies) {
      sqlite3_bind_text(st, 1, b.c_str(), static_cast<int>(b.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_DONE) ++s.count;
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  if (bodies.size() > 1) Client::Exec("COMMIT");
  int64_t max = Client::Options().maxQueuedEvents;
  if (max > 0 && s.count > max) {
    // Drop a tenth at once, so a full queue logs now and then instead of at every event.
    int64_t drop = s.count - max + std::max<int64_t>(1, max / 10) - 1;
    sqlite3_stmt* del = nullptr;
    if (sqlite3_prepare_v2(db, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)", -1, &del,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(del, 1, drop);
      sqlite3_step(del);
    }
    sqlite3_finalize(del);
    s.count = CountRows(db);
    Log::Warning("Analytics queue is full: dropped the " + std::to_string(drop) + " oldest events");
  }
}

std::string InstallIdLocked() {
  std::string id = Client::MetaGet("install_id");
  if (id.empty()) Client::MetaSet("install_id", id = NewInstallId());
  return id;
}

void Checkpoint() {
  std::lock_guard lock(Client::StoreMutex());
  Client::Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

void SchedulePeriodic() {
  double every = Client::Options().uploadInterval;
  if (every <= 0 || !Analytics::UploadEnabled()) return;
  Client::PostAfter(every, [] {
    Analytics::UploadRound();
    SchedulePeriodic();
  });
}

}  // namespace

void Analytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
  Json event;
  event["name"] = name;
  event["ts"] = NowMs();
  Json p = Json::object();
  for (const auto& param : params) {
    const std::string& key = param.first;  // a structured binding cannot be captured before C++20 everywhere
    std::visit([&p, &key](const auto& x) { p[key] = x; }, param.second);
  }
  event["params"] = std::move(p);
  std::string body = event.dump(-1, ' ', false, Json::error_handler_t::replace);

  std::lock_guard storeLock(Client::StoreMutex());
  sqlite3* db = Client::Db();
  std::lock_guard lock(S().mutex);
  if (!db || S().count < 0) {
    if (S().waiting.size() >= kMaxWaitingInMemory) S().waiting.erase(S().waiting.begin());
    S().waiting.push_back(std::move(body));
    return;
  }
  InsertLocked(db, {body});
  // The log file is folded back on the worker now and then, so no frame pays for its syncs.
  if (++S().sinceCheckpoint >= 200) {
    S().sinceCheckpoint = 0;
    Client::Post(Checkpoint);
  }
}

bool Analytics::UploadEnabled() { return !Client::Options().analyticsUrl.empty(); }

void Analytics::UploadNow() {
  if (UploadEnabled()) Client::Post(UploadRound);
}

void Analytics::UploadRound() {
  ClientOptions o = Client::Options();
  Checkpoint();
  if (o.analyticsUrl.empty()) return;
  double delay = o.retryDelay;
  for (int attempt = 0; attempt < o.uploadAttempts;) {
    std::vector<int64_t> ids;
    std::vector<std::string> bodies;
    std::string installId;
    {
      std::lock_guard lock(Client::StoreMutex());
      sqlite3* db = Client::Db();
      if (!db) return;
      installId = InstallIdLocked();
      sqlite3_stmt* st = nullptr;
      size_t bytes = 0;
      if (sqlite3_prepare_v2(db, "SELECT id, body FROM events ORDER BY id LIMIT ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(st, 1, o.uploadBatch);
        while (bytes < kMaxBatchBytes && sqlite3_step(st) == SQLITE_ROW) {
          ids.push_back(sqlite3_column_int64(st, 0));
          bodies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
          bytes += bodies.back().size();
        }
      }
      sqlite3_finalize(st);
    }
    if (ids.empty()) return;

    HttpRequest request;
    request.url = o.analyticsUrl;
    request.method = "POST";
    request.body = BatchBody(installId, NowMs(), bodies);
    request.headers = {"Content-Type: application/json"};
    request.connectTimeout = o.connectTimeout;
    request.totalTimeout = o.transferTimeout;
    request.maxBody = 16 * 1024;
    request.abort = Client::AbortFlag();
    HttpResult r = HttpSend(request);
    if (r.Ok2xx()) {
      std::lock_guard lock(Client::StoreMutex());
      sqlite3* db = Client::Db();
      if (!db) return;
      Client::Exec("BEGIN IMMEDIATE");
      sqlite3_stmt* del = nullptr;
      if (sqlite3_prepare_v2(db, "DELETE FROM events WHERE id=?", -1, &del, nullptr) == SQLITE_OK) {
        for (int64_t id : ids) {
          sqlite3_bind_int64(del, 1, id);
          sqlite3_step(del);
          sqlite3_reset(del);
        }
      }
      sqlite3_finalize(del);
      Client::Exec("COMMIT");
      std::lock_guard stateLock(S().mutex);
      S().count = CountRows(db);
      Log::Debug("Analytics: sent " + std::to_string(ids.size()) + " events");
      continue;  // the next batch, if any, without counting an attempt
    }
    std::string why = !r.refused.empty() ? "refused " + r.refused
                      : r.response.ok   ? "HTTP " + std::to_string(r.response.status)
                                        : r.response.error;
    Log::Warning("Analytics: upload to " + UrlForLog(o.analyticsUrl) + " failed (" + why + "); the events stay queued");
    if (!r.refused.empty()) return;  // asking again cannot help
    if (++attempt >= o.uploadAttempts) return;
    if (!Client::SleepOnWorker(delay)) return;
    delay = std::min(delay * 2, o.retryDelayMax);
  }
}

int64_t Analytics::QueuedCount() {
  std::lock_guard lock(Client::StoreMutex());
  sqlite3* db = Client::Db();
  return db ? CountRows(db) : 0;
}

std::vector<std::string> Analytics::QueuedEvents() {
  std::lock_guard lock(Client::StoreMutex());
  std::vector<std::string> out;
  sqlite3* db = Client::Db();
  sqlite3_stmt* st = nullptr;
  if (db && sqlite3_prepare_v2(db, "SELECT body FROM events ORDER BY id", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return out;
}

std::string Analytics::InstallId() {
  std::lock_guard lock(Client::StoreMutex());
  sqlite3* db = Client::Db();
  return db ? InstallIdLocked() : "";
}

void Analytics::ResetInstallId() {
  std::lock_guard lock(Client::StoreMutex());
  if (Client::Db()) Client::MetaSet("install_id", NewInstallId());
}

std::string Analytics::BatchBody(const std::string& installId, int64_t sentAt, const std::vector<std::string>& events) {
  Json batch;
  batch["app"] = "wimbly";
  batch["install_id"] = installId;
  batch["sent_at"] = sentAt;
  Json list = Json::array();
  for (const std::string& e : events) {
    Json event = Json::parse(e, nullptr, false);
    if (!event.is_discarded()) list.push_back(std::move(event));
  }
  batch["events"] = std::move(list);
  return batch.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Analytics::OnStoreOpened() {
  {
    std::lock_guard storeLock(Client::StoreMutex());
    sqlite3* db = Client::Db();
    if (!db) return;
    std::lock_guard lock(S().mutex);
    S().count = CountRows(db);
    std::vector<std::string> waiting;
    waiting.swap(S().waiting);
    if (!waiting.empty()) InsertLocked(db, waiting);
    InstallIdLocked();
  }
  // Pending events go up at start, then every interval.
  if (UploadEnabled()) {
    Client::Post(UploadRound);
    SchedulePeriodic();
  }
}

void Analytics::Reset() {
  std::lock_guard lock(S().mutex);
  S().waiting.clear();
  S().count = -1;
}

}  // namespace services
