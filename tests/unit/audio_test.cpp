#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

// POSIX leaves this declaration to the program; RunProgram hands it on so the child gets the same
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::LogLevel;

// ---- fixtures written at run time -------------------------------------------------------

struct TempDir {
  fs::path path;
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "wimbly-audio-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own writable
    // buffer. A folder for each test keeps tests that run at the same time apart.
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// loader opens it. Missing parent folders such as "sounds" are created on the way.
void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// RIFF and Ogg both store numbers with the low byte first. Shifting gives that order on any host,
// and the braced list keeps zero bytes that a C string would end at. Bits above the low 16 are
// dropped.
std::string Le16(uint32_t v) { return {char(v & 0xff), char(v >> 8 & 0xff)}; }
// The low half goes first: 44100 is 0xAC44 and becomes the bytes 44 AC 00 00.
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }
std::string Le64(uint64_t v) { return Le32(uint32_t(v)) + Le32(uint32_t(v >> 32)); }

// PCM WAV with a quiet tone.
std::string Wav(int rate, int channels, int bits, int frames) {
  int frameBytes = channels * bits / 8;
  std::string data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      double s = 0.2 * std::sin(i * 0.05);
      if (bits == 8)
        data += char(128 + int(s * 127));
      else
        data += Le16(uint16_t(int16_t(s * 32767)));
    }
  std::string fmt = Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * frameBytes) + Le16(frameBytes) + Le16(bits);
  std::string body = "WAVEfmt " + Le32(16) + fmt + "data" + Le32(uint32_t(data.size())) + data;
  return "RIFF" + Le32(uint32_t(body.size())) + body;
}

// One Ogg page; no checksum (the length reader does not need one).
std::string OggPage(uint32_t serial, uint8_t flags, uint64_t granule, uint32_t seq,
                    const std::vector<std::string>& packets) {
  std::string lacing, body;
  for (const std::string& p : packets) {
    lacing += std::string(p.size() / 255, char(255)) + char(p.size() % 255);
    body += p;
  }
  return std::string("OggS") + char(0) + char(flags) + Le64(granule) + Le32(serial) + Le32(seq) + Le32(0) +
         char(lacing.size()) + lacing + body;
}

std::string VorbisId(uint32_t rate, int channels) {
  // The hex escape stops at the "v", which is no hex digit, so the packet starts with the byte 1
  // and then "vorbis". After it come the version, channels, rate and three bitrates.
  return std::string("\x01vorbis") + Le32(0) + char(channels) + Le32(rate) + Le32(0) + Le32(128000) + Le32(0) +
         char(0xB8) + char(1);
}

std::string Junk(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // The bytes depend on the seed alone, so a failing case fails the same way on each run. The
  // unsigned product may wrap, and the upper bits are taken because the low bits of such a
  // generator repeat quickly.
  for (char& c : s) c = char((seed = seed * 1103515245 + 12345) >> 16);
  return s;
}

// An Ogg Vorbis stream: headers, then one page of junk "audio" per granule, the last one
// marked as the end. extraPage lets a case slip another page in after page i.
std::string OggVorbis(uint32_t rate, int channels, const std::vector<uint64_t>& granules, bool eos = true,
                      std::function<std::string(size_t)> extraPage = nullptr) {
  const uint32_t serial = 0x5eed;
  std::string out = OggPage(serial, 0x02, 0, 0, {VorbisId(rate, channels)});
  out += OggPage(serial, 0, 0, 1, {"\x03vorbis" + Junk(40, 1), "\x05vorbis" + Junk(300, 2)});
  for (size_t i = 0; i < granules.size(); ++i) {
    bool last = i + 1 == granules.size();
    out += OggPage(serial, last && eos ? 0x04 : 0, granules[i], uint32_t(2 + i),
                   {Junk(700, uint32_t(i + 3)), Junk(600, 9)});
    if (extraPage) out += extraPage(i);
  }
  return out;
}

// Collects what the engine logs while it exists. The hook points at this object and is cleared by
// the destructor, so use one at a time and do not copy it.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  LogCapture() {
    engine::Log::SetMinimumLevel(LogLevel::Debug);
    // The message comes as a view, so its text is copied into the list instead of relying on the
    // logger's buffer.
    engine::Log::SetHook([this](LogLevel level, std::string_view m) { lines.emplace_back(level, m); });
  }
  ~LogCapture() { engine::Log::SetHook(nullptr); }
  int Count(LogLevel level, std::string_view needle = "") const {
    int n = 0;
    // An empty needle is found in any text, so Count with a level alone counts each line of that
    // level.
    for (auto& [l, text] : lines) n += l == level && text.find(needle) != std::string::npos;
    return n;
  }
  std::string All() const {
    std::string s;
    for (auto& l : lines) s += "\n  [" + std::to_string(int(l.first)) + "] " + l.second;
    return s;
  }
};

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // Walks the colon-separated folders. For "/usr/bin:/bin", 13 characters long, the starts are 0
  // and 9, and the next one, 14, ends the loop. When no folder holds an executable of that name
  // the result is empty.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Runs a program with arguments directly, no shell; true when it exits with 0.
