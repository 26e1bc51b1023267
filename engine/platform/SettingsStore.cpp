#include "engine/platform/SettingsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Threads.h"

namespace engine {
namespace {

// Stored beside each value so a read of the wrong type can be told apart from a hit.
enum Kind : int { kString = 1, kInt = 2, kFloat = 3 };

enum class OpenResult { Ok, Damaged, Unusable };

bool IsDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

class Store {
 public:
  ~Store() {
    JoinOpening();
    CloseLocked();
  }

  std::mutex mutex;

  // Opening on a thread of its own (OpenSoon), joined by the first use.
  void StartOpening() {
    std::lock_guard lock(openingMutex_);
    if (opening_.joinable()) return;
    try {
      opening_ = Threads::Start("settings", [this] {
        std::lock_guard storeLock(mutex);
        EnsureOpenLocked();
      });
    } catch (const std::system_error&) {
      // No thread to be had: the first use opens it.
    }
  }
  void JoinOpening() {
    std::thread t;
    {
      std::lock_guard lock(openingMutex_);
      t = std::move(opening_);
    }
    if (t.joinable()) t.join();
  }

  // Returns false only if not even a memory database could be had.
  bool EnsureOpenLocked() {
    if (!db_) OpenLocked(Platform::DataDir() + "/settings.db");
    return db_ != nullptr;
  }

  void OpenLocked(const std::string& path) {
    CloseLocked();
    // Once a file is open, a new data folder closes it so the next use opens the new one there.
    Platform::SetDataDirListener(&SettingsStore::Close);
    std::string error;
    OpenResult result = TryOpen(path, error);
    if (result == OpenResult::Damaged) {
      std::string aside = path + ".corrupt-" + std::to_string(Clock::WallSeconds());
      // Moved while still open: closing first would make SQLite delete the -wal file,
      // which may hold the very data someone wants to rescue.
      bool moved = MoveAside(path, aside);
      CloseLocked();
      if (!moved) {
        Log::Error("Settings file " + path + " is damaged (" + error +
                   ") and could not be moved aside; settings are kept in memory this run");
        OpenMemoryLocked();
        return;
      }
      Log::Error("Settings file " + path + " was damaged (" + error + "); moved it to " + aside +
                 " and starting empty");
      result = TryOpen(path, error);
    }
    if (result != OpenResult::Ok) {
      CloseLocked();
      Log::Error("Settings file " + path + " cannot be used (" + error + "); settings are kept in memory this run");
      OpenMemoryLocked();
    }
  }

  void CloseLocked() {
    for (sqlite3_stmt** s : {&get_, &put_, &delete_, &deleteAll_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    memory_ = false;
  }

  bool InMemory() const { return memory_; }

  // Calls onRow(kind, statement) when the key exists; returns whether it did.
  template <class F>
  bool Lookup(const std::string& key, F&& onRow) {
    if (!EnsureOpenLocked()) return false;
    BindKey(get_, key);
    bool found = false;
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
      found = true;
      onRow(sqlite3_column_int(get_, 0), get_);
    } else if (rc != SQLITE_DONE) {
      Log::Error("Could not read setting '" + key + "': " + sqlite3_errmsg(db_));
    }
    Finish(get_);
    return found;
  }

  // bindValue binds parameter 3 of the upsert.
  template <class F>
  void Put(const std::string& key, Kind kind, F&& bindValue) {
    if (!EnsureOpenLocked()) return;
    BindKey(put_, key);
    sqlite3_bind_int(put_, 2, kind);
    bindValue(put_);
    Run(put_, "save setting '" + key + "'");
  }

  void Delete(const std::string& key) {
    if (!EnsureOpenLocked()) return;
    BindKey(delete_, key);
    Run(delete_, "delete setting '" + key + "'");
  }

  void DeleteAll() {
    if (EnsureOpenLocked()) Run(deleteAll_, "delete all settings");
  }

 private:
  OpenResult TryOpen(const std::string& path, std::string& error) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !Platform::EnsureDirectory(folder)) {
      error = "folder " + folder + " cannot be created";
      return OpenResult::Unusable;
    }
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, error);
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
      error = "read-only";
      return OpenResult::Unusable;
    }
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, error);
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
      if (!verdict || std::string_view(verdict) != "ok") {
        // Its report can list every page; the start says enough for one log line.
        error = std::string("quick_check: ") + std::string(verdict ? verdict : "no answer").substr(0, 160);
        sqlite3_finalize(check);
        return OpenResult::Damaged;
      }
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return Fail(rc, error);
    return Prepare(error);
  }

  void OpenMemoryLocked() {
    std::string error;
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || Prepare(error) != OpenResult::Ok) {
      Log::Error("Settings cannot even be kept in memory: " + error);
      CloseLocked();
      return;
    }
    memory_ = true;
  }

  OpenResult Prepare(std::string& error) {
    // WAL with FULL sync: every commit is flushed to the log before the write returns,
    // so a kill at any moment loses nothing that was acknowledged.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings("
        "  key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        // Stores from before kept their keys as blobs, which a plain key = 'text' query misses.
        "UPDATE settings SET key = CAST(key AS TEXT) WHERE typeof(key) = 'blob';";
    int rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, error);
    struct {
      sqlite3_stmt** statement;
      const char* sql;
    } statements[] = {
        {&get_, "SELECT kind, value FROM settings WHERE key = ?1"},
        {&put_,
         "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&delete_, "DELETE FROM settings WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM settings"},
    };
    for (auto& s : statements) {
      rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
      if (rc != SQLITE_OK) {
        // A database of some other shape is as useless to us as a damaged one.
        error = sqlite3_errmsg(db_);
        return OpenResult::Damaged;
      }
    }
    return OpenResult::Ok;
  }

  OpenResult Fail(int rc, std::string& error) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unusable;
  }

  static bool MoveAside(const std::string& path, const std::string& aside) {
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) return false;
    // The log and index files belong to the damaged file; left behind they would be
    // replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
      if (std::filesystem::exists(path + suffix, ec)) {
        std::filesystem::rename(path + suffix, aside + suffix, ec);
        if (ec) std::filesystem::remove(path + suffix, ec);
      }
    }
    return true;
  }

  // Keys are text, compared byte for byte (any content, even a NUL, is a fine key), so the
  // file reads plainly in the sqlite3 shell.
  static void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }

  void Run(sqlite3_stmt* s, const std::string& what) {
    if (sqlite3_step(s) != SQLITE_DONE) Log::Error("Could not " + what + ": " + sqlite3_errmsg(db_));
    Finish(s);
  }

  static void Finish(sqlite3_stmt* s) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }

  std::mutex openingMutex_;
  std::thread opening_;
  sqlite3* db_ = nullptr;
  bool memory_ = false;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

