#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFiles.h"

namespace {

using engine::LogLevel;
namespace Log = engine::Log;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetStderr(false); }
  void TearDown() override {
    Log::SetFile("");
    Log::SetFileLimits(Log::kDefaultMaxBytes, Log::kDefaultKeep);
    Log::SetStderr(true);
  }
  testsupport::TempDir dir;
  std::string Path() const { return dir / "wimbly.log"; }
};

TEST_F(LogFileTest, RotatesPastItsLimitAndKeepsAFewOldFiles) {
  Log::SetFileLimits(200, 2);
  Log::SetFile(Path());
  for (int i = 0; i < 40; ++i) Log::Info("line " + std::to_string(i) + " of the log, padded to some length");
  namespace fs = std::filesystem;
  EXPECT_LE(fs::file_size(Path()), 200u);
  EXPECT_TRUE(fs::exists(Path() + ".1"));
  EXPECT_TRUE(fs::exists(Path() + ".2"));
  EXPECT_FALSE(fs::exists(Path() + ".3"));
  EXPECT_NE(Slurp(Path()).find("line 39 "), std::string::npos);  // the newest line is in the live file
  EXPECT_EQ(Slurp(Path()).find("line 0 "), std::string::npos);    // the oldest has fallen off
  EXPECT_EQ(Slurp(Path() + ".1").find("line 39 "), std::string::npos);
}

TEST_F(LogFileTest, AnOversizedFileFromALastRunIsRotatedWhenOpened) {
  testsupport::WriteFile(Path(), std::string(300, 'x') + "\n");
  Log::SetFileLimits(200, 3);
  Log::SetFile(Path());
  Log::Info("fresh");
  EXPECT_EQ(Slurp(Path()), "[info] fresh\n");
  EXPECT_EQ(Slurp(Path() + ".1").size(), 301u);
}

TEST_F(LogFileTest, ControlBytesAreEscapedAndEveryMessageIsOneLine) {
  Log::SetFile(Path());
  const char raw[] = "bad \x1b[31mred\x1b[0m\tline\nsecond\rthird\x7f end\0x";
  Log::Warning(std::string(raw, sizeof raw - 1));
  EXPECT_EQ(Slurp(Path()), "[warning] bad \\x1b[31mred\\x1b[0m\\x09line second third\\x7f end\\x00x\n");
}

}  // namespace
