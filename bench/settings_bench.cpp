// What a settings read and a durable settings write cost (the write includes its fsync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/SettingsStore.h"

namespace {

struct BenchDb {
  std::filesystem::path dir;
  BenchDb() {
    std::string templ = (std::filesystem::temp_directory_path() / "wimbly-bench-XXXXXX").string();
    dir = ::mkdtemp(templ.data());
    engine::SettingsStore::Open((dir / "settings.db").string());
  }
  // The store is closed before its folder goes, so the database file is not deleted while open.
  ~BenchDb() {
    engine::SettingsStore::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// All 100 keys exist before timing and the index wraps from 99 to 0, so each read finds a stored
// value. Building the key string is part of the measured time.
void BM_SettingsGetInt(benchmark::State& state) {
  BenchDb db;
  for (int i = 0; i < 100; ++i) engine::SettingsStore::SetInt("key" + std::to_string(i), i);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine::SettingsStore::GetInt("key" + std::to_string(i++ % 100)));
}
BENCHMARK(BM_SettingsGetInt);

void BM_SettingsSetIntDurable(benchmark::State& state) {
  BenchDb db;
  int32_t i = 0;
  // The value differs on every pass, so no write repeats the stored one.
  for (auto _ : state) engine::SettingsStore::SetInt("counter", ++i);
}
BENCHMARK(BM_SettingsSetIntDurable);

}  // namespace
