/*
 * Carries a configuration document from the server into the values the getters return, in two
 * stages. DoFetch downloads and checks it and leaves it in the state as fetched; only DoActivate
 * makes it the active set and writes it to the store, from which OnStoreOpened loads it again at a
 * later start. The fetch and activate steps run as jobs posted to the services worker, while the
 * getters read on the caller's thread, so the shared state is accessed under its mutex. The store
 * has a mutex of its own, and the two are taken one after the other, not nested.
 */
#include "services/RemoteConfig.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "services/ClientParts.h"
#include "services/Http.h"

namespace services {
namespace {

using Json = nlohmann::json;
namespace Log = engine::Log;

using State = RemoteConfigState;

// Null when there is no current ClientState. S() dereferences this without a check, so Info, Keys,
// GetValue, FetchAsync and ReadDocument test it first.
RemoteConfigState* Sp() {
  ClientState* state = ClientState::Current();
  return state ? &state->RemoteConfig() : nullptr;
}
// Only where a run's state is known to be there (its workers, after a check).
RemoteConfigState& S() { return *Sp(); }

const char* TypeName(const ConfigVariant& v) {
  return std::holds_alternative<bool>(v) ? "bool" : std::holds_alternative<int64_t>(v) ? "integer" : "text";
}

// Above 2^63-1 a cast would wrap (to -1 for 2^64-1): such a value is refused, not read.
bool BeyondInt64(const Json& j) {
  return j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max());
}

std::optional<ConfigVariant> FromJson(const Json& j) {
  if (j.is_boolean()) return ConfigVariant(j.get<bool>());
  // Has to come before the integer test, because is_number_integer is also true for unsigned
  // numbers. Fractions such as 1.5, null, arrays and objects match no branch and give nullopt.
  if (BeyondInt64(j)) return std::nullopt;
  if (j.is_number_integer()) return ConfigVariant(j.get<int64_t>());
  if (j.is_string()) return ConfigVariant(j.get<std::string>());
  return std::nullopt;
}

// Keeps the JSON type, so FromJson restores the same alternative from the store: the bool true is
// written as true, the text "true" with its quotes.
Json ToJson(const ConfigVariant& v) {
  return std::visit([](const auto& x) { return Json(x); }, v);
}

int64_t ToInt(const std::string& text) {
  int64_t v = 0;
  // from_chars leaves v at 0 when no number leads the text or the number overflows, and it stops
  // at the first other character: "12abc" gives 12, "abc" and "" give 0.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// A document's values, each checked against its default's type; a bad one keeps the value in
// force for its key. Nothing is kept when the document as a whole is unusable.
std::optional<std::map<std::string, ConfigVariant>> ReadAgainstDefaults(const std::string& body) {
  // The false turns parse exceptions off; broken input comes back as a discarded value instead.
  Json doc = Json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    Log::Warning("Remote configuration: the answer is not JSON; the values in force stay");
    return std::nullopt;
  }
  if (!doc.is_object()) {
    Log::Warning("Remote configuration: the answer is not a JSON object; the values in force stay");
    return std::nullopt;
  }
  State& s = S();
  std::lock_guard lock(s.mutex);
  std::map<std::string, ConfigVariant> out;
  for (auto& [key, value] : doc.items()) {
    std::string shownKey = UrlForLog(key.substr(0, 64));
    auto v = FromJson(value);
    auto def = s.defaults.find(key);
    // The variant index stands for the type. With an integer default, the document's text "5" has
    // index 2 against 1 and is refused, though it looks like a number. A key without a default may
    // hold any of the three types.
    bool typeOk = v && (def == s.defaults.end() || def->second.index() == v->index());
    if (!typeOk) {
      std::string want = def == s.defaults.end() ? "bool, integer or text" : TypeName(def->second);
      if (BeyondInt64(value))
        Log::Warning("Remote configuration: \"" + shownKey + "\" = " + value.dump() +
                     " is beyond the 64-bit integer range; its value in force stays");
      else
        Log::Warning("Remote configuration: \"" + shownKey + "\" is not " + want + "; its value in force stays");
      // Activation replaces the whole active map, so the old value must be carried over here or it
      // would be lost. If the key had no active value it is left out, and GetValue falls back to
      // the default.
      if (auto old = s.active.find(key); old != s.active.end()) out.insert(*old);
      continue;
    }
    out[key] = *v;
  }
  return out;
}

// Every way out of DoFetch ends here, so the Pending status is always replaced. The lock is
// released before the callback is posted, and the callback and result are copied because they
// outlive this job.
void Finish(ConfigInfo info, TaskResult result, const std::function<void(TaskResult)>& done) {
  {
    std::lock_guard lock(S().mutex);
    S().info = info;
  }
  if (done) engine::MainThread::Post([done, result] { done(result); });
}

void DoFetch(int64_t cacheExpiration, const std::function<void(TaskResult)>& done) {
  State& s = S();
  ClientOptions o = Client::Options();
  int64_t now = Client::Now();
  ConfigInfo info, previous;
  std::string etag;
  int64_t lastRequest;
  {
    std::lock_guard lock(s.mutex);
    // This copy may already say Pending, set by FetchAsync, so each exit must set LastFetchStatus
    // itself. FetchTime keeps its old value unless the fetch succeeds.
    previous = info = s.info;
    s.info.LastFetchStatus = FetchStatus::Pending;
    etag = s.etag;
    lastRequest = s.lastRequest;
  }
  auto fail = [&](FetchFailure reason, const char* code, const std::string& text) {
    info.LastFetchStatus = FetchStatus::Failure;
    info.LastFetchFailure = reason;
    Finish(info, TaskResult::Fault(code, text), done);
  };
  if (o.remoteConfigUrl.empty()) {
    Log::Info("Remote configuration: no source configured (RemoteConfigUrl is empty); the defaults stay in force");
    return fail(FetchFailure::Error, "NoSourceConfigured", "no source configured");
  }
  // With a last fetch at 1000 and an expiration of 3600, a call at 2000 succeeds without a
  // request. An expiration of 0 skips this check but not the throttle below.
  if (cacheExpiration > 0 && previous.FetchTime > 0 && now - previous.FetchTime < cacheExpiration) {
    info.LastFetchStatus = FetchStatus::Success;
    return Finish(info, TaskResult::Done(), done);
  }
  // With a last request at 1000 and an interval of 60, a call at 1030 fails and reports 1060 as
  // the end; a call at 1060 goes through. If the clock was set back before lastRequest, the
  // throttle does not apply.
  if (lastRequest > 0 && now >= lastRequest && now - lastRequest < o.minFetchInterval) {
    info.ThrottledEndTime = lastRequest + o.minFetchInterval;
    return fail(FetchFailure::Throttled, "Throttled", "fetch throttled");
  }

  HttpRequest request;
  request.url = o.remoteConfigUrl;
  request.connectTimeout = o.connectTimeout;
  request.totalTimeout = o.transferTimeout;
  request.maxBody = o.maxConfigBody;
  request.abort = Client::AbortFlag();
  request.headers.push_back("Accept: application/json");
  // This is the tag of the active document, not of one fetched but not yet activated, so a 304
  // means the server still has what is in force.
  if (!etag.empty()) request.headers.push_back("If-None-Match: " + etag);
  HttpResult r = HttpSend(request);
  std::string where = UrlForLog(o.remoteConfigUrl);
  if (!r.refused.empty()) {
    Log::Warning("Remote configuration: refused " + r.refused + "; the values in force stay");
    return fail(FetchFailure::Error, "Refused", r.refused);
  }
  if (!r.response.ok) {
    Log::Warning("Remote configuration: no answer from " + where + " (" + r.response.error +
                 "); the values in force stay");
    return fail(FetchFailure::Error, "Network", r.response.error);
  }
  // An answer counts as a request for the throttle; a failed connection does not.
  {
    std::lock_guard lock(s.mutex);
    s.lastRequest = now;
  }
  {
    std::lock_guard lock(Client::StoreMutex());
    // Stored as well, so the throttle still counts after a restart, when OnStoreOpened reads it
    // back.
    Client::MetaSet("config_last_request", std::to_string(now));
  }
  long status = r.response.status;
  if (status == 304) {
    Log::Info("Remote configuration: not modified since the last fetch");
    {
      std::lock_guard lock(s.mutex);
      // The server's document is the active one again, so an older fetched one still waiting must
      // not be activated. ActivateAsync then reports false.
      s.fetched.reset();
    }
    info.LastFetchStatus = FetchStatus::Success;
    info.FetchTime = now;
    return Finish(info, TaskResult::Done(), done);
  }
  if (status < 200 || status >= 300) {
    Log::Warning("Remote configuration: HTTP " + std::to_string(status) + " from " + where +
                 "; the values in force stay");
    return fail(FetchFailure::Error, "HttpStatus", "HTTP " + std::to_string(status));
  }
  // Takes the state mutex itself, so it must be called without holding it.
  auto document = ReadAgainstDefaults(r.response.body);
  if (!document) return fail(FetchFailure::Error, "BadDocument", "unusable document");
  {
    std::lock_guard lock(s.mutex);
    s.fetched = std::move(*document);
    s.fetchedEtag = r.response.Header("etag").substr(0, 256);
  }
  info.LastFetchStatus = FetchStatus::Success;
  info.FetchTime = now;
  Finish(info, TaskResult::Done(), done);
}

bool DoActivate() {
  State& s = S();
  std::map<std::string, ConfigVariant> values;
  std::string etag;
  int64_t fetchTime;
  {
    std::lock_guard lock(s.mutex);
    if (!s.fetched) return false;
    // Copied so that the disk work below runs without the state mutex and getters need not wait
    // for it.
    values = *s.fetched;
    etag = s.fetchedEtag;
    fetchTime = s.info.FetchTime;
    s.active = values;
    s.etag = etag;
    s.fetched.reset();
  }
  std::lock_guard lock(Client::StoreMutex());
  sqlite3* db = Client::Db();
  // The values are already in force for this run, so the answer is true even when they cannot be
  // stored.
  if (!db) return true;
  // One transaction covers the old rows, the new rows, the tag and the fetch time; if the run ends
  // before COMMIT, the previous set remains.
  Client::Exec("BEGIN IMMEDIATE");
  Client::Exec("DELETE FROM config");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO config(key, value) VALUES(?, ?)", -1, &st, nullptr) == SQLITE_OK) {
    for (auto& [key, value] : values) {
      std::string text = ToJson(value).dump();
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  Client::MetaSet("config_etag", etag);
  Client::MetaSet("config_fetch_time", std::to_string(fetchTime));
  // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
  if (!Client::Exec("COMMIT")) Client::Exec("ROLLBACK");
  return true;
}

}  // namespace

bool ConfigValue::BooleanValue() const {
  if (auto* b = std::get_if<bool>(&value_)) return *b;
  if (auto* i = std::get_if<int64_t>(&value_)) return *i != 0;
  const std::string& t = std::get<std::string>(value_);
  // Only these three spellings count as true; "TRUE" and "yes" are false, as is the empty text of
  // an unknown key.
  return t == "true" || t == "True" || t == "1";
}

int64_t ConfigValue::LongValue() const {
  if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
  if (auto* i = std::get_if<int64_t>(&value_)) return *i;
  return ToInt(std::get<std::string>(value_));
}

std::string ConfigValue::StringValue() const {
  if (auto* b = std::get_if<bool>(&value_)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int64_t>(&value_)) return std::to_string(*i);
  return std::get<std::string>(value_);
}

std::string FormatTime(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

void RemoteConfig::SetDefaultsAsync(std::vector<std::pair<std::string, ConfigVariant>> defaults,
                                    std::function<void()> doneOnMain) {
  // Jobs due earlier run first, so defaults posted before a fetch are there when its document is
  // checked for types. Post drops the job when the workers are not running, and doneOnMain is then
  // not called.
  Client::Post([defaults = std::move(defaults), doneOnMain = std::move(doneOnMain)] {
    {
      std::lock_guard lock(S().mutex);
      for (auto& [k, v] : defaults) S().defaults[k] = v;
    }
    if (doneOnMain) engine::MainThread::Post(doneOnMain);
  });
}

void RemoteConfig::FetchAsync(int64_t cacheExpirationSeconds, std::function<void(TaskResult)> doneOnMain) {
  if (!Sp()) return ClientState::NoState("RemoteConfig::FetchAsync");
  {
    std::lock_guard lock(S().mutex);
    // Set on the caller's thread, so Info() shows Pending at once and not only when the worker
    // reaches the job.
    S().info.LastFetchStatus = FetchStatus::Pending;
  }
  Client::Post(
      [cacheExpirationSeconds, doneOnMain = std::move(doneOnMain)] { DoFetch(cacheExpirationSeconds, doneOnMain); });
}

void RemoteConfig::ActivateAsync(std::function<void(TaskResult, bool)> doneOnWorker) {
  Client::Post([doneOnWorker = std::move(doneOnWorker)] {
    bool activated = DoActivate();
    if (doneOnWorker) doneOnWorker(TaskResult::Done(), activated);
  });
}

ConfigInfo RemoteConfig::Info() {
  if (!Sp()) return {};
  std::lock_guard lock(S().mutex);
  return S().info;
}

std::vector<std::string> RemoteConfig::Keys() {
  std::vector<std::string> keys;
  if (!Sp()) return keys;
  std::lock_guard lock(S().mutex);
  for (auto& [k, v] : S().defaults) keys.push_back(k);
  // Adds only active keys without a default, so a key in both maps is listed once.
  for (auto& [k, v] : S().active)
    if (!S().defaults.count(k)) keys.push_back(k);
  return keys;
}

// An active value wins over a default. An unknown key gives an empty text with Source::Static,
// which reads as false, 0 or "".
ConfigValue RemoteConfig::GetValue(const std::string& key) {
  if (!Sp()) return {};
  std::lock_guard lock(S().mutex);
  if (auto it = S().active.find(key); it != S().active.end()) return {it->second, ConfigValue::Source::Remote};
  if (auto it = S().defaults.find(key); it != S().defaults.end()) return {it->second, ConfigValue::Source::Default};
  return {};
}

void RemoteConfig::OnStoreOpened() {
  std::map<std::string, ConfigVariant> active;
  std::string etag;
  int64_t fetchTime = 0, lastRequest = 0;
  {
    std::lock_guard lock(Client::StoreMutex());
    sqlite3* db = Client::Db();
    if (!db) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM config", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        Json j = Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), nullptr, false);
        // A row that does not parse or has another type is skipped. Types are not compared with
        // the defaults here.
        if (auto v = FromJson(j)) active[key] = *v;
      }
    }
    sqlite3_finalize(st);
    etag = Client::MetaGet("config_etag");
    // A missing entry reads as 0, which the cache and throttle checks in DoFetch take as no
    // earlier fetch or request.
    fetchTime = ToInt(Client::MetaGet("config_fetch_time"));
    lastRequest = ToInt(Client::MetaGet("config_last_request"));
  }
  // Taken only after the store mutex is released; the loaded set then replaces the active one in
  // one step for readers.
  std::lock_guard lock(S().mutex);
  S().active = std::move(active);
  S().etag = etag;
  S().info.FetchTime = fetchTime;
  S().lastRequest = lastRequest;
}

std::optional<std::map<std::string, ConfigVariant>> RemoteConfig::ReadDocument(const std::string& body) {
  if (!Sp()) return ClientState::NoState("RemoteConfig::ReadDocument"), std::nullopt;
  return ReadAgainstDefaults(body);
}

}  // namespace services
