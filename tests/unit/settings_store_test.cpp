/*
 * Checks the persistent settings store against real SQLite files in throwaway folders, from typed
 * round trips to kills in mid-write, damaged files and opening on another thread. The store is
 * reached through static calls, so its connection is shared by the whole process: the fixture
 * opens it on a fresh file and closes it afterwards, and a test that needs another file or folder
 * closes or redirects it first. Where the file itself matters, a second SQLite connection or a
 * helper process reads it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "support/HelperProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using testsupport::Helper;

// Deletes its folder on destruction. A copy would share the path and delete it early, so keep this
// a plain local or member.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "wimbly-settings-XXXXXX").string();
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Collects log messages while it lives. The hook points at this object, so it must not be moved,
// and the destructor clears the hook before lines goes away. It clears rather than restores, so
// two must not overlap.
struct LogCapture {
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
  LogCapture() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
    engine::Log::SetHook([this](engine::LogLevel level, std::string_view m) { lines.emplace_back(level, m); });
  }
  ~LogCapture() { engine::Log::SetHook(nullptr); }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += l.first == level;
    return n;
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Starts the helper program (no shell) with its stdout on a pipe we read.
int RunHelper(std::vector<std::string> args, std::string* output = nullptr) {
  Helper helper(std::move(args));
  std::string text;
  // Drain the pipe before waiting: a child blocked on a full pipe would never exit.
  while (helper.Read(text, -1)) {
  }
  if (output) *output = text;
  int status = helper.Wait();
  // Death by a signal gives -1, so a crash is not taken for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs SQLite's own check over a separate connection and returns its first answer or an error
// text. Without the create flag a missing file is an error, not a new empty database that passes.
std::string QuickCheck(const fs::path& db) {
  sqlite3* handle = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else
      verdict = sqlite3_errmsg(handle);
    sqlite3_finalize(s);
  }
  sqlite3_close(handle);
  return verdict;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never let a test fall through to the real data folder.
    engine::Platform::SetDataDir(dir.path.string());
    SettingsStore::Open(db.string());
  }
  // Runs before the members are destroyed, so the store lets go of the file before dir deletes the
  // folder.
  void TearDown() override { SettingsStore::Close(); }
  void Reopen() {
    SettingsStore::Close();
    SettingsStore::Open(db.string());
  }
  TempDir dir;
  fs::path db = dir.path / "settings.db";
};

// Keys that trip a store which pastes them into SQL or treats them as C strings. The last one
// needs its length of 10: without it the string would stop at the NUL.
const std::vector<std::string> kAwkwardKeys = {
    "plain",     "with space", "it's \"quoted\"", "x'); DROP TABLE settings; --",
    "ünïcødé 🎨", "",           "line\nbreak",     std::string("nul\0inside", 10)};

TEST_F(SettingsStoreTest, EveryTypeRoundTripsAndOutlivesReopen) {
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
    const std::string& k = kAwkwardKeys[i];
    // A key holds one value whatever its type, so the prefixes keep the three writes from
    // replacing one another.
    SettingsStore::SetString("s:" + k, "value of " + k);
    SettingsStore::SetInt("i:" + k, int32_t(i) * 1000 - 3);
    SettingsStore::SetFloat("f:" + k, 0.1f * float(i));
  }
  SettingsStore::SetInt("min", std::numeric_limits<int32_t>::min());
  SettingsStore::SetInt("max", std::numeric_limits<int32_t>::max());
  SettingsStore::SetFloat("inf", std::numeric_limits<float>::infinity());
  // SQLite stores a bound NaN as NULL, so this is the float that could come back as the default.
  SettingsStore::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  SettingsStore::SetString("empty", "");
  // The first pass reads over the connection that wrote; the Reopen at its end makes the second
  // read what reached the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "same connection" : "after reopen");
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
      const std::string& k = kAwkwardKeys[i];
      EXPECT_EQ(SettingsStore::GetString("s:" + k, "def"), "value of " + k);
      EXPECT_EQ(SettingsStore::GetInt("i:" + k, -1), int32_t(i) * 1000 - 3);
      EXPECT_EQ(SettingsStore::GetFloat("f:" + k, -1), 0.1f * float(i));
    }
    EXPECT_EQ(SettingsStore::GetInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(SettingsStore::GetInt("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SettingsStore::GetFloat("inf", 0), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(SettingsStore::GetFloat("nan", 0)));
    EXPECT_EQ(SettingsStore::GetString("empty", "def"), "");
    EXPECT_TRUE(SettingsStore::HasKey("empty"));
    Reopen();
  }
  EXPECT_FALSE(SettingsStore::IsInMemory());
  EXPECT_EQ(QuickCheck(db), "ok");
}

// What the sqlite3 shell answers to one statement: the first column of every row, "|"-joined.
std::string Query(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  std::string out;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        // Two rows such as blob and text give blob|text, so expecting just text also rules out a
        // second key type.
        if (!out.empty()) out += '|';
        out += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
    sqlite3_finalize(s);
  }
  sqlite3_close(handle);
  return out;
}

TEST_F(SettingsStoreTest, KeysAreTextThatAPlainQueryFinds) {
  SettingsStore::SetString("LanguagePrefix", "fr");
  // In SQLite a BLOB never equals a TEXT, even with the same bytes, so this finds the row only if
  // the key is text.
  EXPECT_EQ(Query(db, "SELECT value FROM settings WHERE key = 'LanguagePrefix'"), "fr");
  EXPECT_EQ(Query(db, "SELECT DISTINCT typeof(key) FROM settings"), "text");
}

TEST_F(SettingsStoreTest, AStoreWithBlobKeysFromBeforeIsReadAndTurnedToText) {
  SettingsStore::Close();
  fs::remove(db);
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(handle,
                   "CREATE TABLE settings(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                   "INSERT INTO settings VALUES(CAST('LanguagePrefix' AS BLOB), 1, 'pt'),"
                   "  (CAST('MusicVolume' AS BLOB), 3, 0.25), (CAST('ScreenCount' AS BLOB), 2, 7);",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(handle);
  SettingsStore::Open(db.string());
  // The kind column decides which getter answers: 1 goes with GetString, 2 with GetInt and 3 with
  // GetFloat.
  EXPECT_EQ(SettingsStore::GetString("LanguagePrefix", "es"), "pt");
  EXPECT_EQ(SettingsStore::GetFloat("MusicVolume", 1), 0.25f);
  EXPECT_EQ(SettingsStore::GetInt("ScreenCount", 0), 7);
  SettingsStore::SetInt("ScreenCount", 8);  // an update, not a second row
  EXPECT_EQ(Query(db, "SELECT value FROM settings WHERE key = 'ScreenCount'"), "8");
  // A row left with its old BLOB key would be missed by the query above but adds a second type
  // here.
  EXPECT_EQ(Query(db, "SELECT DISTINCT typeof(key) FROM settings"), "text");
}

TEST_F(SettingsStoreTest, ReadingAnotherTypeGivesTheDefault) {
  SettingsStore::SetString("text", "12");
  SettingsStore::SetInt("int", 12);
  SettingsStore::SetFloat("float", 12.0f);
  // Nothing is converted: the text 12 is not parsed as a number. The defaults differ from 12, so a
  // conversion would show.
  EXPECT_EQ(SettingsStore::GetInt("text", 7), 7);
  EXPECT_EQ(SettingsStore::GetFloat("text", 7.5f), 7.5f);
  EXPECT_EQ(SettingsStore::GetString("int", "def"), "def");
  EXPECT_EQ(SettingsStore::GetFloat("int", 7.5f), 7.5f);
  EXPECT_EQ(SettingsStore::GetString("float", "def"), "def");
  EXPECT_EQ(SettingsStore::GetInt("float", 7), 7);
  for (const char* missing : {"nothing", "TEXT", "text "}) {
    EXPECT_EQ(SettingsStore::GetString(missing, "def"), "def");
    EXPECT_EQ(SettingsStore::GetInt(missing, 7), 7);
    EXPECT_EQ(SettingsStore::GetFloat(missing, 7.5f), 7.5f);
  }
  // A new write of another type takes the key over entirely.
  SettingsStore::SetInt("text", 5);
  EXPECT_EQ(SettingsStore::GetString("text", "def"), "def");
  EXPECT_EQ(SettingsStore::GetInt("text", 7), 5);
}

TEST_F(SettingsStoreTest, DeleteKeyAndDeleteAll) {
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  SettingsStore::SetInt("a", 1);
  SettingsStore::SetString("b", "2");
  SettingsStore::SetFloat("c", 3);
  EXPECT_TRUE(SettingsStore::HasKey("a"));
  SettingsStore::DeleteKey("a");
  SettingsStore::DeleteKey("never there");
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  EXPECT_EQ(SettingsStore::GetInt("a", -1), -1);
  EXPECT_TRUE(SettingsStore::HasKey("b"));
  Reopen();
  EXPECT_FALSE(SettingsStore::HasKey("a"));
  SettingsStore::DeleteAll();
  EXPECT_FALSE(SettingsStore::HasKey("b"));
  EXPECT_FALSE(SettingsStore::HasKey("c"));
  SettingsStore::SetInt("after", 4);
  Reopen();
  EXPECT_EQ(SettingsStore::GetInt("after"), 4);
  EXPECT_FALSE(SettingsStore::HasKey("b"));
}

TEST_F(SettingsStoreTest, ValuesCrossBetweenProcesses) {
  // The other process writes while our connection stays open: no stale copy may be served.
  EXPECT_EQ(SettingsStore::GetString("greeting", "none"), "none");
  ASSERT_EQ(RunHelper({"settings-write", db.string(), "greeting", "hello 'there' 🎨"}), 0);
  EXPECT_EQ(SettingsStore::GetString("greeting", "none"), "hello 'there' 🎨");
  ASSERT_EQ(RunHelper({"settings-write", db.string(), "greeting", "again"}), 0);
  EXPECT_EQ(SettingsStore::GetString("greeting", "none"), "again");

  SettingsStore::SetString("reply", "from the test");
  std::string printed;
  // The helper opens the file itself, so the write must be committed while our connection is still
  // open.
  ASSERT_EQ(RunHelper({"settings-get", db.string(), "reply"}, &printed), 0);
  EXPECT_EQ(printed, "from the test\n");
}

TEST_F(SettingsStoreTest, WriteSurvivesSigkillAtAnyMoment) {
  SettingsStore::Close();
  int lastPrinted = 0;
  // Several rounds, each continuing the counter the killed one left behind.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Helper loop({"settings-loop", db.string()});
    ASSERT_GT(loop.pid, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150 + 40 * round);
    int printed = int(testsupport::KillAndReadLast(
        loop, [end](const std::string&) { return std::chrono::steady_clock::now() >= end; }));
    ASSERT_GE(printed, 0);
    EXPECT_GT(printed, lastPrinted);

    EXPECT_EQ(QuickCheck(db), "ok");
    SettingsStore::Open(db.string());
    int32_t stored = SettingsStore::GetInt("counter", -1);
    SettingsStore::Close();
    // Every acknowledged write is there; at most the one in flight went further.
    EXPECT_GE(stored, printed);
    // A kill between the commit of 42 and its printing leaves 41 printed and 42 stored, which is
    // allowed; 43 is not.
    EXPECT_LE(stored, printed + 1);
    // The next helper carries on from the stored value, so that is what its last print has to
    // exceed.
    lastPrinted = stored;
  }
}

// Page 2 of a real database overwritten with junk: the header still looks fine.
std::string DamagedDatabase(const fs::path& scratch) {
  sqlite3* handle = nullptr;
  sqlite3_open(scratch.c_str(), &handle);
  // The page size must be set before the first table is written, and 2000 rows fill enough pages
  // for page 2 to exist.
  sqlite3_exec(handle,
               "PRAGMA page_size=4096; CREATE TABLE t(a TEXT);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
               "INSERT INTO t SELECT printf('row %d of some text', i) FROM n;",
               nullptr, nullptr, nullptr);
  sqlite3_close(handle);
  std::string bytes = ReadAll(scratch);
  // Pages count from 1, so page 2 is bytes 4096 to 8191. Page 1, with the header, is left intact.
  for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = char(0xA5 ^ (i * 7));
  return bytes;
}

TEST_F(SettingsStoreTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
  SettingsStore::Close();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", "this is not a database, just a note\n"},
      {"junk header", std::string(1024, '\x7f')},
      {"damaged page", DamagedDatabase(dir.path / "scratch.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    fs::path file = folder.path / "settings.db";
    WriteAll(file, c.bytes);
    // SQLite would pair a leftover log with the new database of the same name, so it has to move
    // aside as well.
    WriteAll(folder.path / "settings.db-wal", "junk log");
    {
      LogCapture log;
      SettingsStore::Open(file.string());
      EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
      EXPECT_EQ(log.lines.size(), 1u);
    }
    std::vector<fs::path> aside, wal;
    for (auto& e : fs::directory_iterator(folder.path)) {
      std::string name = e.path().filename().string();
      // rfind at position 0 is a starts-with test, which skips the new settings.db and its side
      // files. A moved -shm is ignored: SQLite can create one by itself, so it proves nothing.
      if (name.rfind("settings.db.corrupt-", 0) != 0 || name.ends_with("-shm")) continue;
      (name.ends_with("-wal") ? wal : aside).push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(wal.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), c.bytes);
    EXPECT_EQ(ReadAll(wal[0]), "junk log");
    std::string stamp = aside[0].filename().string().substr(std::string("settings.db.corrupt-").size());
    EXPECT_NEAR(std::stoll(stamp), std::time(nullptr), 60);

    EXPECT_FALSE(SettingsStore::IsInMemory());
    EXPECT_FALSE(SettingsStore::HasKey("anything"));
    EXPECT_EQ(SettingsStore::GetInt("volume", 8), 8);
    SettingsStore::SetInt("volume", 3);
    SettingsStore::Close();
    SettingsStore::Open(file.string());
    EXPECT_EQ(SettingsStore::GetInt("volume", 8), 3);
    // Closed here because folder is deleted at the end of each turn. TearDown closes once more, so
    // Close must accept a store already closed.
    SettingsStore::Close();
    EXPECT_EQ(QuickCheck(file), "ok");
  }
}

TEST_F(SettingsStoreTest, UnusableFolderFallsBackToMemory) {
  SettingsStore::Close();
  WriteAll(dir.path / "a-file", "x");
  // The first path needs a folder below a regular file, which cannot be created; the second is a
  // folder, which cannot be opened as a database.
  for (fs::path bad : {dir.path / "a-file" / "sub" / "settings.db", dir.path /* a folder as the file */}) {
    SCOPED_TRACE(bad.string());
    LogCapture log;
    SettingsStore::Open(bad.string());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(SettingsStore::IsInMemory());
    SettingsStore::SetString("name", "kept for this run");
    EXPECT_EQ(SettingsStore::GetString("name"), "kept for this run");
    SettingsStore::DeleteKey("name");
    EXPECT_FALSE(SettingsStore::HasKey("name"));
    SettingsStore::Close();
  }
  // Unlike a damaged database, a path that cannot be opened must not be moved aside or replaced.
  EXPECT_TRUE(fs::is_directory(dir.path));
  EXPECT_EQ(ReadAll(dir.path / "a-file"), "x");
}

