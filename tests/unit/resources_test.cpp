/*
 * Checks how JSON text becomes records, how image bytes become RGBA pictures, and how a resource
 * path becomes a cached object. The JSON tests use two small records with distinctive defaults,
 * while the picture and resource tests write real files into a temporary folder and load them
 * back. Results are judged by field values, single pixels, pointer identity (the same pointer
 * means the cache answered) and captured log lines. The assets folder, the resource cache and the
 * log hook are process-wide, so the fixture resets the first two around its tests, and log
 * captures must not overlap.
 */
#include "engine/core/Resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/render/Renderer.h"

namespace jsontest {
struct Inner {
  std::string name = "inner";
  int level = 1;
  bool operator==(const Inner&) const = default;
};
WIMBLY_JSON_RECORD(Inner, name, level)

struct Record {
  // Covers an integer, a float, a string, a list and a nested record. The defaults are non-zero,
  // so a field set to its default can be told from one merely zeroed. The floats used in the
  // tests, such as 0.25 and 1.5, are exact in binary, which lets the defaulted == compare them.
  int count = 3;
  float scale = 1.5f;
  std::string title = "untitled";
  std::vector<std::string> tags = {"default"};
  Inner inner;
  bool operator==(const Record&) const = default;
};
WIMBLY_JSON_RECORD(Record, count, scale, title, tags, inner)
}  // namespace jsontest

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::LogLevel;
using engine::Picture;
using engine::Resources;

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer that it can turn into
    // the unique folder name; a const string or a literal would not do.
    std::string templ = (fs::temp_directory_path() / "wimbly-resources-XXXXXX").string();
    path = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    // The error_code overload keeps a failed clean-up from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Collects what is logged while it lives. The hook holds this object's address, so the object must
// not move, and the destructor sets the hook to null rather than to an earlier one, so a capture
// nested in another would silence the outer one.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  LogCapture() {
    // Debug lines such as "Resource not found" are part of what the tests expect, so the threshold
    // has to let them through.
    engine::Log::SetMinimumLevel(LogLevel::Debug);
    engine::Log::SetHook([this](LogLevel level, std::string_view m) { lines.emplace_back(level, m); });
  }
  ~LogCapture() { engine::Log::SetHook(nullptr); }
  // The only line logged, at that level and saying that.
  ::testing::AssertionResult OnlyLine(LogLevel level, const std::string& text) const {
    // The text may be any part of the message, but a second line of whatever level fails the
    // check; this is how the tests prove that a problem is reported once and not by several
    // layers.
    if (lines.size() == 1 && lines[0].first == level && lines[0].second.find(text) != std::string::npos)
      return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "wanted one line with '" << text << "', got:";
    for (auto& l : lines) failure << "\n  [" << int(l.first) << "] " << l.second;
    return failure;
  }
};

// The stream is a temporary, so it is flushed and closed before the function returns and a loader
// called next sees the whole file. An existing file is truncated, which the repaired-file test
// relies on.
void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
// A file that cannot be opened yields an empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The rectangle covers the whole 10 x 20 view box, so at a size of the same proportions a pixel
// from the middle shows the pure fill colour.
std::string Svg(const char* fill) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20">)") +
         R"(<rect x="0" y="0" width="10" height="20" fill=")" + fill + R"("/></svg>)";
}

// The ASSERT macros return from this helper only; the calling test carries on after a failure
// here, with the failure recorded.
void WritePng(const fs::path& p, int w, int h, Color c) {
  fs::create_directories(p.parent_path());
  auto picture = Picture::Create(w, h, c);
  ASSERT_TRUE(picture);
  ASSERT_EQ(IMG_SavePNG(picture->Surface(), p.c_str()), 0) << IMG_GetError();
}

std::vector<uint8_t> PixelAt(const Picture& p, int x, int y) {
  // Rows are Pitch() bytes apart, which may exceed width * 4 because of padding. Pixel (5, 4)
  // starts at 4 * pitch + 20. Nothing checks the range, so x and y must lie inside the picture.
  const uint8_t* px = p.Pixels() + y * p.Pitch() + x * 4;
  return {px[0], px[1], px[2], px[3]};
}

