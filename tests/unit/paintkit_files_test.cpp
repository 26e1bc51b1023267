// A page's files: ids that stay inside their folders, JPEG saves of the drawing and the
// thumbnail, refusing damaged files, the background saver, and crash safety.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/base/Files.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "paintkit/JpegFile.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PageFiles.h"
#include "paintkit/PaintCanvas.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/PreviewIcon.h"
#include "paintkit/SaveQueue.h"
#include "paintkit/ThumbnailFile.h"
#include "support/FullDisk.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace paintkit;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) { return engine::Platform::ReadFile(path).value_or(""); }

std::string EncodeFlat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  std::string out;
  EXPECT_TRUE(JpegFile::Encode(px.data(), w, h, w * 4, 100, out));
  return out;
}

// A real JPEG whose header claims another size (what a picture bomb looks like).
std::string WithClaimedSize(std::string jpeg, int w, int h) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xFF && (uint8_t(jpeg[i + 1]) == 0xC0 || uint8_t(jpeg[i + 1]) == 0xC2)) {
      jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h & 255);
      jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w & 255);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

int Near(const engine::Picture& p, int x, int y, int r, int g, int b) {
  const uint8_t* px = p.Pixels() + size_t(y) * p.Pitch() + size_t(x) * 4;
  return std::max({std::abs(px[0] - r), std::abs(px[1] - g), std::abs(px[2] - b)});
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PaintkitFiles : public ::testing::Test {
 protected:
  PaintkitFiles() {
    engine::Platform::SetDataDir(dir.Path());
    PreviewIcon::SetSize(763, 650);
  }
  ~PaintkitFiles() override {
    SaveQueue::Close();  // no page kept from this test tries again in another's folder
    engine::Platform::SetDataDir("");
  }
  // A canvas painted in one flat color.
  static CanvasSnapshot Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    PaintCanvas c(w, h);
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    c.LoadPaint(px.data(), w * 4);
    return c.Snapshot();
  }
  testsupport::TempDir dir;
  PageConfiguration page{"cat"};
};

}  // namespace

// ---- ids and paths --------------------------------------------------------------------

TEST(PaintkitPageIds, UnsafeIdsNeverLeaveTheirFolders) {
  testsupport::TempDir dir;
  engine::Platform::SetDataDir(dir.Path());
  struct Case {
    const char* id;
    bool safe;
  };
  for (Case c : {Case{"cat", true},
                 {"Page_12-b", true},
                 {"../../etc/passwd", false},
                 {"a/b", false},
                 {"..", false},
                 {".", false},
                 {"", false},
                 {"x.jpg", false},
                 {"a\\b", false},
                 {"\xc3\xbc"
                  "ber",
                  false},
                 {"line\nbreak", false},
                 {"/abs", false}}) {
    testsupport::LogWatch log;
    PageConfiguration page(c.id);
    EXPECT_EQ(log.lines.size(), c.safe ? 0u : 1u) << c.id;
    for (const std::string& path : {page.SavePath(), page.IconSavePath()}) {
      fs::path p(path);
      EXPECT_EQ(p.parent_path().parent_path().string(), dir.Path()) << c.id;
      EXPECT_TRUE(p.parent_path().filename() == "Saves" || p.parent_path().filename() == "icons");
      std::string stem = p.stem().string();
      EXPECT_FALSE(stem.empty());
      EXPECT_EQ(p.extension(), ".jpg");
      for (char ch : stem) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') << c.id;
    }
  }
  EXPECT_EQ(PageConfiguration(std::string(500, 'a')).Id().size(), PageConfiguration::kMaxIdLength);
  engine::Platform::SetDataDir("");
}

TEST(PaintkitPageIds, SelectedPageSlot) {
  auto page = std::make_shared<PageConfiguration>("dog", "DogPage", "pages/dog");
  PageConfiguration::SetSelected(page);
  EXPECT_EQ(PageConfiguration::Selected(), page);
  EXPECT_TRUE(PageConfiguration::Selected()->IsColoringPage());
  PageConfiguration::SetSelected(nullptr);
  EXPECT_EQ(PageConfiguration::Selected(), nullptr);
  EXPECT_FALSE(PageConfiguration("blank").IsColoringPage());
}

// ---- saving ---------------------------------------------------------------------------

TEST_F(PaintkitFiles, SaveWritesTheDrawingAtCanvasSizeAndAThumbnailFittedOnWhite) {
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(2048, 1536, 230, 20, 40))));
  auto drawing = JpegFile::Load(page.SavePath(), 0, 0);
  auto thumb = JpegFile::Load(page.IconSavePath(), 0, 0);
  ASSERT_TRUE(drawing && thumb);
  EXPECT_EQ(drawing->Width(), 2048);
  EXPECT_EQ(drawing->Height(), 1536);
  EXPECT_EQ(thumb->Width(), 763);
  EXPECT_EQ(thumb->Height(), 650);
  EXPECT_LE(Near(*drawing, 1000, 700, 230, 20, 40), 3);
  // 4:3 fitted into 763 x 650 is 763 x 572: white bands above and below.
  EXPECT_LE(Near(*thumb, 380, 325, 230, 20, 40), 3);
  EXPECT_LE(Near(*thumb, 380, 10, 255, 255, 255), 3);
  EXPECT_LE(Near(*thumb, 380, 640, 255, 255, 255), 3);
  EXPECT_EQ(FilesIn(dir / "Saves"), std::vector<std::string>{"cat.jpg"});  // no temporaries left
}

