// The services' cost on the main thread: a frame (engine step, remote getters read by 20
// behaviours, one analytics event) while nothing runs, while a fetch is in flight and while an
// upload is in flight, each against a loopback server that holds its answer. Goal: the three
// cost the same. And the start-up chain's part on the main thread (InitializeApp and the
// continuations it hands back). Goal: under 5 ms.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Platform.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/BackEnds.h"
#include "game/core/FirebaseManager.h"
#include "game/core/FirebaseWrapperAndroid.h"
#include "services/Analytics.h"
#include "services/RemoteConfig.h"
#include "services/ServicesClient.h"

namespace {

using namespace std::chrono_literals;

// The folder lives as long as the benchmark function. Declared first there, it is destroyed last,
// after the server that follows it.
struct Folder {
  std::filesystem::path dir;
  Folder() {
    std::string templ = (std::filesystem::temp_directory_path() / "wimbly-bench-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, hence the writable data() of a local string, and
    // creates the directory, so runs side by side never share one.
    dir = ::mkdtemp(templ.data());
  }
  ~Folder() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, so the destructor doesn't throw
    // over it.
    std::filesystem::remove_all(dir, ec);
  }
};

// Holds every request until released; says when one has arrived.
struct HoldingServer {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false, arrived = false;
  HoldingServer() {
    auto hold = [this](const httplib::Request&, httplib::Response& res) {
      // The wait below lets go of this mutex, so WaitArrived can read the flag while the request
      // is still being held.
      std::unique_lock lock(mutex);
      arrived = true;
      cv.notify_all();
      // Sixty seconds is the longest hold. After that, or on release, the answer is a 503, so no
      // benchmark ever gets a successful reply.
      cv.wait_for(lock, 60s, [this] { return released; });
      res.status = 503;
    };
    http.Get("/config.json", hold);
    http.Post("/batch", hold);
    // The system picks a free port. Binding comes before the listening thread starts, so port is
    // already final when Url() uses it.
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(1ms);
  }
  bool WaitArrived() {
    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping, so a request that came in earlier returns true at
    // once. False means ten seconds passed without one.
    return cv.wait_for(lock, 10s, [this] { return arrived; });
  }
  // Release comes before stop and join: a handler still waiting would otherwise keep the listening
  // thread from finishing until its 60 s ran out.
  ~HoldingServer() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
    http.stop();
    thread.join();
  }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// Reads three settings a frame. Summing them, the string through its size, gives DoNotOptimize one
// value that depends on every getter.
class ReadsSettings : public engine::Behaviour {
 protected:
  void Update() override {
    IFirebaseWrapper* w = FirebaseManager::Instance();
    benchmark::DoNotOptimize(w->ScreensFree() + w->InterstitialAdsFrequence() + w->AdmobBannerId().size());
  }
};

// A plain enum, so its values convert to the integers that Arg() takes and compare directly with
// state.range(0).
enum Busy { kIdle = 0, kFetching = 1, kUploading = 2 };

void BM_ServicesFrame(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  Folder folder;
  engine::Platform::SetDataDir(folder.dir.string());
  engine::SettingsStore::Open((folder.dir / "settings.db").string());
  HoldingServer server;
  BackEnds backEnds;
  services::ClientState run;
  services::ClientOptions options;
  options.storePath = (folder.dir / "services.db").string();
  options.inboxDir = (folder.dir / "inbox").string();
  options.transferTimeout = 60;
  options.uploadInterval = 0;
  options.exitWait = 0.1;
  if (state.range(0) == kFetching) options.remoteConfigUrl = server.Url("/config.json");
  options.analyticsUrl = server.Url("/batch");  // events are recorded only while an address is set
  services::Client::Configure(options);
  FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperAndroid>());
  FirebaseManager::InitializeApp();
  services::Client::WaitIdle(5);
  engine::MainThread::RunPending();
  if (state.range(0) == kUploading) {
    for (int i = 0; i < 100; ++i) services::Analytics::LogEvent("queued");
    services::Analytics::UploadNow();
  }
  if (state.range(0) != kIdle && !server.WaitArrived()) state.SkipWithError("the request never arrived");

  {
    engine::World world;
    for (int i = 0; i < 20; ++i) engine::CreateGameObject("Reader")->AddComponent<ReadsSettings>();
    for (int i = 0; i < 200; ++i) engine::CreateGameObject("Thing");
    world.Step(1.0 / 60);
    for (auto _ : state) {
      world.Step(1.0 / 60);
      services::Analytics::LogEvent("screen_views", {{"screen_count", int64_t{1}}});
    }
  }
  state.SetLabel(state.range(0) == kIdle       ? "idle"
                 : state.range(0) == kFetching ? "fetch in flight"
                                               : "upload in flight");
  services::Client::Shutdown();
  engine::MainThread::Clear();
  engine::SettingsStore::Close();
  engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
}
BENCHMARK(BM_ServicesFrame)->Arg(kIdle)->Arg(kFetching)->Arg(kUploading)->Unit(benchmark::kMicrosecond);

void BM_StartupChainOnMainThread(benchmark::State& state) {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  Folder folder;  // removed after the timing: each run starts on a store of its own
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::path dir = folder.dir / std::to_string(++run);
    std::filesystem::create_directories(dir);
    engine::Platform::SetDataDir(dir.string());
    std::optional<BackEnds> backEnds;  // what a new process holds
    std::optional<services::ClientState> run;
    backEnds.emplace();
    run.emplace();
    services::ClientOptions options;
    options.storePath = (dir / "services.db").string();
    options.inboxDir = (dir / "inbox").string();
    services::Client::Configure(options);
    state.ResumeTiming();
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperAndroid>());
    FirebaseManager::InitializeApp();
    state.PauseTiming();
    services::Client::WaitIdle(5);
    state.ResumeTiming();
    engine::MainThread::RunPending();  // the continuations the chain hands back
    state.PauseTiming();
    run.reset();
    backEnds.reset();
    state.ResumeTiming();
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
}
BENCHMARK(BM_StartupChainOnMainThread)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
