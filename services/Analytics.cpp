#include "services/Analytics.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/base/Log.h"
#include "services/ClientParts.h"
#include "services/Http.h"
#include "services/ServicesClient.h"

namespace services {
namespace {

using Json = nlohmann::ordered_json;
namespace Log = engine::Log;

constexpr size_t kMaxWaitingInMemory = 1000;
constexpr size_t kMaxBatchBytes = 512 * 1024;
constexpr double kLongestRoundDelay = 3600;

using State = AnalyticsState;

AnalyticsState* Sp() {
  ClientState* state = ClientState::Current();
  return state ? &state->Analytics() : nullptr;
}
// Only where a run's state is known to be there (its workers, after a check).
AnalyticsState& S() { return *Sp(); }

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// 128 random bits in hex. One generator seeded from the system's entropy: the ids of events,
// batches and installs must differ across machines, so --seed never reaches it.
std::string RandomId() {
  static std::mutex mutex;
  static std::mt19937_64* random = [] {
    std::random_device rd;
    std::seed_seq seed{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return new std::mt19937_64(seed);
  }();
  uint64_t high, low;
  {
    std::lock_guard lock(mutex);
    high = (*random)();
    low = (*random)();
  }
  char text[33];
  std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64, high, low);
  return text;
}

// Caller holds the store lock.
int64_t CountRows(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int64_t n = 0;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

bool Run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Writes bodies in one transaction and drops the oldest beyond the bound. Store lock and
// state lock held. A failure loses these events and is said once until writing works again.
void InsertLocked(sqlite3* db, const std::vector<std::string>& bodies) {
  State& s = S();
  bool many = bodies.size() > 1;
  bool ok = !many || Run(db, "BEGIN IMMEDIATE");
  int64_t added = 0;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "INSERT INTO events(body) VALUES(?)", -1, &st, nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < bodies.size(); ++i) {
    sqlite3_bind_text(st, 1, bodies[i].c_str(), static_cast<int>(bodies[i].size()), SQLITE_STATIC);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    added += ok;
  }
  sqlite3_finalize(st);
  std::string why = ok ? "" : sqlite3_errmsg(db);
  if (many && !(ok && Run(db, "COMMIT"))) {
    if (ok) why = sqlite3_errmsg(db);
    Run(db, "ROLLBACK");
    ok = false;
    added = 0;
  }
  s.count += added;
  if (!ok && !s.insertFailing) {
    Log::Warning("Analytics: events cannot be queued (" + why + "); they are lost until the store takes them again");
  } else if (ok && s.insertFailing) {
    Log::Info("Analytics: events are queued again");
  }
  s.insertFailing = !ok;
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
  if (id.empty()) Client::MetaSet("install_id", id = RandomId());
  return id;
}

void Checkpoint() {
  // Takes the store lock itself, so LogEvent, which holds that lock, posts this instead of calling
  // it.
  std::lock_guard lock(Client::StoreMutex());
  Client::Exec("PRAGMA wal_checkpoint(PASSIVE)");
}

bool Enabled() {
  if (!Sp()) return false;
  std::lock_guard lock(S().mutex);
  return S().enabled;
}

void SchedulePeriodic() {
  double every = Client::Options().uploadInterval;
  if (every <= 0 || !Enabled()) return;
  int failed;
  {
    std::lock_guard lock(S().mutex);
    failed = S().failedRounds;
  }
  Client::PostAfter(
      Analytics::RoundDelay(every, failed),
      [] {
        Analytics::UploadRound();
        SchedulePeriodic();
      },
      Lane::Upload);
}

// The events of one POST. A batch that went out without an answer is kept in the store with
// its id and row range, and goes again as it was while all its rows are still queued.
struct Batch {
  std::string id;
  std::vector<int64_t> rows;
  std::vector<std::string> bodies;
};

// Store lock held.
void SelectRows(sqlite3* db, const char* sql, int64_t a, int64_t b, Batch& batch) {
  sqlite3_stmt* st = nullptr;
  size_t bytes = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(st, 1, a);
    sqlite3_bind_int64(st, 2, b);
    while (bytes < kMaxBatchBytes && sqlite3_step(st) == SQLITE_ROW) {
      batch.rows.push_back(sqlite3_column_int64(st, 0));
      batch.bodies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      bytes += batch.bodies.back().size();
    }
  }
  sqlite3_finalize(st);
}

// Store lock held.
Batch NextBatchLocked(sqlite3* db, int maxEvents) {
  Batch batch;
  char id[64] = {};
  int64_t first = 0, last = 0;
  size_t count = 0;
  std::string pending = Client::MetaGet("upload_batch");
  if (std::sscanf(pending.c_str(), "%63s %" SCNd64 " %" SCNd64 " %zu", id, &first, &last, &count) == 4) {
    SelectRows(db, "SELECT id, body FROM events WHERE id BETWEEN ? AND ? ORDER BY id", first, last, batch);
    // Row ids only grow, so the same count in the same range is the same rows.
    if (!batch.rows.empty() && batch.rows.size() == count) {
      batch.id = id;
      return batch;
    }
    batch = {};
  }
  SelectRows(db, "SELECT id, body FROM events WHERE id > ? ORDER BY id LIMIT ?", 0, maxEvents, batch);
  if (batch.rows.empty()) return batch;
  batch.id = RandomId();
  Client::MetaSet("upload_batch", batch.id + " " + std::to_string(batch.rows.front()) + " " +
                                      std::to_string(batch.rows.back()) + " " + std::to_string(batch.rows.size()));
  return batch;
}

// Store lock held.
void RemoveSent(sqlite3* db, const Batch& batch) {
  Run(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* del = nullptr;
  if (sqlite3_prepare_v2(db, "DELETE FROM events WHERE id=?", -1, &del, nullptr) == SQLITE_OK) {
    for (int64_t id : batch.rows) {
      sqlite3_bind_int64(del, 1, id);
      sqlite3_step(del);
      sqlite3_reset(del);
    }
  }
  sqlite3_finalize(del);
  Run(db, "DELETE FROM meta WHERE name='upload_batch'");
  if (!Run(db, "COMMIT")) Client::Exec("ROLLBACK");
}

struct Failure {
  std::string kind;  // what is said once while it lasts
  std::string text;
  bool retryNow;  // within this round
};

Failure Classify(const HttpResult& r) {
  if (!r.refused.empty()) return {"refused", "refused " + r.refused, false};
  long status = r.response.status;
  if (r.response.ok) {
    // A server in trouble or asking to slow down may take the batch in a moment; any other
    // answer will be the same in a moment.
    bool passing = status >= 500 || status == 408 || status == 429;
    return {"HTTP " + std::to_string(status), "HTTP " + std::to_string(status), passing};
  }
  // The batch may have arrived: it goes again at the next round, with the same ids.
  if (r.response.requestSent) return {"no answer", "no answer after the batch went out: " + r.response.error, false};
  return {"no connection", r.response.error, true};
}

void Report(const std::string& url, const Failure& f) {
  std::string line = "Analytics: upload to " + UrlForLog(url) + " failed (" + f.text + "); the events stay queued";
  bool repeat;
  {
    std::lock_guard lock(S().mutex);
    repeat = S().failure == f.kind;
    S().failure = f.kind;
  }
  if (repeat)
    Log::Debug(line);
  else
    Log::Warning(line + " (said once while it lasts; the rounds space out up to an hour)");
}

void EndRound(const std::string& url, bool failed) {
  bool recovered;
  {
    std::lock_guard lock(S().mutex);
    State& s = S();
    recovered = !failed && !s.failure.empty();
    s.failedRounds = failed ? s.failedRounds + 1 : 0;
    if (!failed) s.failure.clear();
  }
  if (recovered) Log::Info("Analytics: upload to " + UrlForLog(url) + " works again");
}

}  // namespace

void Analytics::LogEvent(const std::string& name, const AnalyticsParams& params) {
  if (!Sp()) return ClientState::NoState("Analytics::LogEvent");
  {
    std::lock_guard lock(S().mutex);
    if (S().count >= 0 && !S().enabled) return;  // upload is off: nothing is recorded
  }
  Json event;
  event["id"] = RandomId();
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
  if (!S().enabled) return;
  InsertLocked(db, {body});
  // The log file is folded back on the worker now and then, so no frame pays for its syncs.
  if (++S().sinceCheckpoint >= 200) {
    S().sinceCheckpoint = 0;
    Client::Post(Checkpoint);
  }
}

bool Analytics::UploadEnabled() {
  std::string url = Client::Options().analyticsUrl;
  return !url.empty() && IsAllowedUrl(url);
}

double Analytics::RoundDelay(double interval, int failedRounds) {
  double delay = interval;
  for (int i = 0; i < failedRounds && delay < kLongestRoundDelay; ++i) delay *= 2;
  return std::min(delay, std::max(interval, kLongestRoundDelay));
}

void Analytics::UploadNow() {
  if (Enabled()) Client::Post(UploadRound, Lane::Upload);
}

void Analytics::UploadRound() {
  ClientOptions o = Client::Options();
  Checkpoint();
  if (!Enabled()) return;
  double delay = o.retryDelay;
  bool sent = false, failed = false;
  for (int attempt = 0; attempt < o.uploadAttempts;) {
    Batch batch;
    std::string installId;
    {
      std::lock_guard lock(Client::StoreMutex());
      sqlite3* db = Client::Db();
      if (!db) return;
      installId = InstallIdLocked();
      batch = NextBatchLocked(db, o.uploadBatch);
    }
    if (batch.rows.empty()) break;

    HttpRequest request;
    request.url = o.analyticsUrl;
    request.method = "POST";
    request.body = BatchBody(installId, batch.id, NowMs(), batch.bodies);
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
      RemoveSent(db, batch);
      std::lock_guard stateLock(S().mutex);
      S().count = CountRows(db);
      Log::Debug("Analytics: sent " + std::to_string(batch.rows.size()) + " events");
      sent = true;
      continue;  // the next batch, if any, without counting an attempt
    }
    if (Client::AbortFlag()->load()) return;  // stopping: the batch goes at the next start
    Failure f = Classify(r);
    Report(o.analyticsUrl, f);
    failed = true;
    if (!f.retryNow || ++attempt >= o.uploadAttempts) break;
    if (!Client::SleepOnWorker(delay)) return;
    delay = std::min(delay * 2, o.retryDelayMax);
  }
  if (sent || failed) EndRound(o.analyticsUrl, failed);  // a round with nothing to send tells nothing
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
  if (Client::Db()) Client::MetaSet("install_id", RandomId());
}