bool RunProgram(std::vector<std::string> args) {
  // The pointers lead into the strings of args, a copy owned by this call, which must stay
  // unchanged until the program is started. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so the first argument has to be a full path as FindTool
  // returns it. It reports failure through its return value.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A child ended by a signal has no exit code, so WIFEXITED is asked first and such an end counts
  // as failure.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- fixtures ---------------------------------------------------------------------------

class AudioTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    // Clips cached by earlier tests in this process came from other asset folders.
    engine::Resources::Clear();
    // Each test starts silent; those that want a device call Init(true) themselves and skip when
    // there is none.
    Audio::Init(false);
    Audio::SetMasterVolume(1);
  }
  // Puts back what the whole process shares: the mixer, the master volume, the clip cache and the
  // assets folder. This temporary folder is about to go, so later tests must not look for clips in
  // it.
  void TearDown() override {
    Audio::Shutdown();
    Audio::SetMasterVolume(1);
    engine::Resources::Clear();
    engine::Platform::SetAssetsDir("");
  }
  std::shared_ptr<AudioClip> WavClip(const std::string& name, int rate, int channels, int bits, int frames) {
    fs::path p = dir.path / (name + ".wav");
    WriteAll(p, Wav(rate, channels, bits, frames));
    return AudioClip::LoadFile(p.string());
  }
  // BusyChannels frees stale channels as it looks, so a test that also wants the mixer's own count
  // has to take that first.
  std::vector<Audio::ChannelInfo> ChannelsOf(const AudioSource* s) {
    std::vector<Audio::ChannelInfo> out;
    for (auto& c : Audio::BusyChannels())
      if (c.owner == s->Id()) out.push_back(c);
    return out;
  }
  TempDir dir;
};

using AudioClipTest = AudioTest;

// ---- clips ------------------------------------------------------------------------------

TEST_F(AudioClipTest, WavLengthComesFromItsFormat) {
  // The length is frames divided by rate, whatever the channels and bits: 11025 / 22050 is 0.5 s
  // and 12000 / 8000 is 1.5 s. Wrong handling of stereo or of 8-bit samples would double or halve
  // it.
  struct Case {
    const char* name;
    int rate, channels, bits, frames;
    double length;
  } cases[] = {
      {"half_mono", 22050, 1, 16, 11025, 0.5},
      {"half_stereo", 44100, 2, 16, 22050, 0.5},
      {"bytes_8bit", 8000, 1, 8, 12000, 1.5},
      {"quarter_48k", 48000, 2, 16, 12000, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = WavClip(c.name, c.rate, c.channels, c.bits, c.frames);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), c.length, 1e-9);
    EXPECT_EQ(clip->Name(), c.name);
    EXPECT_EQ(clip->Frequency(), c.rate);
    EXPECT_EQ(clip->ChannelCount(), c.channels);
  }
}

TEST_F(AudioClipTest, OggLengthIsTheLastGranuleOverTheRate) {
  const std::string twoPages = OggVorbis(44100, 1, {22050, 44100});
  // Audio data may happen to hold a page signature; only real page boundaries count.
  const std::string fake = OggPage(0x5eed, 0, 1'000'000'000, 5, {Junk(20, 6)});
  std::string hidden = OggPage(0x5eed, 0x02, 0, 0, {VorbisId(22050, 1)});
  hidden += OggPage(0x5eed, 0, 0, 1, {"\x03vorbis" + Junk(40, 1), "\x05vorbis" + Junk(300, 2)});
  hidden += OggPage(0x5eed, 0x04, 11025, 2, {Junk(100, 7) + fake + Junk(100, 8)});
  struct Case {
    const char* name;
    std::string bytes;
    double length;
  } cases[] = {
      {"one page", OggVorbis(22050, 1, {11025}), 0.5},
      {"many pages, stereo", OggVorbis(48000, 2, {4096, 20000, 50000, 96000}), 2.0},
      {"no end-of-stream flag", OggVorbis(44100, 2, {22050, 66150}, false), 1.5},
      // A cut download: the last whole page still tells how far the sound goes.
      {"tail cut inside the last page", twoPages.substr(0, twoPages.size() - 10), 0.5},
      {"other stream interleaved",
       OggVorbis(22050, 1, {5000, 11025}, false,
                 [](size_t i) { return OggPage(77, i == 0 ? 0x02 : 0, 7 + i, 0, {Junk(50, 4)}); }),
       0.5},
      {"page without a finished packet",
       OggVorbis(22050, 1, {11025}, false, [](size_t) { return OggPage(0x5eed, 0, ~uint64_t{0}, 9, {Junk(255, 5)}); }),
       0.5},
      {"signature inside a page body", hidden, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir.path / "clip.ogg";
    WriteAll(p, c.bytes);
    auto info = AudioClip::ReadOggVorbisInfo(p.string());
    ASSERT_TRUE(info);
    auto clip = AudioClip::LoadFile(p.string());
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), c.length, 1e-9);
    EXPECT_EQ(clip->Frequency(), info->rate);
    EXPECT_EQ(clip->Name(), "clip");
  }
}

