// A label given a text of ten million characters (a broken or hostile translation) in a
// 1280 x 720 window: the time of its first frame and the memory it takes at its peak
// (peak_MiB, the rise of the process's peak resident size). Goal: bounded by what the box
// shows, whatever the length: a few megabytes, not hundreds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

constexpr size_t kChars = 10'000'000;

// The process's resident size now and at its peak, in KiB; the peak restarts from now.
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == field) {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}
void RestartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

enum Shape { kWords, kOneWord, kOneLine, kManyLines };

std::string MakeText(Shape shape) {
  std::string text;
  text.reserve(kChars);
  const std::string words = "the quick brown fox jumps over the lazy dog ";
  const std::string arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 ";
  while (text.size() < kChars) {
    switch (shape) {
      case kWords:
        text += text.size() % 7 ? words : arabic;
        break;
      case kOneWord:
        text += "abcdefghij";
        break;
      case kOneLine:
        text += words;
        break;
      case kManyLines:
        text += "line of text\n";
        break;
    }
  }
  return text;
}

void HugeText(benchmark::State& state, Shape shape, bool wrapping) {
  const std::string text = MakeText(shape);
  for (auto _ : state) {
    state.PauseTiming();
    World world;
    Renderer renderer({.headless = true, .width = 1280, .height = 720});
    renderer.Attach(world);
    world.CreateObject("Main Camera")->AddComponent<Camera>();
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* go = world.CreateObject("Label", canvas->GetTransform());
    RectTransform::Of(go)->SetSize({1600, 400});
    auto* label = go->AddComponent<Text>();
    label->fontSize = 48;
    label->wrapping = wrapping;
    label->text = text;
    const long before = StatusKiB("VmRSS:");
    RestartPeak();
    state.ResumeTiming();
    world.Step(1.0 / 60);
    state.PauseTiming();
    state.counters["peak_MiB"] = double(StatusKiB("VmHWM:") - before) / 1024;
    benchmark::DoNotOptimize(label->RenderedTexture());
    state.ResumeTiming();
  }
}

void BM_HugeTextWrappedWords(benchmark::State& state) { HugeText(state, kWords, true); }
void BM_HugeTextWrappedOneWord(benchmark::State& state) { HugeText(state, kOneWord, true); }
void BM_HugeTextUnwrappedLine(benchmark::State& state) { HugeText(state, kOneLine, false); }
void BM_HugeTextManyLines(benchmark::State& state) { HugeText(state, kManyLines, true); }
BENCHMARK(BM_HugeTextWrappedWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeTextWrappedOneWord)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeTextUnwrappedLine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HugeTextManyLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