TEST_F(PaintkitFiles, ThumbnailFollowsThePreviewIconSize) {
  PreviewIcon::SetSize(200, 100);
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(300, 300, 0, 0, 255))));
  auto header = JpegFile::ReadHeader(ReadAll(page.IconSavePath()).data(), ReadAll(page.IconSavePath()).size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 200);
  EXPECT_EQ(header->height, 100);
  testsupport::LogWatch log;
  PreviewIcon::SetSize(0, 100);  // refused, the size stays
  EXPECT_EQ(PreviewIcon::Width(), 200);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(PaintkitFiles, AThumbnailMadeStripByStripEqualsOneFromTheWholeComposite) {
  // Shrunk (box rows shared by two output rows), grown (bilinear rows asked for again) and
  // sizes off the tile grid, with a see-through outline over noisy paint.
  struct Case {
    int w, h, tw, th;
  };
  for (Case c : {Case{1352, 1152, 763, 650}, {130, 70, 763, 650}, {700, 1300, 200, 100}, {64, 64, 64, 64}}) {
    PaintCanvas canvas(c.w, c.h);
    std::vector<uint8_t> px(size_t(c.w) * c.h * 4);
    std::mt19937 noise(c.w * 31 + c.h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = i % 4 == 3 ? 255 : uint8_t(noise());
    canvas.LoadPaint(px.data(), c.w * 4);
    auto outline = engine::Picture::Create(c.w, c.h, engine::Color::FromBytes(0, 0, 0, 0));
    for (int y = 0; y < c.h; y += 3)
      for (int x = 0; x < c.w; ++x) outline->Pixels()[size_t(y) * outline->Pitch() + x * 4 + 3] = uint8_t(x * 7);
    ASSERT_TRUE(canvas.SetOutline(outline));
    CanvasSnapshot snapshot = canvas.Snapshot();
    std::vector<uint8_t> whole(size_t(c.w) * c.h * 4), expected(size_t(c.tw) * c.th * 4), got(expected.size());
    snapshot.Composite(whole.data(), c.w * 4);
    PageFiles::MakeThumbnail(whole.data(), c.w, c.h, c.w * 4, expected.data(), c.tw, c.th);
    PageFiles::MakeThumbnail(snapshot, got.data(), c.tw, c.th);
    EXPECT_TRUE(got == expected) << c.w << " x " << c.h << " into " << c.tw << " x " << c.th;
  }
}

TEST_F(PaintkitFiles, ANewerSaveReplacesAWaitingOne) {
  SaveQueue::Flush();
  uint64_t finished = SaveQueue::Finished(), superseded = SaveQueue::Superseded();
  SaveQueue::SetHeld(true);
  SaveQueue::Enqueue(page.SavePath(), PageFiles::MakeRequest(page, Flat(320, 240, 255, 0, 0)));
  SaveQueue::Enqueue(page.SavePath(), PageFiles::MakeRequest(page, Flat(320, 240, 0, 0, 255)));
  EXPECT_EQ(SaveQueue::Waiting(), 1u);
  EXPECT_EQ(SaveQueue::Superseded(), superseded + 1);
  SaveQueue::SetHeld(false);
  SaveQueue::Wait(page.SavePath());
  EXPECT_EQ(SaveQueue::Finished(), finished + 1);
  auto drawing = JpegFile::Load(page.SavePath(), 320, 240);
  ASSERT_TRUE(drawing);
  EXPECT_LE(Near(*drawing, 160, 120, 0, 0, 255), 3);
}

TEST_F(PaintkitFiles, SavesOfDifferentPagesAllHappen) {
  PageConfiguration dog("dog");
  SaveQueue::SetHeld(true);
  SaveQueue::Enqueue(page.SavePath(), PageFiles::MakeRequest(page, Flat(64, 64, 255, 0, 0)));
  SaveQueue::Enqueue(dog.SavePath(), PageFiles::MakeRequest(dog, Flat(64, 64, 0, 255, 0)));
  EXPECT_EQ(SaveQueue::Waiting(), 2u);
  SaveQueue::Flush();
  EXPECT_TRUE(JpegFile::Load(page.SavePath(), 64, 64));
  EXPECT_TRUE(JpegFile::Load(dog.SavePath(), 64, 64));
}

TEST_F(PaintkitFiles, KillsAtRandomMomentsOfSavingLeaveWholeFiles) {
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(1024, 768, 0, 255, 0))));
  SaveQueue::Flush();  // no worker busy (and holding a lock) while we fork
  CanvasSnapshot red = Flat(1024, 768, 255, 0, 0), blue = Flat(1024, 768, 0, 0, 255);
  std::mt19937 random(12345);  // the moments vary, and repeat from run to run
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PageFiles::SetThumbnailThread(false);  // a forked child of a threaded process stays on one thread
      for (int i = 0;; ++i) PageFiles::Save(PageFiles::MakeRequest(page, i % 2 ? red : blue));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 250)(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Each file is some whole save: decodable, at its size, in one flat color.
    std::string error;
    auto drawing = JpegFile::Load(page.SavePath(), 1024, 768, &error);
    ASSERT_TRUE(drawing) << error;
    auto thumb = JpegFile::Load(page.IconSavePath(), 763, 650, &error);
    ASSERT_TRUE(thumb) << error;
    EXPECT_TRUE(Near(*drawing, 0, 0, 255, 0, 0) <= 3 || Near(*drawing, 0, 0, 0, 0, 255) <= 3 ||
                Near(*drawing, 0, 0, 0, 255, 0) <= 3);
    EXPECT_LE(std::max(Near(*drawing, 0, 0, drawing->Pixels()[0], drawing->Pixels()[1], drawing->Pixels()[2]),
                       Near(*drawing, 1023, 767, drawing->Pixels()[0], drawing->Pixels()[1], drawing->Pixels()[2])),
              3);
    // A temporary the kill cut short is removed when the page is next opened.
    PageFiles::RemoveStaleTemporaries(page);
    EXPECT_EQ(FilesIn(dir / "Saves"), std::vector<std::string>{"cat.jpg"});
    EXPECT_EQ(FilesIn(dir / "icons"), std::vector<std::string>{"cat.jpg"});
  }
}