TEST_F(AudioClipTest, DamagedFilesGiveNullAndOneWarning) {
  std::string vorbisPages = OggVorbis(22050, 1, {11025});
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is not a sound at all, just words"},
      {"opus in ogg", OggPage(1, 0x02, 0, 0, {"OpusHead" + Junk(11, 1)}) + OggPage(1, 0x04, 48000, 1, {Junk(200, 2)})},
      {"headers only", OggPage(1, 0x02, 0, 0, {VorbisId(22050, 1)}) + OggPage(1, 0x04, 0, 1, {Junk(300, 2)})},
      {"short id header",
       OggPage(1, 0x02, 0, 0, {std::string("\x01vorbis") + Le32(0)}) + OggPage(1, 0x04, 100, 1, {Junk(9, 1)})},
      {"zero rate", OggPage(1, 0x02, 0, 0, {VorbisId(0, 1)}) + OggPage(1, 0x04, 100, 1, {Junk(9, 1)})},
      {"first page not a stream start", vorbisPages.substr(0, 5) + char(0) + vorbisPages.substr(6)},
      {"ogg cut inside the first page", vorbisPages.substr(0, 40)},
      {"riff wave with a broken fmt",
       "RIFF" + Le32(40) + "WAVEfmt " + Le32(16) + Junk(16, 3) + "data" + Le32(4) + "abcd"},
      {"wav cut in its header", Wav(22050, 1, 16, 100).substr(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir.path / "broken.ogg";
    WriteAll(p, c.bytes);
    LogCapture log;
    EXPECT_FALSE(AudioClip::LoadFile(p.string()));
    EXPECT_EQ(log.Count(LogLevel::Warning, p.string()), 1) << log.All();
    EXPECT_EQ(log.lines.size(), 1u) << log.All();
  }
  LogCapture log;
  EXPECT_FALSE(AudioClip::LoadFile((dir.path / "absent.wav").string()));
  EXPECT_EQ(log.Count(LogLevel::Warning, "absent.wav"), 1) << log.All();
}

TEST_F(AudioClipTest, EncodedOggLengthMatchesItsSource) {
  std::string oggenc = FindTool("oggenc"), sox = FindTool("sox");
  if (oggenc.empty() && sox.empty()) GTEST_SKIP() << "neither oggenc nor sox is installed";
  fs::path wav = dir.path / "tone.wav", ogg = dir.path / "tone.ogg";
  WriteAll(wav, Wav(22050, 1, 16, 11025));
  // oggenc is preferred and sox is the fallback, so either tool is enough to run the test.
  bool made = !oggenc.empty() ? RunProgram({oggenc, "-Q", "-o", ogg.string(), wav.string()})
                              : RunProgram({sox, wav.string(), ogg.string()});
  ASSERT_TRUE(made);
  auto clip = AudioClip::LoadFile(ogg.string());
  ASSERT_TRUE(clip);
  // An outside encoder sets the final granule here, so the tolerance is wider than for the
  // handmade files: 1 ms is about 22 frames at this rate.
  EXPECT_NEAR(clip->Length(), 0.5, 1e-3);
  EXPECT_EQ(clip->Frequency(), 22050);
}

TEST_F(AudioClipTest, ResourcesLoadClipsByPathWithoutExtension) {
  engine::Platform::SetAssetsDir(dir.path.string());
  WriteAll(dir.path / "sounds/tick.wav", Wav(22050, 1, 16, 11025));
  WriteAll(dir.path / "sounds/chime.ogg", OggVorbis(44100, 2, {44100, 88200}));
  // The two files of this name differ in length, 1 s as .ogg and 3 s as .wav, so the loaded length
  // tells which one was taken.
  WriteAll(dir.path / "sounds/both.ogg", OggVorbis(44100, 2, {44100}));
  WriteAll(dir.path / "sounds/both.wav", Wav(22050, 1, 16, 22050 * 3));

  auto tick = engine::Resources::Load<AudioClip>("sounds/tick");
  ASSERT_TRUE(tick);
  EXPECT_NEAR(tick->Length(), 0.5, 1e-9);
  EXPECT_EQ(tick->Name(), "tick");
  EXPECT_EQ(engine::Resources::Load<AudioClip>("sounds/tick"), tick);  // cached and shared
  auto chime = engine::Resources::Load<AudioClip>("sounds/chime");
  ASSERT_TRUE(chime);
  EXPECT_NEAR(chime->Length(), 2.0, 1e-9);
  auto both = engine::Resources::Load<AudioClip>("sounds/both");  // .ogg is tried first
  ASSERT_TRUE(both);
  EXPECT_NEAR(both->Length(), 1.0, 1e-9);

  EXPECT_FALSE(engine::Resources::Load<AudioClip>("sounds/none"));
  // A path that climbs out of the assets folder gives null just like a missing clip.
  EXPECT_FALSE(engine::Resources::Load<AudioClip>("../sounds/tick"));
  WriteAll(dir.path / "sounds/bad.wav", "RIFF....WAVE garbage");
  EXPECT_FALSE(engine::Resources::Load<AudioClip>("sounds/bad"));
}

// ---- starting the mixer -----------------------------------------------------------------

TEST_F(AudioTest, SilentStartLogsOneLine) {
  LogCapture log;
  // SetUp has already started the mixer once, before the capture existed, so the log holds the
  // lines of this second start alone.
  EXPECT_FALSE(Audio::Init(false));
  EXPECT_FALSE(Audio::HasDevice());
  EXPECT_EQ(log.Count(LogLevel::Info, "Audio: no device, running silent"), 1) << log.All();
  EXPECT_EQ(log.lines.size(), 1u) << log.All();
  auto clip = WavClip("tick", 22050, 1, 16, 11025);
  ASSERT_TRUE(clip);
  // Without a device a clip still knows its length but has no mixer chunk, so tests can use the
  // chunk to tell the two modes apart.
  EXPECT_EQ(clip->Chunk(), nullptr);
}

// A scene's sounds are decoded beside the game, not while it loads: whenever a clip is
// played, let go or the mixer closes, mid-decode or before its turn, it is whole or gone.
TEST_F(AudioTest, ClipsDecodedBesideTheGameArePlayableAndCanGoAtAnyTime) {
  if (!Audio::Init(true)) GTEST_SKIP() << "no audio device, not even the dummy one";
  auto load = [this](int n) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < n; ++i) clips.push_back(WavClip("clip" + std::to_string(i), 22050, 1, 16, 22050 + 997 * i));
    return clips;
  };
  auto clips = load(40);
  for (size_t i = 0; i < clips.size(); i += 2) clips[i].reset();  // half go at once, queued or not
  for (size_t i = 1; i < clips.size(); i += 2) {
    ASSERT_TRUE(clips[i]);
    Mix_Chunk* chunk = clips[i]->Chunk();
    ASSERT_NE(chunk, nullptr) << i;
    // Mono 22050 Hz as the mixer's 44100 Hz stereo 16-bit: eight bytes a frame of the file.
    EXPECT_EQ(chunk->alen, Uint32(22050 + 997 * i) * 8) << i;
    EXPECT_EQ(clips[i]->Chunk(), chunk) << "decoded once";
  }
  clips = load(40);
  Audio::Shutdown();  // with most of them still to decode
  for (auto& clip : clips) EXPECT_EQ(clip->Chunk(), nullptr);
  ASSERT_TRUE(Audio::Init(true));
  EXPECT_NE(clips[7]->Chunk(), nullptr) << "a reopened mixer decodes on demand";
}

