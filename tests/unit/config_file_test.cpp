// The config file of service addresses: its lines, its warnings and where it is looked for.
#include "services/ConfigFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "support/TempFiles.h"

namespace {

using services::ConfigFile;

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetHook([this](engine::LogLevel level, std::string_view line) {
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(line);
    });
  }
  void TearDown() override {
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
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"RemoteConfigUrl", "https://later.example.org/wins.json"},
                                                        {"AnalyticsUrl", "https://stats.example.org/batch"},
                                                        {"ProbeUrl", "https://a.example.org/?x=1=2"},
                                                        {"AdServerUrl", ""}}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Config wimbly.conf:7: not a 'key = value' line, ignored",
                                                "Config wimbly.conf:8: unknown key 'Colour', ignored"}));
}

TEST_F(ConfigFileTest, TheUsersFileLiesOverTheSystemOneAndAMissingFileIsFine) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "etc.conf", "RemoteConfigUrl = https://school.example.org/c.json\nProbeUrl = https://p/\n");
  testsupport::WriteFile(dir / "user.conf", "RemoteConfigUrl = https://home.example.org/c.json\n");
  ConfigFile::Load({dir / "etc.conf", dir / "missing.conf", dir / "user.conf"});
  EXPECT_EQ(ConfigFile::Get("RemoteConfigUrl"), "https://home.example.org/c.json");
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "https://p/");
  EXPECT_EQ(ConfigFile::Get("AnalyticsUrl"), "");
  EXPECT_TRUE(warnings.empty());
  ConfigFile::LoadForApp(dir / "user.conf");  // a named file replaces both
  EXPECT_EQ(ConfigFile::Get("ProbeUrl"), "");
}

TEST(ConfigFilePaths, SystemFileFirstThenTheUsers) {
  struct Case {
    const char* xdg;
    const char* home;
    std::vector<std::string> paths;
  };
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
