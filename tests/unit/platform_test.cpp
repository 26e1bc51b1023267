/*
 * Tests how the platform layer finds the locale and its folders, reads and replaces files, and how
 * worker threads start under a limit. The Resolve functions get their inputs as arguments, so
 * their rules are checked without touching the environment; the overrides, the log hook and the
 * thread count are shared by the whole process. A data folder set by one test is not put back, so
 * a test that needs one sets its own first. File tests work in real temporary folders and use a
 * separate helper program where a write has to fail halfway.
 */
#include "engine/base/Platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "support/ThreadLimit.h"

// POSIX leaves it to the program to declare this. RunHelper passes it on so that the helper gets
// the same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::LocaleInfo;
using engine::Platform;

// Owns its folder and deletes it with everything inside, so it must not be copied: the first copy
// to go would take the folder from the other.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the six X in place, so it needs a writable buffer; path copies the result
    // before templ goes out of scope.
    std::string templ = (fs::temp_directory_path() / "wimbly-platform-XXXXXX").string();
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    // The overload with an error code does not throw for a file system error, and an exception
    // leaving a destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Records log lines down to Debug for as long as it lives. The hook holds this object's address,
// so it must stay where it was made, and the destructor takes the hook out before lines is
// destroyed.
struct LogCapture {
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
  LogCapture() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
    // The message arrives as a view, so its text is copied into a string of our own.
    engine::Log::SetHook([this](engine::LogLevel level, std::string_view m) { lines.emplace_back(level, m); });
  }
  ~LogCapture() { engine::Log::SetHook(nullptr); }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += l.first == level;
    return n;
  }
};

