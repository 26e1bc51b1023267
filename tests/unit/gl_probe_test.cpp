// The GL driver's name is asked of a child process once, then read back from the cache folder
// for as long as nothing it depends on changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/GlProbe.h"
#include "support/TempFiles.h"

namespace GlProbe = engine::GlProbe;

namespace {

// Sets an environment variable for a scope, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST(GlProbe, AnAnswerIsKeptForItsIdentityOnly) {
  testsupport::TempDir dir;
  const std::string file = dir / "cache/gl-renderer.txt";
  const std::string identity = "wimbly GL check 1\nvideo=x11\nDISPLAY=:0\n";
  EXPECT_FALSE(GlProbe::Remembered(file, identity)) << "nothing kept yet";
  ASSERT_TRUE(GlProbe::Remember(file, identity, "llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_EQ(GlProbe::Remembered(file, identity), "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_FALSE(GlProbe::Remembered(file, identity + "LIBGL_ALWAYS_SOFTWARE=1\n")) << "another identity";
  EXPECT_FALSE(GlProbe::Remembered(file, "wimbly GL check 1\nvideo=wayland\n"));
  ASSERT_TRUE(GlProbe::Remember(file, identity, ""));
  EXPECT_EQ(GlProbe::Remembered(file, identity), "") << "no GL at all is an answer too";
  EXPECT_FALSE(GlProbe::Remember(file, identity, "two\nlines"));

  struct Damage {
    const char* name;
    std::string text;
  } damaged[] = {
      {"cut before the name", identity},
      {"cut inside the name", identity + "renderer=llvm"},
      {"a line too many", identity + "renderer=llvmpipe\nrenderer=radeonsi\n"},
      {"no name line", identity + "something=else\n"},
      {"empty", ""},
  };
  for (const Damage& d : damaged) {
    SCOPED_TRACE(d.name);
    testsupport::WriteFile(file, d.text);
    EXPECT_FALSE(GlProbe::Remembered(file, identity));
  }
}

TEST(GlProbe, TheIdentityFollowsWhatTheDriverDependsOn) {
  const std::string base = GlProbe::Identity();
  EXPECT_EQ(GlProbe::Identity(), base) << "the same every time it is asked";
  const char* changes[][2] = {
      {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"DISPLAY", ":57"}, {"__GLX_VENDOR_LIBRARY_NAME", "nvidia"}, {"DRI_PRIME", "1"}};
  for (auto& change : changes) {
    SCOPED_TRACE(change[0]);
    ScopedEnv env(change[0], change[1]);
    EXPECT_NE(GlProbe::Identity(), base);
  }
  EXPECT_EQ(GlProbe::Identity(), base);
}

// The first start asks a child process (here without GL: no name) and keeps the answer; the
// next start reads it back, whatever it says, without asking.
TEST(GlProbe, TheNameIsAskedOnceThenRemembered) {
  testsupport::TempDir dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.Path().c_str());
  const std::string file = GlProbe::CacheFile();
  ASSERT_EQ(file, dir / "wimbly/gl-renderer.txt");
  bool remembered = true;
  const std::string asked = GlProbe::RendererName(remembered);
  EXPECT_FALSE(remembered);
  EXPECT_EQ(GlProbe::Remembered(file, GlProbe::Identity()), asked);

  ASSERT_TRUE(GlProbe::Remember(file, GlProbe::Identity(), "Imagined GPU 9000"));
  EXPECT_EQ(GlProbe::RendererName(remembered), "Imagined GPU 9000");
  EXPECT_TRUE(remembered);
  {
    ScopedEnv software("LIBGL_ALWAYS_SOFTWARE", "1");
    EXPECT_EQ(GlProbe::RendererName(remembered), asked) << "asked again once the environment changed";
    EXPECT_FALSE(remembered);
  }
}