std::string Analytics::BatchBody(const std::string& installId, const std::string& batchId, int64_t sentAt,
                                 const std::vector<std::string>& events) {
  Json batch;
  batch["app"] = "wimbly";
  batch["batch_id"] = batchId;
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
  std::string url = Client::Options().analyticsUrl, why;
  bool enabled = !url.empty() && IsAllowedUrl(url, &why);
  int64_t dropped = 0, idless = 0;
  {
    std::lock_guard storeLock(Client::StoreMutex());
    sqlite3* db = Client::Db();
    if (!db) return;
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.enabled = enabled;
    std::vector<std::string> waiting;
    waiting.swap(s.waiting);
    if (!enabled) {
      // What was never to be recorded is not kept for the day an address appears.
      dropped = CountRows(db);
      if (dropped > 0 && !(Run(db, "DELETE FROM events") && Run(db, "DELETE FROM meta WHERE name='upload_batch'")))
        dropped = 0;
    } else {
      // Events from before events had ids were queued whether or not upload was on.
      if (Run(db,
              "DELETE FROM events WHERE CASE WHEN json_valid(body) THEN json_extract(body, '$.id') IS NULL ELSE 1 END"))
        idless = sqlite3_changes(db);
      InstallIdLocked();
    }
    s.count = CountRows(db);
    if (enabled && !waiting.empty()) InsertLocked(db, waiting);
  }
  if (!url.empty() && !enabled)
    Log::Warning("Analytics: AnalyticsUrl " + UrlForLog(url) + " is refused (" + why +
                 "); nothing is recorded or sent");
  if (dropped > 0)
    Log::Info("Analytics is off: deleted the " + std::to_string(dropped) + " events earlier runs had queued");
  if (idless > 0)
    Log::Info("Analytics: deleted " + std::to_string(idless) +
              " events queued by an older version, which queued them even with upload off");
  if (enabled) {
    // Pending events go up at start, then every interval.
    Client::Post(UploadRound, Lane::Upload);
    SchedulePeriodic();
  }
}

void Analytics::OnStoreReplaced() {
  std::lock_guard storeLock(Client::StoreMutex());
  sqlite3* db = Client::Db();
  if (!db) return;
  std::lock_guard lock(S().mutex);
  if (S().count >= 0) S().count = CountRows(db);
}

}  // namespace services