// Losing the device mid-play changes nothing the game can see: states and timings go on.
TEST_F(AudioTest, ClosingTheDeviceKeepsPlaybackGoing) {
  if (!Audio::Init(true)) GTEST_SKIP() << "no audio device, not even the dummy one";
  auto clip = WavClip("tick", 22050, 1, 16, 22050);
  ASSERT_TRUE(clip);
  EXPECT_NE(clip->Chunk(), nullptr);
  auto* source = world.CreateObject("player")->AddComponent<AudioSource>();
  source->clip = clip;
  source->Play();
  Frames(3);
  EXPECT_EQ(ChannelsOf(source).size(), 1u);

  Audio::Shutdown();
  EXPECT_FALSE(Audio::HasDevice());
  EXPECT_EQ(clip->Chunk(), nullptr);
  // The channels go with the device, while the source keeps its own time and state, so an empty
  // channel list does not mean that nothing is playing.
  EXPECT_TRUE(Audio::BusyChannels().empty());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.3, 1e-9);
  // The clip lasts 1 s. Three frames before the shutdown and six after it make 0.9 s, so it still
  // plays, and one more frame reaches the end.
  Frames(6);
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

// ---- playback, silent and on the dummy device -------------------------------------------

class AudioPlayback : public AudioTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (GetParam() && !Audio::Init(true)) GTEST_SKIP() << "no audio device, not even the dummy one";
    // The device plays in real time while these frames are simulated: hold its clock, so what
    // the mixer reports follows the engine's calls alone, however slow the machine is.
    Audio::HoldDeviceClock(true);
    // Loaded after the device is open, so with a device the clip has a chunk, which the check
    // below asks for.
    half = WavClip("half", 22050, 1, 16, 11025);
    ASSERT_TRUE(half);
    if (GetParam()) {
      ASSERT_NE(half->Chunk(), nullptr);
    }
  }
  // Makes a new object with a source on it for each call. The clip may be null, for sources that
  // play one-shots alone, and the world owns the result.
  AudioSource* Source(std::shared_ptr<AudioClip> c, bool loop = false, engine::Transform* parent = nullptr) {
    auto* s = world.CreateObject("player", parent)->AddComponent<AudioSource>();
    s->clip = std::move(c);
    s->loop = loop;
    return s;
  }
  // What the mixer itself still plays (paused channels too); always 0 when silent. Read it
  // before BusyChannels, which frees what it finds stale.
  int Mixing() const { return Audio::HasDevice() ? Mix_Playing(-1) : 0; }
  // The mixer count to expect: n with a device and 0 when silent, so that one line of a test
  // serves both modes.
  int OnDevice(int n) const { return GetParam() ? n : 0; }
  std::shared_ptr<AudioClip> half;  // 0.5 s
};