namespace {

// Runs two saves in a child process limited by `limit` and reports: bit 0 = a save
// claimed success, bit 1 = both failures gave a reason, bit 2 = a save claimed to have
// replaced the drawing, bit 3 = something was logged (the saver itself says nothing: the
// queue reports a failing page).
int SaveInChild(const PageConfiguration& page, const CanvasSnapshot& snapshot, const std::function<void()>& limit) {
  SaveQueue::Flush();
  pid_t child = fork();
  if (child == 0) {
    PageFiles::SetThumbnailThread(false);  // a forked child of a threaded process stays on one thread
    testsupport::LogWatch log;
    limit();
    std::string why1, why2;
    bool drawn1 = false, drawn2 = false;
    bool ok1 = PageFiles::Save(PageFiles::MakeRequest(page, snapshot), &why1, &drawn1);
    bool ok2 = PageFiles::Save(PageFiles::MakeRequest(page, snapshot), &why2, &drawn2);
    _exit((ok1 || ok2) | (!why1.empty() && !why2.empty()) << 1 | (drawn1 || drawn2) << 2 | !log.lines.empty() << 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(PaintkitFiles, AnUnwritableFolderKeepsTheOldFilesAndSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  // The child is forked from a threaded process; the sanitizer's allocator can be left locked
  // in it. The plain build runs this test.
  GTEST_SKIP() << "fork of a threaded process under the address sanitizer";
#endif
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(256, 192, 0, 255, 0))));
  std::string oldDrawing = ReadAll(page.SavePath()), oldThumb = ReadAll(page.IconSavePath());
  bool root = geteuid() == 0;
  chmod(dir.Path().c_str(), 0755);  // others may look in, so only writing is refused
  if (!root) {
    chmod((dir / "Saves").c_str(), 0555);
    chmod((dir / "icons").c_str(), 0555);
  }
  int report = SaveInChild(page, Flat(256, 192, 255, 0, 0), [root] {
    // Root writes anywhere; as nobody the folders (ours, 0755) are read-only.
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
  });
  chmod((dir / "Saves").c_str(), 0755);
  chmod((dir / "icons").c_str(), 0755);
  EXPECT_EQ(report & 1, 0) << "a save into a read-only folder claimed success";
  EXPECT_EQ(report >> 1 & 7, 1) << "each failure gives its reason, and no drawing was replaced";
  EXPECT_EQ(report >> 3 & 1, 0) << "the saver logs nothing itself";
  EXPECT_TRUE(ReadAll(page.SavePath()) == oldDrawing);
  EXPECT_TRUE(ReadAll(page.IconSavePath()) == oldThumb);
}

TEST_F(PaintkitFiles, AFullDiskKeepsTheOldFilesAndSaysWhy) {
#if defined(__SANITIZE_ADDRESS__)
  // The child is forked from a threaded process; the sanitizer's allocator can be left locked
  // in it. The plain build runs this test.
  GTEST_SKIP() << "fork of a threaded process under the address sanitizer";
#endif
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(256, 192, 0, 255, 0))));
  std::string oldDrawing = ReadAll(page.SavePath()), oldThumb = ReadAll(page.IconSavePath());
  int report = SaveInChild(page, Flat(256, 192, 255, 0, 0), [] {
    // Files may not grow past 16 bytes: writes fail as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(report & 1, 0);
  EXPECT_EQ(report >> 1 & 7, 1);
  EXPECT_EQ(report >> 3 & 1, 0);
  EXPECT_TRUE(ReadAll(page.SavePath()) == oldDrawing);
  EXPECT_TRUE(ReadAll(page.IconSavePath()) == oldThumb);
  EXPECT_EQ(FilesIn(dir / "Saves"), std::vector<std::string>{"cat.jpg"});  // the failed temporary is gone
}

TEST_F(PaintkitFiles, ADiskThatFillsBeforeTheThumbnailKeepsTheOldPair) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "fork of a threaded process under the address sanitizer";
#endif
  // A small drawing fits where its (larger) 763 x 650 thumbnail does not.
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(64, 48, 0, 255, 0))));
  std::string oldDrawing = ReadAll(page.SavePath()), oldThumb = ReadAll(page.IconSavePath());
  CanvasSnapshot red = Flat(64, 48, 255, 0, 0);
  PageConfiguration probe{"probe"};
  ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(probe, red)));
  const auto drawingSize = fs::file_size(probe.SavePath()), thumbSize = fs::file_size(probe.IconSavePath());
  ASSERT_LT(drawingSize + 64, thumbSize);
  testsupport::LogWatch log;
  int report = SaveInChild(page, red, [&] {
    signal(SIGXFSZ, SIG_IGN);
    rlim_t cap = rlim_t(drawingSize + 32);
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(report & 1, 0) << "a save without its thumbnail claimed success";
  EXPECT_EQ(report >> 1 & 7, 1) << "the drawing was said to be replaced";
  EXPECT_TRUE(ReadAll(page.SavePath()) == oldDrawing) << "the drawing was replaced without its thumbnail";
  EXPECT_TRUE(ReadAll(page.IconSavePath()) == oldThumb);
  EXPECT_EQ(FilesIn(dir / "Saves"), (std::vector<std::string>{"cat.jpg", "probe.jpg"}));
  EXPECT_EQ(FilesIn(dir / "icons"), (std::vector<std::string>{"cat.jpg", "probe.jpg"}));
}

TEST_F(PaintkitFiles, TheDrawingTakesItsNameBeforeItsThumbnailAndARefusedNameKeepsThePage) {
  // A directory where a file should go refuses the rename, the last step of a save. The
  // drawing goes first: refused, nothing changes; its thumbnail refused, the child's new
  // drawing is on the disk all the same. Either way the page is kept and tried again.
  struct Case {
    const char* blocked;  // the folder of the file a directory stands in for
    bool newDrawingOnDisk;
    const char* line;
  };
  for (Case c : {Case{"icons", true, "its drawing is saved but not its thumbnail (rename: "},
                 Case{"Saves", false, "is not saved yet (rename: "}}) {
    SCOPED_TRACE(c.blocked);
    const std::string key = page.SavePath();
    ASSERT_TRUE(PageFiles::Save(PageFiles::MakeRequest(page, Flat(320, 240, 0, 255, 0))));  // the old pair: green
    const std::string oldDrawing = ReadAll(page.SavePath()), oldThumb = ReadAll(page.IconSavePath());
    const std::string blocked = std::string(c.blocked) == "icons" ? page.IconSavePath() : page.SavePath();
    fs::remove(blocked);
    fs::create_directories(blocked + "/x");

    testsupport::LogWatch log;
    SaveQueue::Enqueue(key, PageFiles::MakeRequest(page, Flat(320, 240, 255, 0, 0)));
    SaveQueue::Wait(key);
    std::string why;
    EXPECT_TRUE(SaveQueue::Failed(key, &why));
    EXPECT_NE(why.find("rename"), std::string::npos) << why;
    EXPECT_EQ(log.Count(c.line), 1) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(log.Count("'cat'"), 1);
    if (c.newDrawingOnDisk) {
      auto drawing = JpegFile::Load(page.SavePath(), 320, 240);
      ASSERT_TRUE(drawing);
      EXPECT_LE(Near(*drawing, 160, 120, 255, 0, 0), 3) << "the drawing was not replaced";
    } else {
      EXPECT_TRUE(ReadAll(page.IconSavePath()) == oldThumb) << "the thumbnail went ahead of its drawing";
    }
    // Kept in memory as the page's newest drawing, red.
    auto kept = SaveQueue::Unsaved(key);
    ASSERT_TRUE(kept);
    std::vector<uint8_t> px(size_t(320) * 240 * 4);
    kept->Composite(px.data(), 320 * 4);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);

    // The way clear again, the next chance writes the pair.
    fs::remove_all(blocked);
    SaveQueue::RetryNow();
    SaveQueue::Wait(key);
    EXPECT_FALSE(SaveQueue::Failed(key));
    EXPECT_FALSE(SaveQueue::Unsaved(key));
    auto drawing = JpegFile::Load(page.SavePath(), 320, 240);
    auto thumb = JpegFile::Load(page.IconSavePath(), 763, 650);
    ASSERT_TRUE(drawing && thumb);
    EXPECT_LE(Near(*drawing, 160, 120, 255, 0, 0), 3);
    EXPECT_LE(Near(*thumb, 381, 325, 255, 0, 0), 3);
  }
}

