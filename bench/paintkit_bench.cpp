// The painting kit against the machine's own bounds, each measured in the same run:
//  - dabs of a 64 px soft crayon on a 2048 x 1536 canvas, and the share of the memory
//    bandwidth that rate represents (the bytes a plain stamp of the dab would read and
//    write, over memcpy's rate for the same number of bytes, in alternating rounds);
//    goal >= 40%;
//  - input event to updated canvas texture, 99th percentile (headless renderer); < 1 ms;
//  - main-thread cost of the stroke end that starts a save; < 0.5 ms;
//  - a whole save (drawing + thumbnail) over libjpeg-turbo's bare encode of the same
//    pixels; < 1.3x.
// jpeglib.h wants FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "app/run/RunContext.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/simd/Simd.h"
#include "paintkit/BrushMask.h"
#include "paintkit/CanvasInput.h"
#include "paintkit/PageFiles.h"
#include "paintkit/PaintCanvas.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/RowBlend.h"
#include "paintkit/SaveQueue.h"

using namespace paintkit;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 2048, kH = 1536;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct TempData {
  std::filesystem::path dir;
  TempData() {
    std::string t = (std::filesystem::temp_directory_path() / "wimbly-paint-bench-XXXXXX").string();
    dir = ::mkdtemp(t.data());
    engine::Platform::SetDataDir(dir.string());
  }
  ~TempData() {
    SaveQueue::Flush();
    engine::Platform::SetDataDir("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

LineConfiguration Crayon(float spacing) {
  LineConfiguration line;
  line.brush = Brush::SoftCrayon(64);
  line.color = KitColor::FromBytes(220, 60, 30);
  line.spacing = spacing;
  return line;
}

// What a plain stamp of the 64 px dab reads and writes: its pixels, read and written.
size_t DabBytes() {
  const DabMask& m = BrushMask::Get(DabShape::Soft, 64, 0, 0);
  return size_t(m.Coverage()) * 8;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Rounds of dabs alternate with rounds of memcpy moving the same bytes, so both see the
// machine in the same state (this one is shared). memcpy copies half the dab's bytes (it
// reads and writes each): hot, one block again and again, as consecutive dabs of a stroke
// find their pixels in cache; and at scattered places of two canvas-sized buffers.
template <class Next>
void MeasureDabs(benchmark::State& state, PaintCanvas& canvas, Next next) {
  const size_t block = DabBytes() / 2;
  const size_t arena = size_t(kW) * kH * 4;
  std::vector<uint8_t> a(arena + block, 1), b(arena + block, 2);
  std::mt19937 rng(7);
  constexpr int kDabsPerRound = 4000;
  std::vector<double> dab, hot, scattered;
  for (auto _ : state) {
    for (int round = 0; round < 25; ++round) {
      uint64_t d0 = canvas.DabCount();
      auto t0 = Clock::now();
      for (int i = 0; i < kDabsPerRound; ++i) next();
      dab.push_back(Seconds(Clock::now() - t0) / double(canvas.DabCount() - d0));
      t0 = Clock::now();
      for (int i = 0; i < kDabsPerRound; ++i) {
        std::memcpy(b.data(), a.data(), block);
        benchmark::ClobberMemory();
      }
      hot.push_back(Seconds(Clock::now() - t0) / kDabsPerRound);
      std::vector<size_t> at(kDabsPerRound);
      for (auto& v : at) v = (rng() % (arena - block)) & ~size_t(63);
      t0 = Clock::now();
      for (size_t i : at) {
        std::memcpy(b.data() + i, a.data() + i, block);
        benchmark::ClobberMemory();
      }
      scattered.push_back(Seconds(Clock::now() - t0) / kDabsPerRound);
    }
  }
  std::vector<double> hotShare, canvasShare;
  for (size_t i = 0; i < dab.size(); ++i) {
    hotShare.push_back(100 * hot[i] / dab[i]);
    canvasShare.push_back(100 * scattered[i] / dab[i]);
  }
  const double perDab = Median(dab);
  state.counters["ns_per_dab"] = perDab * 1e9;
  state.counters["dabs_per_s"] = 1 / perDab;
  state.counters["dab_bytes"] = double(DabBytes());
  state.counters["memcpy_hot_GBps"] = 2.0 * block / Median(hot) / 1e9;
  state.counters["memcpy_canvas_GBps"] = 2.0 * block / Median(scattered) / 1e9;
  // The share of the bandwidth: memcpy's time for the dab's bytes over the dab's time.
  state.counters["ceiling_hot_pct"] = Median(hotShare);
  state.counters["ceiling_canvas_pct"] = Median(canvasShare);
  state.SetLabel(engine::simd::LevelName());
}

// Strokes across the canvas at the brush's own spacing, 500 dabs each, as a finger paints.
// The pixels catch up with the dabs once a frame (the resolve is counted): a frame every
// dab is a slow finger (240 px/s at 60 fps), every 4 dabs a brisk one (about 1000 px/s).
void BM_SoftDabAlongStrokes(benchmark::State& state) {
  const int dabsPerFrame = int(state.range(0));
  PaintCanvas canvas(kW, kH);
  LineConfiguration line = Crayon(1);
  int row = 0, stroke = 0, events = 0;
  float x = 0;
  auto next = [&] {
    if (stroke == 0 || x > kW - 40) {
      if (stroke) canvas.EndStroke(stroke);
      row = (row + 1) % 30;
      x = 40;
      stroke = canvas.BeginStroke(line, {x, 40.0f + row * 49});
    }
    x += 4;  // the brush's step: one dab per event
    canvas.ContinueStroke(stroke, {x, 40.0f + row * 49 + 6 * std::sin(x / 90)});
    if (++events % dabsPerFrame == 0) canvas.TakeDirty();
  };
  for (int i = 0; i < 20000; ++i) next();  // every tile touched once, history at its cap
  MeasureDabs(state, canvas, next);
  canvas.EndStroke(stroke);
}
BENCHMARK(BM_SoftDabAlongStrokes)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

// Dabs far enough apart that each lands on paper no dab of its stroke touched: every
// pixel under it is blended.
void BM_SoftDabOnFreshPaper(benchmark::State& state) {
  PaintCanvas canvas(kW, kH);
  LineConfiguration line = Crayon(20);  // an 80 px step
  int row = 0, stroke = 0;
  float x = 0;
  auto next = [&] {
    if (stroke == 0 || x > kW - 100) {
      if (stroke) canvas.EndStroke(stroke);
      row = (row + 1) % 20;
      x = 40;
      stroke = canvas.BeginStroke(line, {x, 40.0f + row * 73});
    }
    x += 80;
    canvas.ContinueStroke(stroke, {x, 40.0f + row * 73});
    canvas.TakeDirty();  // a frame per dab
  };
  for (int i = 0; i < 2000; ++i) next();
  MeasureDabs(state, canvas, next);
  canvas.EndStroke(stroke);
}
BENCHMARK(BM_SoftDabOnFreshPaper)->Unit(benchmark::kMillisecond)->Iterations(1);

// A painting scene on a headless renderer: camera, canvas, input object.
struct Scene {
  TempData data;
  app::RunContext run;  // the run's services, ads and save queue; it ends after the world
  engine::World world;
  engine::Renderer renderer{{.headless = true, .width = 2208, .height = 1242}};
  PaintingCanvas* canvas = nullptr;
  Scene() {
    engine::Input::Reset();
    world.AddHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    PageConfiguration::SetSelected(std::make_shared<PageConfiguration>("bench"));
    LineConfiguration::Current() = Crayon(1);
    engine::BuildScope build;
    engine::CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
    canvas = engine::CreateGameObject("PaintingCanvas")->AddComponent<PaintingCanvas>();
    canvas->worldSize = {1456, 1092};  // 2048 x 1536 pixels shown at the page's place
    engine::CreateGameObject("ScreenCameraAndInput")->AddComponent<CanvasInput>();
  }
  ~Scene() {
    engine::Input::Reset();
    PageConfiguration::SetSelected(nullptr);
  }
};

// From the finger's move to the texture holding the new paint: the Input phase, the input
// component's dabs, and the upload in LateUpdate. The renderer is not attached, so drawing
// the frame (which comes after) is not counted. `moves` positions are reported a frame
// along the same path (8: a 480 Hz hand at 60 frames a second).
void InputToTexture(benchmark::State& state, int moves) {
  Scene scene;
  Clock::time_point uploaded;
  scene.world.AddHook(engine::FramePhase::EndOfFrame, [&] { uploaded = Clock::now(); });
  scene.world.Step(1 / 60.0);
  std::vector<double> samples;
  float t = 0;
  engine::Vec2 screen{600, 300};
  engine::Input::FingerDown(1, screen);
  scene.world.Step(1 / 60.0);
  for (auto _ : state) {
    // A brisk finger: 25 screen pixels a frame, around and around.
    auto t0 = Clock::now();
    for (int m = 0; m < moves; ++m) {
      t += 0.02f / float(moves);
      screen = {1104 + 450 * std::cos(t * 3), 621 + 380 * std::sin(t * 2)};
      engine::Input::FingerMove(1, screen);
    }
    scene.world.Step(1 / 60.0);
    samples.push_back(Seconds(uploaded - t0));
    if (samples.size() % 600 == 0) {  // a new stroke now and then, as fingers lift
      engine::Input::FingerUp(1, screen);
      scene.world.Step(1 / 60.0);
      engine::Input::FingerDown(1, screen);
      scene.world.Step(1 / 60.0);
    }
  }
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
  state.counters["max_us"] = samples.back() * 1e6;
}
void BM_InputToTexture(benchmark::State& state) { InputToTexture(state, 1); }
BENCHMARK(BM_InputToTexture)->Unit(benchmark::kMicrosecond)->Iterations(3000);
void BM_InputToTextureFastHand(benchmark::State& state) { InputToTexture(state, 8); }
BENCHMARK(BM_InputToTextureFastHand)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// What the main thread pays when a stroke ends and its save starts: the last dab, closing
// the undo step, the snapshot and the hand-over to the saver.
void BM_StrokeEndStartingASave(benchmark::State& state) {
  Scene scene;
  scene.world.Step(1 / 60.0);
  std::vector<double> samples;
  int i = 0;
  auto stroke = [&] {
    float y = 100.0f + (i++ % 25) * 50;
    int stroke = scene.canvas->BeginStroke({-600, y - 546});
    for (int k = 1; k <= 30; ++k) {
      scene.canvas->MoveStroke(stroke, {-600.0f + k * 40, y - 546});
      scene.canvas->UploadTexture();  // a frame per move, as LateUpdate does
    }
    auto t0 = Clock::now();
    scene.canvas->EndStroke(stroke);
    scene.canvas->SaveNow();  // what the end-of-frame hook does
    // The saver works meanwhile, as it would while the child draws on; a save still
    // waiting is replaced by the newer one.
    return Seconds(Clock::now() - t0);
  };
  for (int k = 0; k < 5; ++k) stroke();  // the saver's thread starts, the history fills
  for (auto _ : state) {
    double s = stroke();
    state.SetIterationTime(s);
    samples.push_back(s);
  }
  SaveQueue::Flush();
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
}
BENCHMARK(BM_StrokeEndStartingASave)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// libjpeg-turbo alone: RGBX rows to a memory buffer, the saver's settings.
void BareEncode(const uint8_t* rgba, int w, int h, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, out, size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 4;
  c.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgba + size_t(c.next_scanline) * w * 4);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
}

// A painted page with an outline, saved whole, against the bare encode of its two pictures.
void BM_WholeSaveOverBareEncode(benchmark::State& state) {
  TempData data;
  PaintCanvas canvas(kW, kH);
  auto outline = engine::Picture::Create(kW, kH, engine::Color::Clear());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if ((x / 3 + y / 5) % 97 < 3) std::memset(outline->Pixels() + size_t(y) * outline->Pitch() + x * 4 + 3, 255, 1);
  canvas.SetOutline(outline);
  std::mt19937 rng(3);
  for (int s = 0; s < 60; ++s) {
    LineConfiguration line = Crayon(1);
    line.color = KitColor::FromBytes(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    int id = canvas.BeginStroke(line, {float(rng() % kW), float(rng() % kH)});
    for (int k = 0; k < 8; ++k) canvas.ContinueStroke(id, {float(rng() % kW), float(rng() % kH)});
    canvas.EndStroke(id);
  }
  PageConfiguration page("bench");
  SaveRequest request = PageFiles::MakeRequest(page, canvas.Snapshot());
  // The same pixels the saver encodes, made beforehand for the bare encode.
  std::vector<uint8_t> composite = canvas.CompositePixels();
  const int tw = request.thumbnailWidth, th = request.thumbnailHeight;
  std::vector<uint8_t> thumb(size_t(tw) * th * 4);
  PageFiles::MakeThumbnail(composite.data(), kW, kH, kW * 4, thumb.data(), tw, th);
  double bare = 1e9, whole = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    BareEncode(composite.data(), kW, kH, &out, &size);
    free(out);
    out = nullptr;
    size = 0;
    BareEncode(thumb.data(), tw, th, &out, &size);
    free(out);
    auto t1 = Clock::now();
    PageFiles::Save(request);
    auto t2 = Clock::now();
    bare = std::min(bare, Seconds(t1 - t0));
    whole = std::min(whole, Seconds(t2 - t1));
    state.SetIterationTime(Seconds(t2 - t1));
  }
  state.counters["bare_encode_ms"] = bare * 1e3;
  state.counters["whole_save_ms"] = whole * 1e3;
  state.counters["ratio"] = whole / bare;
}
BENCHMARK(BM_WholeSaveOverBareEncode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