INSTANTIATE_TEST_SUITE_P(Audio, AudioPlayback, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DummyDevice" : "Silent"; });

TEST_P(AudioPlayback, PlaysForTheClipsLengthThenStops) {
  AudioSource* s = Source(half);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0);
  // Mixing is read ahead of ChannelsOf here, because the channel list would already have tidied
  // up.
  EXPECT_EQ(Mixing(), OnDevice(1));
  ASSERT_EQ(ChannelsOf(s).size(), 1u);
  EXPECT_FALSE(ChannelsOf(s)[0].oneShot);
  EXPECT_EQ(ChannelsOf(s)[0].clip, "half");
  Frames(4);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.4, 1e-9);
  // The fifth frame brings the time to 0.5 s, the clip's full length. Reaching the end stops the
  // source and sets its time back to 0.
  Frames(1);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0);
  EXPECT_EQ(Mixing(), 0);  // the clock says it ended, whatever the device is at
  EXPECT_TRUE(Audio::BusyChannels().empty());
}

TEST_P(AudioPlayback, TimeScaleDoesNotSlowSound) {
  // With a scale of 0 game time stands still, yet the times below move by 0.1 s a frame as usual,
  // so sound must follow unscaled time.
  engine::Time::SetTimeScale(0);
  AudioSource* s = Source(half);
  s->Play();
  Frames(4);
  EXPECT_NEAR(s->Time(), 0.4, 1e-9);
  Frames(1);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_P(AudioPlayback, LoopPlaysUntilStoppedAndFinishesItsRoundWhenSwitchedOff) {
  AudioSource* s = Source(half, true);
  s->Play();
  // 2.3 s of a 0.5 s loop is four whole rounds and 0.3 s of the fifth.
  Frames(23);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.3, 1e-9);
  s->loop = false;  // the current round still plays out
  Frames(1);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.4, 1e-9);
  // The fifth round ends at 2.5 s, and with the loop switched off no other follows.
  Frames(1);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(Mixing(), 0);
  EXPECT_TRUE(Audio::BusyChannels().empty());

  s->loop = true;
  s->Play();
  Frames(50);
  EXPECT_TRUE(s->IsPlaying());
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(Audio::BusyChannels().empty());
}

TEST_P(AudioPlayback, PauseFreezesTimeAndUnPauseResumesThere) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    AudioSource* s = Source(half, loop);
    s->Play();
    Frames(loop ? 7 : 2);  // a looping clip pauses in its second round
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    EXPECT_NEAR(s->Time(), 0.2, 1e-9);
    Frames(10);
    EXPECT_TRUE(s->IsPaused());
    EXPECT_NEAR(s->Time(), 0.2, 1e-9);
    EXPECT_EQ(ChannelsOf(s).size(), 1u);  // a paused source keeps its channel
    if (Audio::HasDevice()) {
      EXPECT_EQ(Mix_Paused(-1), 1);
    }
    s->Pause();  // twice changes nothing
    s->UnPause();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->Time(), 0.2, 1e-9);
    if (Audio::HasDevice()) {
      EXPECT_EQ(Mix_Paused(-1), 0);
    }
    Frames(2);
    EXPECT_NEAR(s->Time(), 0.4, 1e-9);
    Frames(1);
    EXPECT_EQ(s->IsPlaying(), loop);
    s->Stop();
  }
}

// SDL's clock starts over with SDL_Init, and the mixer takes a pause stamped at tick 0 for none:
// a pause made within the first millisecond after the device opened must still hold.
TEST_P(AudioPlayback, PauseMadeAtOnceAfterTheDeviceOpensHolds) {
  if (!GetParam()) GTEST_SKIP() << "silent: nothing to pause in the mixer";
  AudioSource* s = Source(half);
  Audio::Shutdown();
  SDL_Quit();  // the tick count starts from 0 again at the next init
  ASSERT_TRUE(Audio::Init(true));
  Audio::HoldDeviceClock(true);
  s->Play();
  s->Pause();
  EXPECT_TRUE(s->IsPaused());
  EXPECT_EQ(Mix_Paused(-1), 1);
  s->UnPause();
  EXPECT_EQ(Mix_Paused(-1), 0);
  s->Stop();
}

// The fixture's premise: with the device clock held, real time passing does not end a sound.
TEST_P(AudioPlayback, HeldDeviceClockKeepsTheMixerWhereTheEngineLeftIt) {
  if (!GetParam()) GTEST_SKIP() << "silent: no device clock";
  AudioSource* s = Source(half);
  s->Play();
  SDL_Delay(700);  // longer than the clip
  EXPECT_EQ(Mixing(), 1);
  s->Pause();
  EXPECT_EQ(Mix_Paused(-1), 1);
  s->UnPause();
  EXPECT_EQ(Mix_Paused(-1), 0);
  // Letting the clock go shows that the hold was what kept the sound alive: the same wait now lets
  // the device finish the clip.
  Audio::HoldDeviceClock(false);
  SDL_Delay(700);
  EXPECT_EQ(Mix_Playing(-1), 0);  // let go, the device plays it out
}