// --- JSON records -------------------------------------------------------------------------

TEST(JsonRecord, ReadsEveryFieldKind) {
  jsontest::Record r;
  // The "unknown" key has no matching field and must be skipped without failing the record.
  ASSERT_TRUE(engine::FromJson(R"({"count": 7, "scale": 0.25, "title": "Sun", "tags": ["a", "b"],
                                   "inner": {"name": "moon", "level": 4}, "unknown": true})",
                               r, "test record"));
  EXPECT_EQ(r, (jsontest::Record{7, 0.25f, "Sun", {"a", "b"}, {"moon", 4}}));
}

TEST(JsonRecord, MissingFieldsKeepDefaults) {
  struct Case {
    const char* text;
    jsontest::Record expected;
  } cases[] = {
      {"{}", {}},
      {R"({"count": 9})", {9, 1.5f, "untitled", {"default"}, {}}},
      {R"({"inner": {"level": 5}})", {3, 1.5f, "untitled", {"default"}, {"inner", 5}}},
      {R"({"tags": [], "scale": 2})", {3, 2.0f, "untitled", {}, {}}},
      {"// a comment\n{\"title\": \"x\" /* here too */}", {3, 1.5f, "x", {"default"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every field starts with a value that is neither a default nor in the texts. After {"count":
    // 9} the scale must therefore be 1.5, not 100: a successful read replaces the whole record,
    // and absent fields take their declared defaults.
    jsontest::Record r{100, 100, "old", {"old"}, {"old", 100}};
    EXPECT_TRUE(engine::FromJson(c.text, r, "test record"));
    EXPECT_EQ(r, c.expected);
  }
}

// The first texts are well-formed JSON of the wrong shape, the later ones do not parse at all.
// Both must leave the target exactly as it was, not even reset to defaults, and log one error
// carrying the label given by the caller.
TEST(JsonRecord, WrongTypesAndBrokenTextLeaveTargetAndLogOnce) {
  const char* cases[] = {
      R"({"count": "five"})",
      R"({"tags": "a"})",
      R"({"tags": [1, 2]})",
      R"({"inner": 3})",
      R"({"inner": {"name": 4}})",
      R"({"title": null})",
      "[1, 2]",
      "17",
      "",
      "{",
      R"({"count": })",
      "nul",
      R"({"a": 1} trailing)",
      "{'single': 1}",
  };
  const jsontest::Record before{100, 100, "old", {"old"}, {"old", 100}};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    jsontest::Record r = before;
    LogCapture log;
    EXPECT_FALSE(engine::FromJson(text, r, "pictures/cat.json"));
    EXPECT_EQ(r, before);
    EXPECT_TRUE(log.OnlyLine(LogLevel::Error, "pictures/cat.json"));
  }
}

TEST(JsonRecord, ParseJsonAndFromJsonValue) {
  LogCapture log;
  auto doc = engine::ParseJson(R"({"records": [{"count": 1}, {"count": "x"}]})", "list");
  ASSERT_TRUE(doc);
  jsontest::Record r;
  EXPECT_TRUE(engine::FromJsonValue((*doc)["records"][0], r, "first"));
  EXPECT_EQ(r.count, 1);
  EXPECT_TRUE(log.lines.empty());
  // The wrong type in the second element must not disturb what the first one left in r, so count
  // is still 1.
  EXPECT_FALSE(engine::FromJsonValue((*doc)["records"][1], r, "second"));
  EXPECT_EQ(r.count, 1);
  EXPECT_TRUE(log.OnlyLine(LogLevel::Error, "second"));
  // OnlyLine accepts a single line, so the error already checked has to go before the next one is
  // provoked.
  log.lines.clear();
  EXPECT_FALSE(engine::ParseJson("{]", "broken list"));
  EXPECT_TRUE(log.OnlyLine(LogLevel::Error, "broken list"));
}

// --- Pictures -------------------------------------------------------------------------------

TEST(Picture, CreateFillsRgbaInMemoryOrder) {
  auto p = Picture::Create(3, 2, Color::FromBytes(10, 20, 30, 40));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Width(), 3);
  EXPECT_EQ(p->Height(), 2);
  // RGBA32 is SDL's name for the byte order R, G, B, A in memory on either endianness, which is
  // what lets PixelAt read the channels as px[0] to px[3].
  EXPECT_EQ(p->Surface()->format->format, SDL_PIXELFORMAT_RGBA32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*p, x, y), (std::vector<uint8_t>{10, 20, 30, 40}));
  EXPECT_FALSE(Picture::Create(0, 5, Color::White()));
  EXPECT_FALSE(Picture::Create(5, -1, Color::White()));
}

TEST(Picture, MoveHandsOverTheSurface) {
  auto p = Picture::Create(4, 4, Color::Black());
  SDL_Surface* surface = p->Surface();
  Picture moved(std::move(*p));
  EXPECT_EQ(moved.Surface(), surface);
  // Reading the moved-from picture is deliberate: it must be empty, with a null surface and width
  // 0, so that two pictures never own one surface.
  EXPECT_EQ(p->Surface(), nullptr);
  EXPECT_EQ(p->Width(), 0);
  auto other = Picture::Create(1, 1, Color::White());
  *other = std::move(moved);
  EXPECT_EQ(other->Surface(), surface);
  EXPECT_EQ(other->Width(), 4);
}

TEST(Picture, DecodesPngAndJpegFromMemory) {
  TempDir tmp;
  auto source = Picture::Create(6, 5, Color::FromBytes(200, 40, 10, 128));
  ASSERT_EQ(IMG_SavePNG(source->Surface(), (tmp.path / "a.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(source->Surface(), (tmp.path / "a.jpg").c_str(), 95), 0);

  std::string png = ReadAll(tmp.path / "a.png");
  auto p = Picture::Decode(png.data(), png.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Surface()->format->format, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(PixelAt(*p, 5, 4), (std::vector<uint8_t>{200, 40, 10, 128}));

  std::string jpg = ReadAll(tmp.path / "a.jpg");
  auto j = Picture::Decode(jpg.data(), jpg.size());
  ASSERT_TRUE(j);
  EXPECT_EQ(j->Width(), 6);
  EXPECT_EQ(j->Surface()->format->format, SDL_PIXELFORMAT_RGBA32);
  std::vector<uint8_t> px = PixelAt(*j, 2, 2);
  // JPEG is lossy even at quality 95, so red may fall anywhere from 188 to 212; the PNG above has
  // to match exactly.
  EXPECT_NEAR(px[0], 200, 12);
  EXPECT_NEAR(px[1], 40, 12);
  EXPECT_EQ(px[3], 255);  // JPEG has no alpha

  // The PNG signature is right but no chunk follows, so recognising the format from its first
  // bytes is not enough to succeed.
  std::string junk = "\x89PNG\r\n\x1a\n but then nothing";
  EXPECT_FALSE(Picture::Decode(junk.data(), junk.size()));
  EXPECT_FALSE(Picture::Decode(png.data(), 0));
  EXPECT_FALSE(Picture::Decode(nullptr, 10));
  EXPECT_FALSE(Picture::Decode(png.data(), png.size() / 3));  // truncated
}

TEST(Picture, SvgAtNaturalAndRequestedSize) {
  TempDir tmp;
  WriteAll(tmp.path / "s.svg", Svg("#ff0000"));
  auto natural = Picture::LoadFile((tmp.path / "s.svg").string());
  ASSERT_TRUE(natural);
  EXPECT_EQ(natural->Width(), 10);
  EXPECT_EQ(natural->Height(), 20);
  // 40 x 80 is four times the natural 10 x 20, so the proportions hold and (20, 40) is the centre.
  auto sized = Picture::LoadFile((tmp.path / "s.svg").string(), 40, 80);
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->Width(), 40);
  EXPECT_EQ(sized->Height(), 80);
  EXPECT_EQ(sized->Surface()->format->format, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(PixelAt(*sized, 20, 40), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_FALSE(Picture::LoadFile((tmp.path / "none.svg").string(), 4, 4));
  EXPECT_FALSE(Picture::LoadFile((tmp.path / "none.png").string()));
}

// --- Resources ------------------------------------------------------------------------------

struct Note {
  std::string text;
};

// Points the process-wide assets folder at a temporary one and starts with an empty cache, so no
// entry from an earlier test can answer a load. TearDown clears again before the folder is deleted
// with the fixture's members.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::SetAssetsDir(assets.string());
    Resources::Clear();
    noteLoads = 0;
    // The file's content selects the outcome: "bad" gives null, "throw" raises, anything else
    // becomes a note. The counter rises before the file is read, so failed attempts count too.
    // "txt" lacks its dot on purpose.
    Resources::RegisterLoader<Note>({".note", "txt"}, [](const std::string& file) -> std::shared_ptr<Note> {
      ++noteLoads;
      auto text = engine::Platform::ReadFile(file);
      if (!text || *text == "bad") return nullptr;
      if (*text == "throw") throw std::runtime_error("loader gave up");
      return std::make_shared<Note>(Note{*text});
    });
  }
  void TearDown() override {
    Resources::Clear();
    engine::Platform::SetAssetsDir("");
  }
  TempDir tmp;
  // Initialised from tmp, so it must be declared after it. Being a subfolder, it leaves room in
  // tmp for files that lie outside the assets.
  fs::path assets = tmp.path / "assets";
  // Static so that the loader needs no capture; a lambda holding the fixture's address could be
  // left dangling once the test object is destroyed.
  static inline int noteLoads = 0;
};

TEST_F(ResourcesTest, TextTriesJsonThenTxtThenBarePath) {
  // Each folder drops the candidate that won in the one before, so "all" must give the .json,
  // "two" the .txt and "one" the bare file.
  WriteAll(assets / "all/x.json", "json");
  WriteAll(assets / "all/x.txt", "txt");
  WriteAll(assets / "all/x", "bare");
  WriteAll(assets / "two/x.txt", "txt");
  WriteAll(assets / "two/x", "bare");
  WriteAll(assets / "one/x", "bare");
  WriteAll(assets / "other/x.png", "not text");
  EXPECT_EQ(Resources::LoadText("all/x"), "json");
  EXPECT_EQ(Resources::LoadText("two/x"), "txt");
  EXPECT_EQ(Resources::LoadText("one/x"), "bare");
  EXPECT_EQ(Resources::LoadText("one/x.json"), std::nullopt);
  // Started only now, because the failed "one/x.json" lookup above would otherwise add to the
  // lines.
  LogCapture log;
  EXPECT_EQ(Resources::LoadText("other/x"), std::nullopt);
  EXPECT_TRUE(log.OnlyLine(LogLevel::Debug, "Resource not found: other/x"));
  fs::create_directories(assets / "folder");
  EXPECT_EQ(Resources::LoadText("folder"), std::nullopt);  // a folder is not a file
}

TEST_F(ResourcesTest, PicturesByExtensionOrderAndCachedByIdentity) {
  WritePng(assets / "pics/dot.png", 3, 2, Color::FromBytes(1, 2, 3, 255));
  WritePng(assets / "pics/both.png", 7, 7, Color::White());
  // If .jpg were tried before .png this load would fail, so a width of 7 proves the order.
  WriteAll(assets / "pics/both.jpg", "a jpeg that would fail to decode");
  auto dot = Resources::LoadPicture("pics/dot");
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->Width(), 3);
  EXPECT_EQ(PixelAt(*dot, 0, 0), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(Resources::LoadPicture("pics/dot"), dot);
  EXPECT_EQ(Resources::LoadPicture("pics/dot", 50, 50), dot);  // a raster ignores the size
  EXPECT_EQ(Resources::Load<Picture>("pics/dot"), dot);
  auto both = Resources::LoadPicture("pics/both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Width(), 7);
  Resources::Clear();
  auto again = Resources::LoadPicture("pics/dot");
  ASSERT_TRUE(again);
  // dot still keeps the old picture alive, so its address cannot be reused and a different pointer
  // really means a fresh load.
  EXPECT_NE(again, dot);
}

TEST_F(ResourcesTest, SvgIsCachedPerSize) {
  WriteAll(assets / "pics/star.svg", Svg("#00ff00"));
  // Three loads of one file must give three entries, keyed by the requested size, with no size
  // meaning the natural 10 x 20. Repeating a request has to return the same pointer as before.
  auto small = Resources::LoadPicture("pics/star", 32, 64);
  auto large = Resources::LoadPicture("pics/star", 64, 128);
  auto natural = Resources::LoadPicture("pics/star");
  ASSERT_TRUE(small && large && natural);
  EXPECT_EQ(small->Width(), 32);
  EXPECT_EQ(small->Height(), 64);
  EXPECT_EQ(large->Width(), 64);
  EXPECT_EQ(natural->Width(), 10);
  EXPECT_EQ(natural->Height(), 20);
  EXPECT_EQ(PixelAt(*large, 32, 64), (std::vector<uint8_t>{0, 255, 0, 255}));
  EXPECT_EQ(Resources::LoadPicture("pics/star", 32, 64), small);
  EXPECT_EQ(Resources::LoadPicture("pics/star"), natural);
  EXPECT_NE(small, large);
  EXPECT_NE(small, natural);
}

TEST_F(ResourcesTest, UnloadUnusedDropsOnlyWhatNobodyHolds) {
  WritePng(assets / "held.png", 2, 2, Color::White());
  WritePng(assets / "dropped.png", 2, 2, Color::White());
  WriteAll(assets / "sized.svg", Svg("#0000ff"));
  WriteAll(assets / "n/dropped.note", "note");
  auto held = Resources::LoadPicture("held");
  // The returned shared_ptr dies at the end of the statement, leaving the cache as sole owner; the
  // weak_ptr watches without keeping the picture alive.
  std::weak_ptr<Picture> dropped = Resources::LoadPicture("dropped");
  std::weak_ptr<Picture> sized = Resources::LoadPicture("sized", 8, 16);
  std::weak_ptr<Note> note = Resources::Load<Note>("n/dropped");
  auto kept = std::make_shared<Note>(Note{"registered"});
  std::weak_ptr<Note> keptWeak = kept;
  // Moving hands over the only strong reference. The entry must still survive UnloadUnused: no
  // file stands behind "virtual/kept", so it could not be loaded again.
  Resources::Register("virtual/kept", std::move(kept));
  ASSERT_FALSE(dropped.expired());
  ASSERT_FALSE(note.expired());

  Resources::UnloadUnused();
  EXPECT_TRUE(dropped.expired());
  EXPECT_TRUE(sized.expired());
  EXPECT_TRUE(note.expired());
  EXPECT_FALSE(keptWeak.expired());
  EXPECT_EQ(Resources::LoadPicture("held"), held);
  EXPECT_EQ(Resources::Load<Note>("virtual/kept"), keptWeak.lock());
  EXPECT_EQ(held.use_count(), 2);  // ours and the cache's

  Resources::Clear();
  EXPECT_TRUE(keptWeak.expired());
  EXPECT_EQ(Resources::Load<Note>("virtual/kept"), nullptr);
}

TEST_F(ResourcesTest, MissingAndUndecodableAreLoggedAndNotCached) {
  WriteAll(assets / "pics/bad.png", "not a png at all");
  WriteAll(assets / "pics/bad.svg", "<svg broken");
  WriteAll(assets / "n/bad.note", "bad");
  WriteAll(assets / "n/throws.note", "throw");
  {
    LogCapture log;
    EXPECT_EQ(Resources::LoadPicture("pics/none"), nullptr);
    EXPECT_TRUE(log.OnlyLine(LogLevel::Debug, "Resource not found: pics/none"));
  }
  {
    LogCapture log;
    // bad.svg exists as well, yet the one warning names bad.png: the first file found decides, and
    // its failure does not send the search on to the next extension.
    EXPECT_EQ(Resources::LoadPicture("pics/bad"), nullptr);
    EXPECT_TRUE(
        log.OnlyLine(LogLevel::Warning, "Picture " + (assets / "pics/bad.png").string() + " could not be loaded: "));
  }
  {
    LogCapture log;
    EXPECT_EQ(Resources::Load<Note>("n/none"), nullptr);
    EXPECT_TRUE(log.OnlyLine(LogLevel::Debug, "Resource not found: n/none"));
  }
  {
    LogCapture log;
    EXPECT_EQ(Resources::Load<Note>("n/bad"), nullptr);
    EXPECT_TRUE(log.OnlyLine(LogLevel::Debug, "Resource could not be decoded: n/bad"));
  }
  {
    LogCapture log;
    // The loader's exception must not escape Load; it ends as null like any other failure. Only
    // the last line is checked, so a line about the exception may come before it.
    EXPECT_EQ(Resources::Load<Note>("n/throws"), nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().second.find("Resource could not be decoded: n/throws"), std::string::npos);
  }
  // Repaired files load: the failures were not remembered.
  WritePng(assets / "pics/bad.png", 2, 2, Color::White());
  WriteAll(assets / "n/bad.note", "good now");
  EXPECT_NE(Resources::LoadPicture("pics/bad"), nullptr);
  auto note = Resources::Load<Note>("n/bad");
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text, "good now");
}

// A picture that is there but cannot be shown is one warning naming its file and why, and
// the sprite loader then says nothing of a missing picture; a missing one is still reported.
TEST_F(ResourcesTest, ADamagedPictureIsLoggedWithItsFileAndWhy) {
  WritePng(tmp.path / "whole.png", 40, 30, Color::FromBytes(10, 200, 30, 255));
  const std::string whole = ReadAll(tmp.path / "whole.png");
  std::string huge = whole;  // the same file claiming 20000 x 20000 pixels in its header
  // In a PNG the width sits at byte 16 and the height at byte 20, four bytes each, high byte
  // first. 0x4e20 is 78 * 256 + 32 = 20000. The header's checksum is not recomputed.
  for (int at : {16, 20}) huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = char(0x4e), huge[at + 3] = char(0x20);
  std::string scrambled = whole;  // whole chunks, but the pixel data is noise
  // The offset skips the four letters of the chunk name and the two-byte zlib header, so twelve
  // bytes of the compressed stream change while the file keeps its length and chunk layout.
  for (size_t at = whole.find("IDAT") + 6, i = 0; i < 12; ++i) scrambled[at + i] = char(0x5a ^ i);
  struct Case {
    const char* file;
    std::string bytes;
    int size;  // asked for (SVG)
    // Matched as part of the message, so "the decoder failed: " can stop where the decoder's own
    // wording begins.
    const char* why;
  } cases[] = {
      {"garbage.png", "not a png at all", 0, "its header is not that of a PNG, JPEG or SVG picture"},
      {"cut.png", whole.substr(0, whole.size() / 2), 0,
       "its header is not that of a PNG, JPEG or SVG picture, or is cut short"},
      {"scrambled.png", scrambled, 0, "the decoder failed: "},
      {"empty.png", "", 0, "the file is empty"},
      {"huge.png", huge, 0, "it declares 20000 x 20000 pixels"},
      {"broken.svg", "<svg broken", 0, "its header is not that of a PNG, JPEG or SVG picture"},
      {"broken-sized.svg", "<svg broken", 64, "its header is not that of a PNG, JPEG or SVG picture"},
  };
  engine::Renderer renderer{{.headless = true, .width = 64, .height = 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteAll(assets / "pics" / c.file, c.bytes);
    // The extension is dropped because lookups add it: "cut.png" is asked for as "pics/cut".
    const std::string path = "pics/" + fs::path(c.file).stem().string();
    const std::string line = "Picture " + (assets / "pics" / c.file).string() + " could not be loaded: " + c.why;
    {
      LogCapture log;
      EXPECT_EQ(Resources::ReadPicture(path, c.size, c.size), nullptr);
      EXPECT_TRUE(log.OnlyLine(LogLevel::Warning, line));
    }
    LogCapture log;
    // The same file is tried again through the renderer and must warn again, once, with the same
    // text: the first failure was not cached, and no second "Missing picture" line may follow.
    EXPECT_EQ(renderer.LoadSprite(path, c.size, c.size), nullptr);
    EXPECT_TRUE(log.OnlyLine(LogLevel::Warning, line));
  }
  LogCapture log;
  EXPECT_EQ(renderer.LoadSprite("pics/none"), nullptr);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), std::make_pair(LogLevel::Warning, std::string("Missing picture pics/none")));
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
  // These files really exist, one for each kind loaded below, so a null answer for "../secret"
  // comes from the refusal and not from a file that is absent.
  WriteAll(tmp.path / "secret.txt", "outside");
  WriteAll(tmp.path / "secret.note", "outside");
  WritePng(tmp.path / "secret.png", 1, 1, Color::White());
  WriteAll(assets / "a/b.txt", "inside");
  const char* refused[] = {"../secret", "a/../../secret", "..", "a/..", "/etc/passwd", "a\\b", "..\\secret", ""};
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Resources::IsSafePath(path));
    {
      LogCapture log;
      EXPECT_EQ(Resources::LoadText(path), std::nullopt);
      EXPECT_TRUE(log.OnlyLine(LogLevel::Warning, "Refused resource path"));
    }
    {
      LogCapture log;
      EXPECT_EQ(Resources::LoadPicture(path, 4, 4), nullptr);
      EXPECT_EQ(Resources::Load<Note>(path), nullptr);
      EXPECT_EQ(Resources::FindFile(path, {".txt"}), "");
      Resources::Register(path, std::make_shared<Note>());
      // Four calls, one warning each: LoadPicture, Load, FindFile and Register all refuse the path
      // themselves.
      EXPECT_EQ(log.lines.size(), 4u);
    }
  }
  EXPECT_EQ(noteLoads, 0);
  // The length is given because a plain literal would end at the NUL and test just "a".
  EXPECT_FALSE(Resources::IsSafePath(std::string("a\0b", 3)));
  // Only a whole component of two dots counts as going up; dots within a name, as in "..a", and a
  // single-dot component are accepted.
  for (const char* fine : {"a/b", "a/..b", "..a/b", "a/./b", "a..b", "deep/er/still"}) {
    EXPECT_TRUE(Resources::IsSafePath(fine)) << fine;
  }
  EXPECT_EQ(Resources::LoadText("a/./b"), "inside");
}

TEST_F(ResourcesTest, CustomKindLoadsOnceAndKeepsKindsApart) {
  WriteAll(assets / "n/hello.note", "hello");
  WriteAll(assets / "n/plain.txt", "plain text note");  // extension given without a dot
  auto hello = Resources::Load<Note>("n/hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->text, "hello");
  EXPECT_EQ(Resources::Load<Note>("n/hello"), hello);
  EXPECT_EQ(noteLoads, 1);
  auto plain = Resources::Load<Note>("n/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->text, "plain text note");
  // FindFile tries the extensions in the order given: there is no hello.txt, so it goes on to
  // hello.note and returns the full path.
  EXPECT_EQ(Resources::FindFile("n/hello", {".txt", ".note"}), (assets / "n/hello.note").string());
  EXPECT_EQ(Resources::FindFile("n/hello", {".txt"}), "");

  // One path, two kinds: separate entries.
  auto picture = Picture::Create(1, 1, Color::White());
  Resources::Register("shared/name", picture);
  Resources::Register("shared/name", std::make_shared<Note>(Note{"a note"}));
  EXPECT_EQ(Resources::Load<Picture>("shared/name"), picture);
  EXPECT_EQ(Resources::Load<Note>("shared/name")->text, "a note");
  // A registered value shadows a file of the same name, and null removes it again.
  auto replacement = std::make_shared<Note>(Note{"registered"});
  Resources::Register("n/hello", replacement);
  EXPECT_EQ(Resources::Load<Note>("n/hello"), replacement);
  // The type has to be spelled out, since it cannot be deduced from nullptr, and it decides which
  // kind's entry under this path is removed.
  Resources::Register<Note>("n/hello", nullptr);
  EXPECT_EQ(Resources::Load<Note>("n/hello")->text, "hello");

  struct Unknown {};
  LogCapture log;
  // The file exists, but no loader is registered for this type, so there are no extensions to try
  // and the result is reported as not found.
  EXPECT_EQ(Resources::Load<Unknown>("n/hello"), nullptr);
  EXPECT_TRUE(log.OnlyLine(LogLevel::Debug, "Resource not found: n/hello"));
}

}  // namespace
