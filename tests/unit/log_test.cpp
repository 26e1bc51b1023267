/*
 * Checks the log file as it lies on disk: rotation by size, and the escaping that keeps a message
 * to one readable line. Each case points the global logger at a file in its own temporary folder,
 * writes messages and compares the bytes read back. File, limits and the stderr switch are
 * process-wide, so the fixture puts them back after each case.
 */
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

// Binary mode keeps line ends and raw bytes as written. A file that cannot be opened reads as an
// empty string.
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
  // With prefix and newline a line takes 48 or 49 bytes, so four fit into 200 and forty lines need
  // ten files, of which the live one and two old ones may remain.
  for (int i = 0; i < 40; ++i) Log::Info("line " + std::to_string(i) + " of the log, padded to some length");
  namespace fs = std::filesystem;
  EXPECT_LE(fs::file_size(Path()), 200u);
  EXPECT_TRUE(fs::exists(Path() + ".1"));
  EXPECT_TRUE(fs::exists(Path() + ".2"));
  EXPECT_FALSE(fs::exists(Path() + ".3"));
  EXPECT_NE(Slurp(Path()).find("line 39 "), std::string::npos);  // the newest line is in the live file
  EXPECT_EQ(Slurp(Path()).find("line 0 "), std::string::npos);   // the oldest has fallen off
  EXPECT_EQ(Slurp(Path() + ".1").find("line 39 "), std::string::npos);
}

TEST_F(LogFileTest, AnOversizedFileFromALastRunIsRotatedWhenOpened) {
  // 300 characters and the newline make 301 bytes, over the limit before any message is written;
  // the old file must move to .1 whole.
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
  // The explicit length carries the NUL inside the array along; the minus one drops just the
  // terminator that the literal adds.
  Log::Warning(std::string(raw, sizeof raw - 1));
  EXPECT_EQ(Slurp(Path()), "[warning] bad \\x1b[31mred\\x1b[0m\\x09line second third\\x7f end\\x00x\n");
}

// Printable UTF-8 (accents, Arabic, emoji) stays readable; what is not UTF-8, and characters
// that show nothing but steer the display, are written as escapes.
TEST_F(LogFileTest, OnlyPrintableUtf8IsWrittenAsItStands) {
  struct Case {
    const char* name;
    std::string raw, logged;
  } cases[] = {
      {"printable", "caf\xc3\xa9 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xf0\x9f\x90\xb6",
       "caf\xc3\xa9 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xf0\x9f\x90\xb6"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       "a\\x80b"},
      {"a cut sequence at the end", "a\xe2\x82", "a\\xe2\\x82"},
      {"a cut sequence before text", "\xf0\x9f\x90z", "\\xf0\\x9f\\x90z"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"Latin-1, not UTF-8", "na\xefve", "na\\xefve"},
      {"a C1 control (NEL)", "one\xc2\x85two", "one\\u0085two"},
      {"a C1 control (CSI)",
       "\xc2\x9b"
       "31m",
       "\\u009b31m"},
      {"a right-to-left override", "file\xe2\x80\xaetxt.exe", "file\\u202etxt.exe"},
      {"bidi isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
      {"a line separator", "one\xe2\x80\xa8two", "one\\u2028two"},
      {"a zero-width space and a byte order mark",
       "a\xe2\x80\x8b\xef\xbb\xbf"
       "b",
       "a\\u200b\\ufeffb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The logger is taken off the file before the file is removed, so each case reads back its own
    // line alone.
    Log::SetFile("");
    std::filesystem::remove(Path());
    Log::SetFile(Path());
    Log::Info(c.raw);
    EXPECT_EQ(Slurp(Path()), "[info] " + c.logged + "\n");
  }
}

}  // namespace