TEST_F(PaintkitFiles, AtClosingAKeptPageGetsALastTryAndOneThatStillFailsIsLoggedAsLost) {
  PageConfiguration dog("dog");
  {
    testsupport::FullDisk disk(dir.Path());
    disk.SetFull(true);
    SaveQueue::Enqueue(page.SavePath(), PageFiles::MakeRequest(page, Flat(64, 48, 255, 0, 0)));
    SaveQueue::Enqueue(dog.SavePath(), PageFiles::MakeRequest(dog, Flat(64, 48, 0, 0, 255)));
    SaveQueue::Flush();
    EXPECT_EQ(SaveQueue::FailedPages(), 2u);
  }
  // Room again, but not for the dog.
  testsupport::FullDisk disk(dog.SavePath());
  disk.SetFull(true);
  testsupport::LogWatch log;
  SaveQueue::Close();
  EXPECT_EQ(SaveQueue::FailedPages(), 0u);
  EXPECT_TRUE(JpegFile::Load(page.SavePath(), 64, 48));
  EXPECT_FALSE(fs::exists(dog.SavePath()));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Page 'dog' could not be saved before closing (write: No space left on device)"),
            std::string::npos)
      << log.lines[0];
}

TEST_F(PaintkitFiles, ASaveCountsOnlyOnceStorageSaysItsFilesLast) {
  // Storage that makes writes lasting later (a browser's): until it answers, the page is not
  // saved; a failed answer keeps it like a full disk does, and the next try writes it.
  std::mutex mutex;
  std::condition_variable asked;
  std::vector<engine::Files::DurableCallback> waiting;
  engine::Files::SetDurableStandIn([&](engine::Files::DurableCallback done) {
    std::lock_guard lock(mutex);
    waiting.push_back(std::move(done));
    asked.notify_all();
  });
  struct Restore {
    ~Restore() { engine::Files::SetDurableStandIn(nullptr); }
  } restore;
  // Bounded only so that a save that never asks fails instead of hanging.
  auto wasAsked = [&](std::unique_lock<std::mutex>& lock) {
    return asked.wait_for(lock, std::chrono::seconds(30), [&] { return !waiting.empty(); });
  };
  auto answer = [&](bool ok, const char* why) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wasAsked(lock)) << "the save never asked whether its files lasted";
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    lock.unlock();
    done(ok, why);
  };
  const std::string key = page.SavePath();
  const uint64_t finished = SaveQueue::Finished();
  testsupport::LogWatch log;
  SaveQueue::Enqueue(key, PageFiles::MakeRequest(page, Flat(64, 48, 255, 0, 0)));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(wasAsked(lock)) << "the save never asked whether its files lasted";
  }
  EXPECT_EQ(SaveQueue::Finished(), finished) << "counted before its files lasted";
  EXPECT_TRUE(SaveQueue::Unsaved(key));

  answer(false, "quota exceeded");
  SaveQueue::Wait(key);
  std::string why;
  EXPECT_TRUE(SaveQueue::Failed(key, &why));
  EXPECT_EQ(why, "storage: quota exceeded");
  EXPECT_TRUE(SaveQueue::Unsaved(key)) << "the drawing is kept in memory";
  EXPECT_EQ(log.Count("Page 'cat' is not saved yet (storage: quota exceeded)"), 1);

  SaveQueue::RetryNow();
  answer(true, "");
  SaveQueue::Wait(key);
  EXPECT_FALSE(SaveQueue::Failed(key));
  EXPECT_FALSE(SaveQueue::Unsaved(key));
  EXPECT_EQ(SaveQueue::Finished(), finished + 2);
  EXPECT_TRUE(JpegFile::Load(page.SavePath(), 64, 48));
}

