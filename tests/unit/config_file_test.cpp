// The config file of service addresses: its lines, its warnings and where it is looked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "services/ConfigFile.h"
#include "support/TempFiles.h"

namespace {

using services::ConfigFile;

// Checks how config text becomes keys and values, which lines are dropped with a warning, how
// several files are laid over each other, and which paths are searched. Parse returns a map that
// can be compared directly, while Load, LoadForApp and Set fill a static store that Get and
// GetBool read. The fixture collects log lines of Warning level and above, so a test can check the
// values and the complaints together. The store and the log hook outlive a single test, so
// TearDown resets both.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetHook([this](engine::LogLevel level, std::string_view line) {
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(line);
    });
  }
  void TearDown() override {
    // The hook holds this fixture's address, so it has to be gone before the fixture is destroyed.
    engine::Log::SetHook(nullptr);
    ConfigFile::Clear();
  }
  std::vector<std::string> warnings;
};

TEST_F(ConfigFileTest, LinesGiveKeysAndEveryBadLineOneWarning) {
  auto values = ConfigFile::Parse(
      "# service addresses\n"
      "\n"
      "RemoteConfigUrl = https://config.example.org/wimbly.json\n"
      "  AnalyticsUrl=https://stats.example.org/batch  \r\n"
      "ProbeUrl = https://a.example.org/?x=1=2\n"
      "AdServerUrl =\n"
      "this line has no equals sign\n"
      "Colour = blue\n"
      "RemoteConfigUrl = https://later.example.org/wins.json\n",
      "wimbly.conf");
  // The repeated RemoteConfigUrl takes its last value without a warning. ProbeUrl is split at the
  // first equals sign only, so x=1=2 survives whole, and AdServerUrl stays in the map with an
  // empty value.
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"RemoteConfigUrl", "https://later.example.org/wins.json"},
                                                        {"AnalyticsUrl", "https://stats.example.org/batch"},
                                                        {"ProbeUrl", "https://a.example.org/?x=1=2"},
                                                        {"AdServerUrl", ""}}));
  // Comment and blank lines count too, so the numbers match what an editor shows: the line without
  // an equals sign is the seventh of the text.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Config wimbly.conf:7: not a 'key = value' line, ignored",
                                                "Config wimbly.conf:8: unknown key 'Colour', ignored"}));
}

TEST_F(ConfigFileTest, TheUsersFileLiesOverTheSystemOneAndAMissingFileIsFine) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "etc.conf",
                         "RemoteConfigUrl = https://school.example.org/c.json\nProbeUrl = https://p/\n");
  testsupport::WriteFile(dir / "user.conf", "RemoteConfigUrl = https://home.example.org/c.json\n");
  // Later files win key by key. The missing file sits in the middle to show that skipping it does
  // not stop the one after it.
  ConfigFile::Load({dir / "etc.conf", dir / "missing.conf", dir / "user.conf"});
  EXPECT_EQ(ConfigFile::Get("RemoteConfigUrl"), "https://home.example.org/c.json");
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "https://p/");
  EXPECT_EQ(ConfigFile::Get("AnalyticsUrl"), "");
  EXPECT_TRUE(warnings.empty());
  ConfigFile::LoadForApp(dir / "user.conf");  // a named file replaces both
  // ProbeUrl came only from etc.conf, so an empty answer shows that the earlier values were
  // dropped and not merged.
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "");
}