TEST_F(SettingsStoreTest, FirstUseOpensTheDataFolderFile) {
  SettingsStore::Close();
  TempDir data;
  engine::Platform::SetDataDir((data.path / "nested").string());
  // No Open call comes before this write: the store opens settings.db by itself, and the missing
  // nested folder has to be created.
  SettingsStore::SetInt("first", 1);
  SettingsStore::Close();
  EXPECT_TRUE(fs::is_regular_file(data.path / "nested" / "settings.db"));
  SettingsStore::Open((data.path / "nested" / "settings.db").string());
  EXPECT_EQ(SettingsStore::GetInt("first"), 1);
  engine::Platform::SetDataDir(dir.path.string());
}

// Opened ahead on a thread of its own, the store reads and writes as when opened on first use;
// closed or switched to another folder meanwhile, it waits for the opening first.
TEST_F(SettingsStoreTest, OpeningAheadOnAThreadIsLikeOpeningOnFirstUse) {
  SettingsStore::Close();
  TempDir data;
  engine::Platform::SetDataDir(data.path.string());
  SettingsStore::OpenSoon();
  SettingsStore::OpenSoon();  // already under way
  // The opening may still be running here, so the write has to wait for it and must not get lost.
  SettingsStore::SetInt("ScreenCount", 3);
  SettingsStore::Close();
  EXPECT_TRUE(fs::is_regular_file(data.path / "settings.db"));
  // Even rounds read straight after OpenSoon; odd rounds close first, so GetInt has to open the
  // file again. Both must find the 3 on disk.
  for (int i = 0; i < 20; ++i) {
    SettingsStore::OpenSoon();
    if (i % 2) SettingsStore::Close();  // at once, while it may still be opening
    EXPECT_EQ(SettingsStore::GetInt("ScreenCount"), 3);
    EXPECT_FALSE(SettingsStore::IsInMemory());
  }
  SettingsStore::OpenSoon();
  // Switching folders must drop whatever OpenSoon opened, or the lookup below would still find the
  // 3 in data.
  engine::Platform::SetDataDir(dir.path.string());
  EXPECT_FALSE(SettingsStore::HasKey("ScreenCount")) << "the folder switched to";
}

// Another data folder is another child's settings: nothing read from the one before.
TEST_F(SettingsStoreTest, AnotherDataFolderHasItsOwnSettings) {
  TempDir a, b;
  engine::Platform::SetDataDir(a.path.string());
  SettingsStore::SetInt("ScreenCount", 4);
  engine::Platform::SetDataDir(b.path.string());
  // The 4 belongs to a, so b starts without the key, and writing there must not change a.
  EXPECT_FALSE(SettingsStore::HasKey("ScreenCount"));
  SettingsStore::SetInt("ScreenCount", 1);
  engine::Platform::SetDataDir(a.path.string());
  EXPECT_EQ(SettingsStore::GetInt("ScreenCount"), 4);
  engine::Platform::SetDataDir(a.path.string());  // the same folder again keeps the store open
  SettingsStore::SetInt("ScreenCount", 5);
  EXPECT_EQ(SettingsStore::GetInt("ScreenCount"), 5);
  engine::Platform::SetDataDir(dir.path.string());
}

}  // namespace