// ---- loading --------------------------------------------------------------------------

TEST_F(PaintkitFiles, DamagedOrForeignFilesAreRefusedWithOneLine) {
  std::string good = EncodeFlat(320, 240, 10, 200, 30);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"not a JPEG", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {"PNG-like", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x')},
      {"other size", EncodeFlat(100, 80, 10, 200, 30)},
      {"bomb", WithClaimedSize(EncodeFlat(16, 16, 0, 0, 0), 60000, 60000)},
      {"tall bomb", WithClaimedSize(EncodeFlat(16, 16, 0, 0, 0), 16, 9000)},
      {"damaged middle",
       [&] {
         std::string b = good;
         for (size_t i = b.size() / 3; i < b.size() / 3 + 64; ++i) b[i] = char(0xFF);
         return b;
       }()},
  };
  for (auto& c : cases) {
    testsupport::WriteFile(page.SavePath(), c.bytes);
    testsupport::LogWatch log;
    std::string error;
    EXPECT_EQ(PageFiles::LoadDrawing(page, 320, 240), nullptr) << c.what;
    EXPECT_EQ(log.lines.size(), 1u) << c.what;
    if (!log.lines.empty()) {
      EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
    }
  }
  testsupport::WriteFile(page.SavePath(), good);
  EXPECT_NE(PageFiles::LoadDrawing(page, 320, 240), nullptr);
  fs::remove(page.SavePath());
  testsupport::LogWatch quiet;
  EXPECT_EQ(PageFiles::LoadDrawing(page, 320, 240), nullptr);  // no file yet: no complaint
  EXPECT_TRUE(quiet.lines.empty());
}

TEST_F(PaintkitFiles, ABombIsRefusedFromItsHeaderAlone) {
  JpegLimits limits;
  // 65.6 million pixels, each side under the side limit.
  std::string bomb = WithClaimedSize(EncodeFlat(16, 16, 0, 0, 0), 8100, 8100);
  std::string error;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(JpegFile::Decode(bomb.data(), bomb.size(), 0, 0, &error, limits), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));  // nothing was allocated or decoded
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

// ---- gallery thumbnails of any size -----------------------------------------------------