// Values as parents and schools write them, each line read from a file of its own: the reading
// of ShowAds, and the one warning (naming the key and the value) for what is not understood.
TEST_F(ConfigFileTest, YesNoValuesAsPeopleWriteThem) {
  struct Case {
    const char* line;
    // GetBool is asked with a default of true, so a false here can only come from the line itself;
    // a value that is not understood also reads as false.
    bool showAds;
    const char* warning;  // part of the one warning, "" for none
  };
  const Case cases[] = {
      {"ShowAds = False", false, ""},
      {"ShowAds = no", false, ""},
      {"ShowAds = 0", false, ""},
      {"ShowAds = OFF", false, ""},
      {"ShowAds=false", false, ""},
      {"ShowAds = False   # bought", false, ""},
      {"ShowAds = \"False\"", false, ""},
      {"ShowAds = 'No'  # the school's machines", false, ""},
      {"\xEF\xBB\xBFShowAds = false", false, ""},  // a byte-order mark before the first line
      {"ShowAds = True", true, ""},
      {"ShowAds = yes", true, ""},
      {"ShowAds = On", true, ""},
      {"ShowAds = 1", true, ""},
      {"ShowAds =", true, ""},  // no value: the default
      {"ShowAds = maybe", false,
       "ShowAds = 'maybe' is not a yes/no value (true/false, yes/no, on/off, 1/0); ads stay off"},
      {"ShowAds = False bought", false, "ShowAds = 'False bought' is not a yes/no value"},
      {"ShowAds = \"False", false, "ShowAds = '\"False' is not a yes/no value"},
      {"ShowAds = \"no\" really", false, "is not a yes/no value"},
      {"ShowAds = 2", false, "ShowAds = '2' is not a yes/no value"},
      {"Show\xC2\xA0"
       "Ads = no",
       true, "unknown key 'Show\\xC2\\xA0Ads', ignored"},  // a non-breaking space shown
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    warnings.clear();
    testsupport::WriteFile(dir / "wimbly.conf", std::string(c.line) + "\n");
    // Each load must forget the one before. The last row expects the default true right after a
    // row that read false, which would fail if the old ShowAds were kept.
    ConfigFile::Load({dir / "wimbly.conf"});
    EXPECT_EQ(ConfigFile::GetBool("ShowAds", true), c.showAds);
    if (*c.warning) {
      // This stops the test before warnings[0] is read from an empty list.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find("wimbly.conf:1"), std::string::npos) << warnings[0];
    } else {
      // The streamed text is evaluated only when the check fails, and then there is at least one
      // warning to show.
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
  }
  // Set for one run (--no-ads, tests) goes through the same reading.
  warnings.clear();
  ConfigFile::Set("ShowAds", "nope");
  EXPECT_FALSE(ConfigFile::GetBool("ShowAds", true));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(ConfigFileTest, CommentsAndQuotesAroundAddresses) {
  auto values = ConfigFile::Parse(
      "AdServerUrl = https://ads.example.org/house/   # the house ads\n"
      "ProbeUrl = https://probe.example.org/#top\n"
      "RemoteConfigUrl = \"https://config.example.org/a b#c.json\"  # quoted\n"
      "AnalyticsUrl = 'https://stats.example.org/batch\n",
      "wimbly.conf");
  // A # starts a comment only after a space, so /#top stays in the address, and inside quotes it
  // is plain text. The value with the unclosed quote leaves no key at all, not an empty one.
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"AdServerUrl", "https://ads.example.org/house/"},
                                                        {"ProbeUrl", "https://probe.example.org/#top"},
                                                        {"RemoteConfigUrl", "https://config.example.org/a b#c.json"}}));
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"Config wimbly.conf:4: AnalyticsUrl: the quote is not closed, ignored"}));
}

// A FIFO, a folder or a device where the file should be is skipped with a line; the start
// never waits on it.
TEST_F(ConfigFileTest, OnlyRegularFilesAreRead) {
  testsupport::TempDir dir;
  const std::string fifo = dir / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testsupport::WriteFile(dir / "user.conf", "ProbeUrl = https://p/\n");
  // Opening a FIFO for reading normally blocks until a writer comes, so the load runs on its own
  // thread where the wait can be given a limit.
  auto load = std::async(std::launch::async, [&] { ConfigFile::Load({fifo, dir.Path(), dir / "user.conf"}); });
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the stuck reader go
    load.wait();
    close(writer);
    FAIL() << "reading the config waited on a FIFO";
  }
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "https://p/");
  EXPECT_EQ(warnings, (std::vector<std::string>{"Config: " + fifo + " is not a regular file; skipped",
                                                "Config: " + dir.Path() + " is not a regular file; skipped"}));
  warnings.clear();
  // Naming the FIFO directly still gives one warning, and the ProbeUrl loaded before is gone.
  ConfigFile::LoadForApp(fifo);
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "");
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(ConfigFilePaths, SystemFileFirstThenTheUsers) {
  struct Case {
    const char* xdg;
    const char* home;
    std::vector<std::string> paths;
  };
  // The order matters because Load lets later files win. A relative XDG folder is treated as if it
  // were not set, so the home folder is used, and with neither value only the system file remains.
  for (const Case& c : std::vector<Case>{
           {"/x/config", "/home/ann", {"/etc/wimbly.conf", "/x/config/wimbly/wimbly.conf"}},
           {nullptr, "/home/ann", {"/etc/wimbly.conf", "/home/ann/.config/wimbly/wimbly.conf"}},
           {"relative/dir", "/home/ann", {"/etc/wimbly.conf", "/home/ann/.config/wimbly/wimbly.conf"}},
           {"", "", {"/etc/wimbly.conf"}},
       }) {
    EXPECT_EQ(ConfigFile::DefaultPaths(c.xdg, c.home), c.paths) << (c.xdg ? c.xdg : "(none)");
  }
}

}  // namespace