TEST_P(AudioPlayback, StopRewindsAndPlayRestarts) {
  AudioSource* s = Source(half);
  s->Play();
  Frames(3);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FALSE(s->IsPaused());
  EXPECT_EQ(s->Time(), 0);
  EXPECT_TRUE(ChannelsOf(s).empty());
  // Stop has cleared the pause and the position, so an UnPause after it must not start anything.
  s->UnPause();  // nothing to resume
  EXPECT_FALSE(s->IsPlaying());

  s->Play();
  Frames(3);
  s->Play();  // again while playing: from the start
  EXPECT_EQ(s->Time(), 0);
  EXPECT_EQ(ChannelsOf(s).size(), 1u);
  // Had the second Play carried on from 0.3 s, four more frames would have passed the end at 0.5
  // s. Still playing shows that it began again from 0.
  Frames(4);
  EXPECT_TRUE(s->IsPlaying());
  s->Pause();
  s->Play();  // and from a pause
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0);
  Frames(5);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_P(AudioPlayback, VolumeIsClampedAndFollowedWhilePlaying) {
  AudioSource* s = Source(half, true);
  s->Play();
  ASSERT_EQ(ChannelsOf(s).size(), 1u);
  EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, 1);
  // Values outside 0 to 1 go to the nearer bound, and NaN, which compares false with both bounds,
  // has to come out as 0.
  struct Case {
    float set, heard;
  } cases[] = {{0.25f, 0.25f}, {1.7f, 1}, {-0.5f, 0}, {NAN, 0}, {0.8f, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    s->volume = c.set;  // a plain field: picked up by the next frame
    Frames(1);
    // Volume() gives the clamped value while the field still holds what was written. SetVolume
    // below writes the clamped value back into the field.
    EXPECT_FLOAT_EQ(s->Volume(), c.heard);
    EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, c.heard);
    s->SetVolume(c.set);  // the setter clamps and applies at once
    EXPECT_FLOAT_EQ(s->volume, c.heard);
    EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, c.heard);
  }
  Audio::SetMasterVolume(0.5f);
  // The last case left the source at 0.8, so half the master volume makes 0.4. No frame runs in
  // between, as the master volume has to reach playing channels at once.
  EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, 0.4f);
  s->mute = true;
  Frames(1);
  EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, 0);
  EXPECT_TRUE(s->IsPlaying());  // muted is still playing
  s->mute = false;
  Frames(1);
  EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, 0.4f);
  // The master volume is clamped like a source's own, and the channel gets the product of the two.
  for (auto [set, kept] : {std::pair{3.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}}) {
    Audio::SetMasterVolume(set);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), kept);
    EXPECT_FLOAT_EQ(ChannelsOf(s)[0].volume, 0.8f * kept);
  }
}

TEST_P(AudioPlayback, OneShotsOverlapBesideTheOwnClip) {
  AudioSource* s = Source(nullptr);
  for (int i = 1; i <= 3; ++i) {
    // The three shots start at 0, 0.1 and 0.2 s and so end at 0.5, 0.6 and 0.7 s. Two frames after
    // the loop the first is over, and two more finish the rest.
    s->PlayOneShot(half);
    EXPECT_EQ(s->PlayingOneShots(), i);
    Frames(1);
  }
  EXPECT_FALSE(s->IsPlaying());  // one-shots are not the source's clip
  EXPECT_EQ(Audio::BusyChannels().size(), 3u);
  Frames(2);  // the first ends at 0.5 s
  EXPECT_EQ(Mixing(), OnDevice(2));
  EXPECT_EQ(s->PlayingOneShots(), 2);
  Frames(2);
  EXPECT_EQ(Mixing(), 0);
  EXPECT_EQ(s->PlayingOneShots(), 0);
  EXPECT_TRUE(Audio::BusyChannels().empty());

  // Beside a playing clip: neither disturbs the other.
  s->clip = half;
  s->loop = true;
  s->volume = 0.5f;
  s->Play();
  Frames(2);
  // A shot's volume is the source's times its own factor: 0.5 * 0.5 gives 0.25. With a factor of 4
  // the product is 2 and is cut to 1, so the clamp applies to the product; clamping the factor
  // first would give 0.5.
  s->PlayOneShot(half, 0.5f);
  s->PlayOneShot(half, 4);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.2, 1e-9);
  std::vector<float> shotVolumes;
  for (auto& c : ChannelsOf(s))
    if (c.oneShot) shotVolumes.push_back(c.volume);
  EXPECT_EQ(shotVolumes, (std::vector<float>{0.25f, 1.0f}));
  s->Stop();  // the clip only
  EXPECT_EQ(s->PlayingOneShots(), 2);
  s->Play();
  s->Pause();
  EXPECT_EQ(s->PlayingOneShots(), 2);
  s->UnPause();
  // No frame has run since the shots began, so these five bring them to their 0.5 s. Stop, Play,
  // Pause and UnPause on the source neither ended nor held them.
  Frames(5);
  EXPECT_EQ(s->PlayingOneShots(), 0);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(ChannelsOf(s).size(), 1u);
}