namespace {
// A w x h PNG in one color; see-through where alpha < 255.
std::string EncodePng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  auto picture = engine::Picture::Create(w, h, engine::Color::FromBytes(r, g, b, a));
  std::string out;
  std::vector<uint8_t> mem(size_t(w) * h * 4 + 4096);
  SDL_RWops* rw = SDL_RWFromMem(mem.data(), int(mem.size()));
  if (picture && rw && IMG_SavePNG_RW(picture->Surface(), rw, 0) == 0)
    out.assign(mem.begin(), mem.begin() + SDL_RWtell(rw));
  if (rw) SDL_RWclose(rw);
  EXPECT_FALSE(out.empty());
  return out;
}
}  // namespace

TEST_F(PaintkitFiles, ThumbnailsOfAnySizeAreFittedIntoTheirBoxOnWhite) {
  // A 442 x 377 box (the saved 763 x 650 shown on a 1280 x 720 screen). Each picture is one
  // color; it must fill the box one way and be centred with white bars the other way.
  struct Case {
    const char* what;
    std::string bytes;
    int fitW, fitH;  // the picture's part of the box
  };
  const int bw = 442, bh = 377;
  std::vector<Case> cases = {
      {"saved size", EncodeFlat(763, 650, 10, 200, 30), 442, 377},
      {"tall", EncodeFlat(100, 900, 10, 200, 30), 42, 377},
      {"wide", EncodeFlat(2000, 300, 10, 200, 30), 442, 66},
      {"tiny, grown", EncodeFlat(20, 10, 10, 200, 30), 442, 221},
      {"PNG", EncodePng(300, 600, 10, 200, 30), 189, 377},
  };
  for (auto& c : cases) {
    testsupport::WriteFile(page.IconSavePath(), c.bytes);
    std::string error;
    auto p = ThumbnailFile::Load(page.IconSavePath(), bw, bh, &error);
    ASSERT_NE(p, nullptr) << c.what << ": " << error;
    EXPECT_EQ(p->Width(), bw) << c.what;
    EXPECT_EQ(p->Height(), bh) << c.what;
    const int x0 = (bw - c.fitW) / 2, y0 = (bh - c.fitH) / 2;
    // Inside the picture's part (a pixel in from its edges): its color; outside: white.
    for (auto [x, y] : {std::pair{x0 + 1, y0 + 1}, {x0 + c.fitW - 2, y0 + c.fitH - 2}, {bw / 2, bh / 2}})
      EXPECT_LE(Near(*p, x, y, 10, 200, 30), 8) << c.what << " at " << x << "," << y;
    for (auto [x, y] :
         {std::pair{x0 - 2, bh / 2}, {x0 + c.fitW + 1, bh / 2}, {bw / 2, y0 - 2}, {bw / 2, y0 + c.fitH + 1}})
      if (x >= 0 && x < bw && y >= 0 && y < bh) {
        EXPECT_LE(Near(*p, x, y, 255, 255, 255), 2) << c.what << " at " << x << "," << y;
      }
  }
  // A see-through PNG lies on white, not on black.
  testsupport::WriteFile(page.IconSavePath(), EncodePng(50, 50, 0, 0, 0, 0));
  auto clear = ThumbnailFile::Load(page.IconSavePath(), bw, bh);
  ASSERT_NE(clear, nullptr);
  EXPECT_LE(Near(*clear, bw / 2, bh / 2, 255, 255, 255), 2);
}