Store& S() {
  static Store store;
  return store;
}

// The store, once any opening under way has finished, locked.
std::unique_lock<std::mutex> Locked() {
  S().JoinOpening();
  return std::unique_lock(S().mutex);
}

}  // namespace

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  auto lock = Locked();
  S().Put(key, kString, [&](sqlite3_stmt* s) {
    sqlite3_bind_text64(s, 3, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  });
}

std::string SettingsStore::GetString(const std::string& key, const std::string& def) {
  auto lock = Locked();
  std::string result = def;
  S().Lookup(key, [&](int kind, sqlite3_stmt* s) {
    if (kind != kString) return;
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    result.assign(text ? text : "", size_t(sqlite3_column_bytes(s, 1)));
  });
  return result;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) {
  auto lock = Locked();
  S().Put(key, kInt, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t def) {
  auto lock = Locked();
  int32_t result = def;
  S().Lookup(key, [&](int kind, sqlite3_stmt* s) {
    if (kind != kInt || sqlite3_column_type(s, 1) != SQLITE_INTEGER) return;
    sqlite3_int64 v = sqlite3_column_int64(s, 1);
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) result = int32_t(v);
  });
  return result;
}

void SettingsStore::SetFloat(const std::string& key, float value) {
  auto lock = Locked();
  // SQLite turns NaN into NULL, so NULL is how a stored NaN reads back.
  S().Put(key, kFloat, [&](sqlite3_stmt* s) {
    if (std::isnan(value))
      sqlite3_bind_null(s, 3);
    else
      sqlite3_bind_double(s, 3, value);
  });
}

float SettingsStore::GetFloat(const std::string& key, float def) {
  auto lock = Locked();
  float result = def;
  S().Lookup(key, [&](int kind, sqlite3_stmt* s) {
    if (kind != kFloat) return;
    int type = sqlite3_column_type(s, 1);
    if (type == SQLITE_NULL)
      result = std::numeric_limits<float>::quiet_NaN();
    else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
      result = float(sqlite3_column_double(s, 1));
  });
  return result;
}

bool SettingsStore::HasKey(const std::string& key) {
  auto lock = Locked();
  return S().Lookup(key, [](int, sqlite3_stmt*) {});
}

void SettingsStore::DeleteKey(const std::string& key) {
  auto lock = Locked();
  S().Delete(key);
}

void SettingsStore::DeleteAll() {
  auto lock = Locked();
  S().DeleteAll();
}

void SettingsStore::Open(const std::string& path) {
  auto lock = Locked();
  S().OpenLocked(path);
}

void SettingsStore::Close() {
  auto lock = Locked();
  S().CloseLocked();
}

void SettingsStore::OpenSoon() { S().StartOpening(); }

bool SettingsStore::IsInMemory() {
  auto lock = Locked();
  return S().InMemory();
}

}  // namespace engine