TEST_P(AudioPlayback, RunningOutOfChannelsNeverCutsALoop) {
  AudioSource* shots = Source(nullptr);
  // Eight more shots than there are channels are asked for, and the number playing stays at the
  // channel count.
  for (int i = 0; i < Audio::kChannels + 8; ++i) shots->PlayOneShot(half);
  EXPECT_EQ(shots->PlayingOneShots(), Audio::kChannels);
  // A clip takes the oldest one-shot's channel.
  AudioSource* music = Source(half, true);
  music->Play();
  EXPECT_EQ(ChannelsOf(music).size(), 1u);
  EXPECT_EQ(Audio::BusyChannels().size(), size_t(Audio::kChannels));

  std::vector<AudioSource*> loops{music};
  // Starts at 1 because music already holds a channel. Each new loop takes one from a shot, until
  // every channel holds a loop.
  for (int i = 1; i < Audio::kChannels; ++i) {
    loops.push_back(Source(half, true));
    loops.back()->Play();
  }
  EXPECT_EQ(shots->PlayingOneShots(), 0);
  // Everything is a loop now: more sounds are kept in time but not heard.
  AudioSource* extra = Source(half, true);
  extra->Play();
  // A shot that finds no channel is dropped, whereas a clip such as extra goes on in time without
  // being heard.
  shots->PlayOneShot(half);
  EXPECT_TRUE(extra->IsPlaying());
  EXPECT_TRUE(ChannelsOf(extra).empty());
  EXPECT_EQ(shots->PlayingOneShots(), 0);
  // 1.2 s is two rounds of 0.5 s and 0.2 s more. The unheard loop must reach that position, and
  // each heard one must still have its channel.
  Frames(12);
  for (AudioSource* s : loops) EXPECT_EQ(ChannelsOf(s).size(), 1u);
  EXPECT_NEAR(extra->Time(), 0.2, 1e-9);
}

TEST_P(AudioPlayback, MissingClipPlaysNothing) {
  AudioSource* s = Source(engine::Resources::Load<AudioClip>("sounds/none"));
  // The capture begins after the failed load, so a message about the missing file is not counted
  // here.
  LogCapture log;
  s->Play();
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->PlayingOneShots(), 0);
  EXPECT_TRUE(Audio::BusyChannels().empty());
  // Leaves room for one line from each of the two calls, as long as neither is a warning or an
  // error.
  EXPECT_LE(log.lines.size(), 2u) << log.All();
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.All();
  Frames(3);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_P(AudioPlayback, ChangingTheClipStopsIt) {
  AudioSource* s = Source(half, true);
  s->Play();
  Frames(2);
  s->clip = WavClip("other", 22050, 1, 16, 22050);
  // clip is a plain field, so nothing runs when it is assigned. The source has to notice the
  // change when asked, before another frame has passed.
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0);
  Frames(1);
  EXPECT_TRUE(ChannelsOf(s).empty());
  s->Play();
  // The new clip lasts 1 s, so 0.9 s is still its first round. Timing by the old clip's 0.5 s
  // would give 0.4.
  Frames(9);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.9, 1e-9);
}

