// Opening the drawing game's scenes: the gallery of a 26-page category whose pages all have
// saved thumbnails (from the load request to the first frame drawn with every thumbnail on
// its button), and a page with a saved drawing (to its first frame). Goals: 100 ms and 60 ms.
// And a full redraw of the drawing screen with strokes on its page, off and at the reference
// size, with and without the page's display-size layer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "app/run/RunContext.h"
#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "paintkit/JpegFile.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/SaveQueue.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/draw/PageCatalog.h"

using namespace engine;

namespace {

std::string DataDir() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "wimbly-drawing-bench").string();
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d + "/icons");
    std::filesystem::create_directories(d + "/Saves");
    return d;
  }();
  return dir;
}

void WriteJpeg(const std::string& path, int w, int h, int seed) {
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 3 + seed * 40), p[1] = uint8_t(y * 2 + seed * 17), p[2] = uint8_t((x ^ y) + seed), p[3] = 255;
    }
  std::string jpeg;
  paintkit::JpegFile::Encode(rgba.data(), w, h, w * 4, 100, jpeg);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(jpeg.data(), 1, jpeg.size(), f);
  std::fclose(f);
}

struct Setup {
  Setup() {
    Audio::Init(false);
    Platform::SetDataDir(DataDir());
  }
};

int ThumbnailsShown() {
  int n = 0;
  for (auto& o : World::Current()->Objects())
    if (o->Name() == "savedDraw")
      if (auto* r = o->GetComponent<SpriteRenderer>(); r && r->sprite) ++n;
  return n;
}

void BM_OpenGalleryOf26Thumbnails(benchmark::State& state) {
  static Setup setup;
  Renderer renderer({.headless = true, .width = 2208, .height = 1242});
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  renderer.Attach(world);
  scenes::RegisterDrawScenes(world);
  std::shared_ptr<DrawMenuCategory> letters;
  for (auto& c : scenes::PageCatalog::Categories())
    if (c->Name == "Letras") letters = c;
  int i = 0;
  for (auto& page : letters->Pages) WriteJpeg(page->IconSavePath(), 763, 650, i++);
  DrawingMenuController::CategoryName = "Letras";
  DrawingGameManager::PageConfigName = "";
  int shown = 0;
  for (auto _ : state) {
    world.LoadScene("DrawingMenu");
    world.Step(1.0 / 60);  // the first frame, drawn
    shown = ThumbnailsShown();
  }
  state.counters["thumbnails_at_first_frame"] = shown;
  state.counters["pages"] = static_cast<double>(letters->Pages.size());
}
BENCHMARK(BM_OpenGalleryOf26Thumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPageWithASavedDrawing(benchmark::State& state) {
  static Setup setup;
  Renderer renderer({.headless = true, .width = 2208, .height = 1242});
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  renderer.Attach(world);
  scenes::RegisterDrawScenes(world);
  auto cat = scenes::PageCatalog::Categories().front()->Pages.front();
  WriteJpeg(cat->SavePath(), 1352, 1152, 3);
  for (auto _ : state) {
    paintkit::PageConfiguration::SetSelected(cat);
    DrawingGameManager::PageConfig = cat;
    world.LoadScene("Draw");
    world.Step(1.0 / 60);
  }
  paintkit::SaveQueue::Flush();
}
BENCHMARK(BM_OpenPageWithASavedDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: width, height, whether the page is drawn from its display-size layer.
void BM_DrawingScreenFullFrame(benchmark::State& state) {
  static Setup setup;
  paintkit::PaintingCanvas::displayLayers = state.range(2) != 0;
  Renderer renderer({.headless = true, .width = int(state.range(0)), .height = int(state.range(1))});
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  World world;
  renderer.Attach(world);
  scenes::RegisterDrawScenes(world);
  auto cat = scenes::PageCatalog::Categories().front()->Pages.front();
  paintkit::PageConfiguration::SetSelected(cat);
  DrawingGameManager::PageConfig = cat;
  world.LoadScene("Draw");
  for (int i = 0; i < 180; ++i) world.Step(1.0 / 60);  // past the opening
  auto* page = paintkit::PaintingCanvas::Current();
  if (!page) return state.SkipWithError("no page");
  for (int s = 0; s < 3; ++s) {
    int id = page->BeginStroke(page->CanvasToWorld({200.0f + s * 300, 200}));
    for (int k = 1; k <= 20; ++k)
      page->MoveStroke(id, page->CanvasToWorld({200.0f + s * 300 + k * 10, 200.0f + k * 35}));
    page->EndStroke(id);
  }
  world.Step(1.0 / 60);
  for (auto _ : state) {
    renderer.Invalidate();
    renderer.RenderFrame();
  }
  paintkit::PaintingCanvas::displayLayers = true;
  paintkit::SaveQueue::Flush();
}
BENCHMARK(BM_DrawingScreenFullFrame)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({2208, 1242, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