// Reads without Platform::ReadFile, so a write can be judged independently of it. A file that
// cannot be opened gives an empty string here, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the helper as a process of its own and returns its exit code, or -1 if it could not be
// started or ended by a signal. A file size limit holds for a whole process, so it could not be
// set here without affecting the other tests.
int RunHelper(std::vector<std::string> args) {
  args.insert(args.begin(), WIMBLY_TEST_HELPER);
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so the helper's path has to be inserted before
  // and args must not change afterwards.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlatformLocale, LangVariableWhenSdlHasNothing) {
  // The SDL list is empty in these cases, so LANG decides. Encoding and @ suffix are dropped and
  // letter case is normalised: EN_gb.utf8 gives en and GB. The numeric region in es_419 is dropped
  // while its language stays, and a name that is not a two-letter code, such as deutsch, gives
  // plain English.
  struct Case {
    const char* lang;
    LocaleInfo expected;
  } cases[] = {
      {"pt_BR.UTF-8", {"pt", "BR"}},
      {"de_DE", {"de", "DE"}},
      {"C", {"en", ""}},
      {"C.UTF-8", {"en", ""}},
      {"", {"en", ""}},
      {"fr", {"fr", ""}},
      {"POSIX", {"en", ""}},
      {nullptr, {"en", ""}},
      {"sr_RS@latin", {"sr", "RS"}},
      {"EN_gb.utf8", {"en", "GB"}},
      {"es_419.UTF-8", {"es", ""}},
      {"deutsch", {"en", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    EXPECT_EQ(Platform::ResolveLocale({}, c.lang), c.expected);
  }
}

TEST(PlatformLocale, SdlFirstEntryWinsOverLang) {
  using List = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Platform::ResolveLocale(List{{"es", "MX"}, {"de", "DE"}}, "fr_FR.UTF-8"), (LocaleInfo{"es", "MX"}));
  EXPECT_EQ(Platform::ResolveLocale(List{{"ZH", "tw"}}, nullptr), (LocaleInfo{"zh", "TW"}));
  // A missing region stays empty: it is not filled in from LANG, which would pair Italian with DE.
  EXPECT_EQ(Platform::ResolveLocale(List{{"it", ""}}, "de_DE"), (LocaleInfo{"it", ""}));
  // An entry that is no language code is no answer: LANG decides.
  EXPECT_EQ(Platform::ResolveLocale(List{{"C", ""}}, "fr_CA"), (LocaleInfo{"fr", "CA"}));
}

TEST(PlatformLocale, OverridesWinAndClear) {
  Platform::SetLanguageOverride("PT");
  Platform::SetRegionOverride("br");
  EXPECT_EQ(Platform::Language(), "pt");
  EXPECT_EQ(Platform::Region(), "BR");
  Platform::SetLanguageOverride("");
  Platform::SetRegionOverride("");
  // With the overrides cleared the answer depends on the machine, so from here on just its form
  // can be checked.
  std::string language = Platform::Language();
  ASSERT_EQ(language.size(), 2u);
  EXPECT_TRUE(std::islower(language[0]) && std::islower(language[1]));
  std::string region = Platform::Region();
  EXPECT_TRUE(region.empty() || (region.size() == 2 && std::isupper(region[0]) && std::isupper(region[1])));
}

// Only an absolute first path counts; null, empty and relative ones fall back to the home folder.
// With no home either the result is empty.
TEST(PlatformFolders, DataDirRules) {
  EXPECT_EQ(Platform::ResolveDataDir("/x/data", "/home/kid"), "/x/data/wimbly");
  EXPECT_EQ(Platform::ResolveDataDir(nullptr, "/home/kid"), "/home/kid/.local/share/wimbly");
  EXPECT_EQ(Platform::ResolveDataDir("", "/home/kid"), "/home/kid/.local/share/wimbly");
  EXPECT_EQ(Platform::ResolveDataDir("relative/data", "/home/kid"), "/home/kid/.local/share/wimbly");
  EXPECT_EQ(Platform::ResolveDataDir(nullptr, nullptr), "");
}

TEST(PlatformFolders, DataDirOverrideIsCreatedOnFirstUse) {
  TempDir tmp;
  fs::path data = tmp.path / "deep" / "data";
  Platform::SetDataDir(data.string());
  // Setting the folder creates nothing. The call to DataDir on the next line does, missing parents
  // included.
  EXPECT_FALSE(fs::exists(data));
  EXPECT_EQ(Platform::DataDir(), data.string());
  EXPECT_TRUE(fs::is_directory(data));
}

TEST(PlatformFolders, AssetsDirRules) {
  TempDir tmp;
  // The first argument wins even though no such folder exists; it is not checked against the disk.
  EXPECT_EQ(Platform::ResolveAssetsDir("/from/env", tmp.path.string()), "/from/env");
  // tmp has no assets folder yet, so the path fixed at build time is used. Once the folder is
  // created below, the same call gives another answer, so the order of these steps matters.
  EXPECT_EQ(Platform::ResolveAssetsDir(nullptr, tmp.path.string()), WIMBLY_ASSETS_DIR);
  EXPECT_EQ(Platform::ResolveAssetsDir(nullptr, ""), WIMBLY_ASSETS_DIR);
  fs::create_directory(tmp.path / "assets");
  EXPECT_EQ(Platform::ResolveAssetsDir(nullptr, tmp.path.string()), (tmp.path / "assets").string());
  EXPECT_EQ(Platform::ResolveAssetsDir("", tmp.path.string()), (tmp.path / "assets").string());
  // Installed under a prefix: bin/ beside share/wimbly/assets.
  fs::create_directories(tmp.path / "prefix/bin");
  fs::create_directories(tmp.path / "prefix/share/wimbly/assets");
  EXPECT_EQ(Platform::ResolveAssetsDir(nullptr, (tmp.path / "prefix/bin").string()),
            (tmp.path / "prefix/share/wimbly/assets").string());

  Platform::SetAssetsDir("/somewhere/else");
  EXPECT_EQ(Platform::AssetsDir(), "/somewhere/else");
  Platform::SetAssetsDir("");
  EXPECT_NE(Platform::AssetsDir(), "/somewhere/else");
}

TEST(PlatformFiles, EnsureDirectory) {
  TempDir tmp;
  EXPECT_TRUE(Platform::EnsureDirectory((tmp.path / "a" / "b" / "c").string()));
  EXPECT_TRUE(fs::is_directory(tmp.path / "a" / "b" / "c"));
  // A folder that is already there counts as success.
  EXPECT_TRUE(Platform::EnsureDirectory((tmp.path / "a").string()));
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // checks that find it in the way.
  std::ofstream(tmp.path / "file") << "x";
  EXPECT_FALSE(Platform::EnsureDirectory((tmp.path / "file").string()));
  EXPECT_FALSE(Platform::EnsureDirectory((tmp.path / "file" / "sub").string()));
  EXPECT_FALSE(Platform::EnsureDirectory(""));
}

TEST(PlatformFiles, ReadAndAtomicWriteRoundTrip) {
  TempDir tmp;
  std::string file = (tmp.path / "save.bin").string();
  EXPECT_EQ(Platform::ReadFile(file), std::nullopt);
  EXPECT_EQ(Platform::ReadFile(tmp.path.string()), std::nullopt);  // a folder is no file
  // The explicit length of 13 keeps the NUL and what follows it. The last byte is not valid UTF-8,
  // so treating the content as text would show.
  std::string bytes("first\0second\xff", 13);
  ASSERT_TRUE(Platform::WriteFileAtomic(file, bytes));
  EXPECT_EQ(Platform::ReadFile(file), bytes);
  std::string big(300000, 'b');
  ASSERT_TRUE(Platform::WriteFileAtomic(file, big));
  EXPECT_EQ(Platform::ReadFile(file), big);
  // A short content over a long one: no tail of the 300000 bytes may remain. The empty file then
  // reads as an empty string, unlike a missing one, which gives nullopt.
  ASSERT_TRUE(Platform::WriteFileAtomic(file, ""));
  EXPECT_EQ(Platform::ReadFile(file), "");
  EXPECT_EQ(tmp.Names(), std::vector<std::string>{"save.bin"});  // no temp file left behind
}

TEST(PlatformFiles, FailedAtomicWriteLeavesOldFileWhole) {
  TempDir tmp;
  fs::path file = tmp.path / "save.json";
  ASSERT_TRUE(Platform::WriteFileAtomic(file.string(), "old content"));
  // The helper runs under a file size limit, so its write fails halfway.
  EXPECT_EQ(RunHelper({"atomic-write", file.string(), "100000", "4096"}), 1);
  EXPECT_EQ(ReadAll(file), "old content");
  // The half-written file must be gone as well, not just kept away from the old name.
  EXPECT_EQ(tmp.Names(), std::vector<std::string>{"save.json"});
  // 1000 bytes fit under the same limit of 4096, which shows that the limit made the first run
  // fail and not the helper itself.
  EXPECT_EQ(RunHelper({"atomic-write", file.string(), "1000", "4096"}), 0);
  EXPECT_EQ(ReadAll(file), std::string(1000, 'x'));

  struct Case {
    const char* name;
    fs::path target;
  } cases[] = {
      {"missing folder", tmp.path / "no" / "such.json"},
      {"folder in the way", tmp.path / "taken"},
  };
  // The folder in the way has something in it, so that its survival can be checked after the loop.
  fs::create_directories(tmp.path / "taken" / "inside");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(Platform::WriteFileAtomic(c.target.string(), "new"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    // The capture takes in Debug too, so this rules out extra lines at the lower levels as well.
    EXPECT_EQ(log.lines.size(), 1u);
  }
  EXPECT_TRUE(fs::is_directory(tmp.path / "taken" / "inside"));
  EXPECT_EQ(tmp.Names(), (std::vector<std::string>{"save.json", "taken"}));
}

TEST(PlatformFiles, OpenLogFileWritesIntoDataDir) {
  TempDir tmp;
  Platform::SetDataDir(tmp.path.string());
  Platform::OpenLogFile();
  engine::Log::Info("written to the log file");
  // Logging leaves the file before it is read, and before tmp removes the folder it lies in.
  engine::Log::SetFile("");
  EXPECT_NE(ReadAll(tmp.path / "wimbly.log").find("written to the log file"), std::string::npos);
}

}  // namespace

// The worker writes seen and sum through references without a lock; that is sound because they are
// read after join. The sum is 40 plus the length of "ab".
TEST(Threads, AWorkerRunsItsBodyWithItsArgumentsUnderItsName) {
  // The system keeps 15 bytes of a name and refuses a longer one whole: the name is cut.
  for (std::string name : {"save queue", "a worker with a long name"}) {
    SCOPED_TRACE(name);
    std::string seen;
    int sum = 0;
    std::thread t = engine::Threads::Start(
        name,
        [&](int a, std::string b) {
          char buffer[32] = {};
          pthread_getname_np(pthread_self(), buffer, sizeof buffer);
          seen = buffer;
          sum = a + int(b.size());
        },
        40, std::string("ab"));
    t.join();
    // The long name comes out as "a worker with a", exactly 15 characters. The short one has 10,
    // and substr returns it whole.
    EXPECT_EQ(seen, name.substr(0, 15));
    EXPECT_EQ(sum, 42);
  }
  EXPECT_TRUE(engine::Threads::Available());
  const unsigned cores = engine::Threads::Cores();
  EXPECT_GE(cores, 1u);
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
  EXPECT_LE(cores, std::max(1u, std::thread::hardware_concurrency()));
}

TEST(Threads, PastTheLimitAThreadIsRefusedUntilOneEnds) {
  // A browser's pool, played small: the third thread is refused at once (never waited for),
  // and once one of the two ends its place can be had again.
  const unsigned before = engine::Threads::Running();
  {
    testsupport::ThreadLimit limit(2);
    // Declared after the limit and therefore destroyed before it, so the held threads go first.
    testsupport::ThreadHolders holders;
    holders.Add();
    holders.Add();
    EXPECT_EQ(engine::Threads::Running(), before + 3);  // the limit's own holder too
    EXPECT_THROW(holders.Add(), std::system_error);
    EXPECT_EQ(engine::Threads::Running(), before + 3);  // the refusal held no place
    EXPECT_EQ(engine::Threads::AtOnce(2), 2u);
    // A wish beyond the limit is cut to it, while the 2 above is granted as asked.
    EXPECT_EQ(engine::Threads::AtOnce(1000), engine::Threads::Limit());
    holders.ReleaseAll();
    // What remains is the limit's own holder, so ReleaseAll has to return after the two threads
    // have given up their places.
    EXPECT_EQ(engine::Threads::Running(), before + 1);
    std::thread again = engine::Threads::Start("again", [] {});
    again.join();
  }
  EXPECT_EQ(engine::Threads::Running(), before);
  // Where the system sets no limit of its own, a user starting one thread a job is not held back.
  EXPECT_GT(engine::Threads::AtOnce(3), 1000u);
}

TEST(Threads, ForEachRunsEveryJobOnceWithHowEverManyHelpersCanBeHad) {
  // From helpers galore to none at all (every place taken): each job once, and with none the
  // caller does them all itself rather than wait.
  struct Case {
    unsigned helpers;
    unsigned free;  // places left under the limit
  };
  for (Case c : {Case{8, 100}, Case{3, 1}, Case{3, 0}, Case{0, 100}}) {
    SCOPED_TRACE(testing::Message() << c.helpers << " helpers, " << c.free << " free");
    testsupport::ThreadLimit limit(c.free);
    constexpr size_t kJobs = 40;
    // Sized once and never grown, because atomics can be neither copied nor moved. They start at
    // zero.
    std::vector<std::atomic<int>> runs(kJobs);
    std::mutex mutex;
    std::set<std::thread::id> on;
    engine::Threads::ForEach("jobs", kJobs, c.helpers, [&](size_t i) {
      ++runs[i];
      // The counters are atomic, but the set is not and needs the lock.
      std::lock_guard lock(mutex);
      on.insert(std::this_thread::get_id());
    });
    for (size_t i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    // An upper bound, since a quick caller may finish the jobs before a helper gets one. With 3
    // helpers wanted and 1 place free it is 2 threads, the caller included.
    EXPECT_LE(on.size(), 1 + std::min(c.helpers, c.free));
    if (c.free == 0 || c.helpers == 0) {
      EXPECT_EQ(on, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
}