TEST_P(AudioPlayback, SwitchingTheSourceOffStopsItsSound) {
  struct Case {
    const char* name;
    std::function<void(GameObject* parent, AudioSource* s)> off;
    std::function<void(GameObject* parent, AudioSource* s)> on;  // null: it is gone
  } cases[] = {
      {"object deactivated", [](GameObject*, AudioSource* s) { s->GetGameObject()->SetActive(false); },
       [](GameObject*, AudioSource* s) { s->GetGameObject()->SetActive(true); }},
      {"parent deactivated", [](GameObject* p, AudioSource*) { p->SetActive(false); },
       [](GameObject* p, AudioSource*) { p->SetActive(true); }},
      {"component disabled", [](GameObject*, AudioSource* s) { s->SetEnabled(false); },
       [](GameObject*, AudioSource* s) { s->SetEnabled(true); }},
      {"object destroyed", [](GameObject*, AudioSource* s) { engine::Destroy(s->GetGameObject()); }, nullptr},
      {"parent destroyed", [](GameObject* p, AudioSource*) { engine::Destroy(p); }, nullptr},
      {"component destroyed", [](GameObject*, AudioSource* s) { engine::Destroy(s); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = world.CreateObject("parent");
    // References tell whether an object still exists after the frame, which a plain pointer
    // cannot.
    engine::Ref<GameObject> parentRef(parent);
    AudioSource* s = Source(half, true, parent->GetTransform());
    engine::Ref<AudioSource> ref(s);
    s->Play();
    s->PlayOneShot(half);
    Frames(1);
    EXPECT_EQ(Audio::BusyChannels().size(), 2u);
    c.off(parent, s);
    // Destroying takes effect at the end of the frame, so s may still be asked here, and it must
    // already report silence.
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->PlayingOneShots(), 0);
    if (c.on) {
      EXPECT_EQ(Mixing(), 0);  // destruction waits for the end of the frame
    }
    Frames(1);
    EXPECT_EQ(Mixing(), 0);
    EXPECT_TRUE(Audio::BusyChannels().empty());
    if (!c.on) {
      EXPECT_FALSE(ref);
      // The parent outlives the cases that destroy just the child or the component, so it is
      // removed here to leave the world empty for the next case.
      if (parentRef) engine::Destroy(parentRef.Get());
      Frames(1);
      // The source is gone, so the checks on switching it back on must not touch it.
      continue;
    }
    // A Play while the source is off must not be remembered either: after switching on it stays
    // silent until the next Play.
    s->Play();  // refused while off
    s->PlayOneShot(half);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(Audio::BusyChannels().empty());
    c.on(parent, s);
    EXPECT_FALSE(s->IsPlaying());  // back on, but not playing again by itself
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    engine::Destroy(parent);
    Frames(1);
  }
}

TEST_P(AudioPlayback, PlayOnAwakeStartsWheneverEnabled) {
  AudioSource* s = nullptr;
  {
    // Inside the scope a new component does not start yet, which gives the code time to set clip
    // and playOnAwake. Without it the source would awake before its fields are filled.
    engine::BuildScope build;
    s = world.CreateObject("jingle")->AddComponent<AudioSource>();
    s->clip = half;
    s->playOnAwake = true;
    EXPECT_FALSE(s->IsPlaying());  // fields first; it starts when the build ends
  }
  EXPECT_TRUE(s->IsPlaying());
  Frames(5);
  EXPECT_FALSE(s->IsPlaying());
  // The first play ran to its end, so the sound heard after switching the object off and on is a
  // new start from 0.
  s->GetGameObject()->SetActive(false);
  s->GetGameObject()->SetActive(true);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(s->Time(), 0);

  // This source leaves playOnAwake at its default, so having a clip alone must not make it play.
  AudioSource* quiet = world.CreateObject("quiet")->AddComponent<AudioSource>();
  quiet->clip = half;
  Frames(1);
  EXPECT_FALSE(quiet->IsPlaying());
}

// ---- the output pauses for quiet and wakes for the next sound ---------------------------

// The mixer's device, as SDL reports it (the fixture opens one at most).
SDL_AudioStatus DeviceStatus() {
  for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
    if (SDL_AudioStatus st = SDL_GetAudioDeviceStatus(id); st != SDL_AUDIO_STOPPED) return st;
  return SDL_AUDIO_STOPPED;
}

// Whatever kept the speakers quiet (nothing at all, a paused loop, a muted or zero-volume one),
// the first sound after the spell reaches the mixer and the device at once, not a frame later.
TEST_P(AudioPlayback, QuietSpellPausesTheOutputAndTheNextSoundIsHeard) {
  if (!GetParam()) GTEST_SKIP() << "silent: no output to pause";
  auto spell = [this](double seconds) {
    for (int i = 0; i < int(std::lround(seconds / 0.1)); ++i) {
      world.Step(0.1);
      Audio::Update();
    }
  };
  struct Case {
    const char* name;
    std::function<AudioSource*()> quiet;      // how the quiet spell is made
    std::function<void(AudioSource*)> sound;  // what breaks it
  } cases[] = {
      {"nothing plays, then a one-shot", [this] { return Source(nullptr); },
       [this](AudioSource* s) { s->PlayOneShot(half); }},
      {"a paused loop, then it goes on",
       [this] {
         AudioSource* s = Source(half, true);
         s->Play();
         s->Pause();
         return s;
       },
       [](AudioSource* s) { s->UnPause(); }},
      {"a loop at volume 0, then turned up",
       [this] {
         AudioSource* s = Source(half, true);
         s->SetVolume(0);
         s->Play();
         return s;
       },
       [](AudioSource* s) { s->SetVolume(1); }},
      {"a muted loop, then unmuted (seen by the next frame)",
       [this] {
         AudioSource* s = Source(half, true);
         s->mute = true;
         s->Play();
         return s;
       },
       [this](AudioSource* s) {
         s->mute = false;
         world.Step(0.1);
       }},
      {"master volume 0, then up",
       [this] {
         Audio::SetMasterVolume(0);
         AudioSource* s = Source(half, true);
         s->Play();
         return s;
       },
       [](AudioSource*) { Audio::SetMasterVolume(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Audio::HoldDeviceClock(false);
    // The spell starts when a half-second sound ends.
    Source(nullptr)->PlayOneShot(half);
    AudioSource* s = c.quiet();
    spell(Audio::kQuietSeconds);
    EXPECT_FALSE(Audio::OutputPaused()) << "paused before the quiet spell was long enough";
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PLAYING);
    spell(1);
    EXPECT_TRUE(Audio::OutputPaused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);
    Audio::HoldDeviceClock(true);
    Audio::HoldDeviceClock(false);  // letting go of a hold keeps the quiet pause
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);

    c.sound(s);
    EXPECT_FALSE(Audio::OutputPaused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PLAYING);
    ASSERT_FALSE(ChannelsOf(s).empty());
    // The device mixes the sound in real time: wait for the mixer to hand the channel on.
    static std::atomic<int> mixed;
    mixed = 0;
    const int ch = ChannelsOf(s).back().channel;
    Mix_RegisterEffect(
        ch, [](int, void*, int len, void*) { mixed += len; }, nullptr, nullptr);
    for (int waited = 0; mixed == 0 && waited < 3000; waited += 10) SDL_Delay(10);
    EXPECT_GT(mixed.load(), 0) << "nothing of the sound reached the device";
    Mix_UnregisterAllEffects(ch);
    spell(0.5);
    EXPECT_FALSE(Audio::OutputPaused()) << "a sound that plays on keeps the output going";
    Audio::SetMasterVolume(1);
    engine::Destroy(s->GetGameObject());
  }
}

}  // namespace