TEST_F(PaintkitFiles, BadThumbnailsAreRefusedWithAReason) {
  std::string good = EncodeFlat(320, 240, 10, 200, 30);
  std::string png = EncodePng(64, 64, 1, 2, 3);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"truncated JPEG", good.substr(0, good.size() / 2), "damaged"},
      {"text", "this is not a picture", "not a JPEG or PNG"},
      {"GIF", "GIF89a\x01\x00\x01\x00", "not a JPEG or PNG"},
      {"PNG signature and junk", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'), "damaged"},
      {"truncated PNG", png.substr(0, png.size() / 2), "damaged"},
      {"JPEG bomb", WithClaimedSize(EncodeFlat(16, 16, 0, 0, 0), 8100, 8100), "too large"},
      {"PNG bomb",
       [&] {
         std::string b = png;  // the IHDR claims 60000 x 60000
         for (int i : {16, 20})
           b[size_t(i)] = 0, b[size_t(i) + 1] = 0, b[size_t(i) + 2] = char(0xEA), b[size_t(i) + 3] = 0x60;
         return b;
       }(),
       "too large"},
  };
  for (auto& c : cases) {
    testsupport::WriteFile(page.IconSavePath(), c.bytes);
    std::string error;
    EXPECT_EQ(ThumbnailFile::Load(page.IconSavePath(), 442, 377, &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  fs::remove(page.IconSavePath());
  std::string error;
  EXPECT_EQ(ThumbnailFile::Load(page.IconSavePath(), 442, 377, &error), nullptr);
  EXPECT_EQ(error, "missing");
}

TEST_F(PaintkitFiles, BigJpegsDecodeAtAReducedScaleThatStillCoversTheBox) {
  // What libjpeg decodes before the last smoothing step: at least the fitted size, at most
  // twice it (the next eighth down would be too small).
  struct Case {
    int w, h, minW, minH, expectW, expectH;
  };
  for (Case c :
       {Case{763, 650, 442, 377, 477, 407}, Case{2000, 300, 442, 66, 500, 75}, Case{763, 650, 763, 650, 763, 650},
        Case{100, 90, 442, 377, 100, 90}, Case{4000, 3000, 100, 75, 500, 375}}) {
    std::string jpeg = EncodeFlat(c.w, c.h, 10, 200, 30);
    std::string error;
    auto p = JpegFile::DecodeReduced(jpeg.data(), jpeg.size(), c.minW, c.minH, &error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->Width(), c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(p->Height(), c.expectH) << c.w << "x" << c.h;
    EXPECT_LE(Near(*p, p->Width() / 2, p->Height() / 2, 10, 200, 30), 8);
  }
}

// ---- a page in a scene: open, paint, save, reopen -------------------------------------

class PaintkitPageScene : public PaintkitFiles {
 protected:
  PaintingCanvas* OpenCanvas(std::shared_ptr<PageConfiguration> p, int w = 320, int h = 240) {
    engine::BuildScope build;
    engine::GameObject* go = engine::CreateGameObject("PaintingCanvas");
    auto* c = go->AddComponent<PaintingCanvas>();
    c->pixelWidth = w;
    c->pixelHeight = h;
    c->page = std::move(p);
    return c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1 / 60.0);
  }
  engine::World world;
  std::shared_ptr<PageConfiguration> shared = std::make_shared<PageConfiguration>("cat");
};

TEST_F(PaintkitPageScene, AReopenedPageShowsItsSavedDrawing) {
  LineConfiguration::Current() = {};
  LineConfiguration::Current().brush = Brush::HardMarker(30);
  LineConfiguration::Current().color = KitColor::FromBytes(20, 60, 220);
  PaintingCanvas* canvas = OpenCanvas(shared);
  EXPECT_TRUE(canvas->Canvas()->IsBlank());
  // The canvas is centred on its object, one world unit per pixel: x -160..160, y -120..120.
  int stroke = canvas->BeginStroke({-100, 0});
  canvas->MoveStroke(stroke, {100, 0});
  canvas->EndStroke(stroke);
  Frames(1);  // saved at the end of the frame
  engine::Destroy(canvas->GetGameObject());
  Frames(1);  // leaving waits for the save
  ASSERT_TRUE(fs::exists(shared->SavePath()));
  ASSERT_TRUE(fs::exists(shared->IconSavePath()));

  PaintingCanvas* again = OpenCanvas(shared);
  EXPECT_FALSE(again->Canvas()->IsBlank());
  uint32_t on = again->Canvas()->PaintPixel(160, 120), off = again->Canvas()->PaintPixel(160, 20);
  EXPECT_NEAR(int(on & 255), 20, 6);
  EXPECT_NEAR(int(on >> 16 & 255), 220, 6);
  EXPECT_NEAR(int(off & 255), 255, 3);
  EXPECT_EQ(again->Canvas()->UndoSteps(), 0u);  // the saved drawing is the start, not a step
}

TEST_F(PaintkitPageScene, StrokesTheDiskRefusesStayThePagesDrawingUntilTheDiskTakesThem) {
  LineConfiguration::Current() = {};
  LineConfiguration::Current().brush = Brush::HardMarker(20);
  LineConfiguration::Current().color = KitColor::FromBytes(20, 60, 220);
  const std::string key = shared->SavePath();
  auto stroke = [](PaintingCanvas* c, float y) {
    int s = c->BeginStroke({-100, y});
    c->MoveStroke(s, {100, y});
    c->EndStroke(s);
  };
  auto blue = [](PaintingCanvas* c, int y) { return int(c->Canvas()->PaintPixel(160, y) >> 16 & 255) > 150; };
  auto leave = [this](PaintingCanvas* c) {
    engine::Destroy(c->GetGameObject());
    Frames(1);
  };
  testsupport::FullDisk disk(dir.Path());
  PaintingCanvas* canvas = OpenCanvas(shared);
  stroke(canvas, 80);  // the disk takes this one
  Frames(1);
  leave(canvas);
  const std::string first = ReadAll(key);
  ASSERT_FALSE(first.empty());

  disk.SetFull(true);
  testsupport::LogWatch log;
  canvas = OpenCanvas(shared);
  stroke(canvas, 0);
  Frames(1);
  SaveQueue::Wait(key);
  std::string why;
  EXPECT_TRUE(SaveQueue::Failed(key, &why));
  EXPECT_EQ(why, "write: No space left on device");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Page 'cat' is not saved yet (write: No space left on device)"), std::string::npos)
      << log.lines[0];
  stroke(canvas, -80);  // a second failure for the same reason adds no error line
  Frames(1);
  SaveQueue::Wait(key);
  EXPECT_EQ(log.lines.size(), 1u);
  leave(canvas);
  EXPECT_EQ(log.Count("Page 'cat' is left without being saved (write: No space left on device)"), 1);
  EXPECT_TRUE(ReadAll(key) == first) << "the old file stays while the disk is full";

  // Opened again, the page shows everything drawn, from memory; nothing is lost.
  canvas = OpenCanvas(shared);
  EXPECT_TRUE(blue(canvas, 120 - 80) && blue(canvas, 120) && blue(canvas, 120 + 80));
  EXPECT_EQ(canvas->Canvas()->UndoSteps(), 0u);
  EXPECT_FALSE(canvas->HasUnsavedChanges());  // the kept drawing is already with the saver
  leave(canvas);

  // The disk has room again: the next chance (here, leaving the page) writes it.
  disk.SetFull(false);
  canvas = OpenCanvas(shared);
  leave(canvas);
  EXPECT_FALSE(SaveQueue::Failed(key));
  EXPECT_FALSE(SaveQueue::Unsaved(key));
  auto drawing = JpegFile::Load(key, 320, 240);
  ASSERT_TRUE(drawing);
  for (int y : {40, 120, 200}) EXPECT_GT(drawing->Pixels()[size_t(y) * drawing->Pitch() + 160 * 4 + 2], 150) << y;
  canvas = OpenCanvas(shared);
  EXPECT_TRUE(blue(canvas, 40) && blue(canvas, 120) && blue(canvas, 200));  // read back from the disk
  EXPECT_FALSE(canvas->Canvas()->IsBlank());
  leave(canvas);
}

TEST_F(PaintkitPageScene, ARefusedDrawingIsKeptAsideOnceAndTheNextSaveReplacesIt) {
  for (std::string bytes : {std::string("garbage"), EncodeFlat(64, 64, 0, 0, 0)}) {
    SCOPED_TRACE(bytes.size());
    testsupport::WriteFile(shared->SavePath(), bytes);
    testsupport::LogWatch log;
    PaintingCanvas* canvas = OpenCanvas(shared);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("moved it to "), std::string::npos) << log.lines[0];
    EXPECT_TRUE(canvas->Canvas()->IsBlank());
    // The refused bytes are kept beside, whole, under a name no page uses.
    std::vector<std::string> kept;
    for (const std::string& name : FilesIn(fs::path(shared->SavePath()).parent_path().string()))
      if (name.rfind(fs::path(shared->SavePath()).filename().string() + ".damaged-", 0) == 0) kept.push_back(name);
    ASSERT_EQ(kept.size(), 1u);
    const std::string aside = fs::path(shared->SavePath()).parent_path().string() + "/" + kept[0];
    EXPECT_TRUE(ReadAll(aside) == bytes);
    int stroke = canvas->BeginStroke({0, 0});
    canvas->EndStroke(stroke);
    Frames(1);
    SaveQueue::Wait(shared->SavePath());
    EXPECT_TRUE(JpegFile::Load(shared->SavePath(), 320, 240));
    EXPECT_TRUE(ReadAll(aside) == bytes);
    engine::Destroy(canvas->GetGameObject());
    Frames(1);
    fs::remove(aside);
  }
}

TEST_F(PaintkitPageScene, ClearAndUndoSaveTooButAnUntouchedPageDoesNot) {
  PaintingCanvas* canvas = OpenCanvas(shared);
  Frames(2);
  SaveQueue::Flush();
  EXPECT_FALSE(fs::exists(shared->SavePath()));
  int stroke = canvas->BeginStroke({0, 0});
  canvas->EndStroke(stroke);
  Frames(1);
  SaveQueue::Flush();
  auto painted = ReadAll(shared->SavePath());
  EXPECT_TRUE(canvas->Clear());
  Frames(1);
  SaveQueue::Flush();
  auto cleared = ReadAll(shared->SavePath());
  EXPECT_NE(cleared, painted);
  EXPECT_TRUE(canvas->Undo());
  Frames(1);
  SaveQueue::Flush();
  EXPECT_TRUE(ReadAll(shared->SavePath()) == painted);  // the same pixels encode to the same bytes
}

TEST_F(PaintkitPageScene, AColoringPageShowsItsOutlineCrispAtCanvasSize) {
  engine::Platform::SetAssetsDir(dir / "assets");
  // A black ring on a 100 x 75 view box; the canvas is 320 x 240, so it is drawn 3.2 times larger.
  testsupport::WriteFile(dir / "assets/pages/ring.svg",
                         "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='75' viewBox='0 0 100 75'>"
                         "<circle cx='50' cy='37.5' r='30' fill='none' stroke='black' stroke-width='4'/></svg>");
  auto colored = std::make_shared<PageConfiguration>("ring", "RingPage", "pages/ring");
  PaintingCanvas* canvas = OpenCanvas(colored);
  ASSERT_TRUE(canvas->Canvas()->Outline());
  EXPECT_EQ(canvas->Canvas()->Outline()->Width(), 320);
  uint32_t onRing = canvas->Canvas()->CompositePixel(160 + 96, 120),
           inside = canvas->Canvas()->CompositePixel(160, 120);
  EXPECT_LT(int(onRing & 255), 40);
  EXPECT_EQ(inside & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(canvas->Canvas()->IsBlank());  // the outline is not paint
  engine::Destroy(canvas->GetGameObject());
  Frames(1);

  testsupport::LogWatch log;
  auto missing = std::make_shared<PageConfiguration>("gone", "GonePage", "pages/gone");
  PaintingCanvas* blank = OpenCanvas(missing);
  EXPECT_EQ(blank->Canvas()->Outline(), nullptr);
  EXPECT_EQ(log.Count("pages/gone"), 1);
  engine::Platform::SetAssetsDir("");
}
