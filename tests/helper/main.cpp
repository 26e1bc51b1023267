// A separate process for tests that need one: another writer of the settings file, a
// process to kill mid-write, or one running under resource limits.
//   settings-write <db> <key> <text>    stores text, exits 0
//   settings-get <db> <key>             prints the text stored (nothing if none)
//   settings-loop <db>                  forever: counter += 1, then prints it once stored
//   atomic-write <file> <bytes> <limit> WriteFileAtomic of <bytes> 'x's under a file size limit
//   analytics-loop <db> <url>           forever: queues event i, then prints i once stored
//   analytics-upload <db> <url>         queues 5 events, prints "queued", uploads, then waits
//   no-run <dir>                        calls the run's facades with no run context (data in
//                                       dir), prints "done" and what the ad load answered
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"
#include "engine/base/MainThread.h"
#include "engine/base/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/NetworkManager.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PageFiles.h"
#include "paintkit/PaintCanvas.h"
#include "paintkit/SaveQueue.h"
#include "services/Analytics.h"
#include "services/RemoteConfig.h"
#include "services/ServicesClient.h"

using engine::SettingsStore;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: wimbly_test_helper "
               "settings-write|settings-get|settings-loop|atomic-write|analytics-loop|analytics-upload|no-run ...\n");
  return 2;
}

// write(2), not stdio: a line must be in the pipe before the next store begins.
void PrintLine(const std::string& text) {
  std::string line = text + "\n";
  for (size_t done = 0; done < line.size();) {
    ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) std::_Exit(3);
    done += size_t(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "settings-write" && argc == 5) {
    SettingsStore::Open(argv[2]);
    SettingsStore::SetString(argv[3], argv[4]);
    SettingsStore::Close();
    return 0;
  }
  if (command == "settings-get" && argc == 4) {
    SettingsStore::Open(argv[2]);
    if (SettingsStore::HasKey(argv[3])) PrintLine(SettingsStore::GetString(argv[3]));
    SettingsStore::Close();
    return 0;
  }
  if (command == "settings-loop" && argc == 3) {
    SettingsStore::Open(argv[2]);
    for (int32_t i = SettingsStore::GetInt("counter", 0) + 1;; ++i) {
      SettingsStore::SetInt("counter", i);
      PrintLine(std::to_string(i));
    }
  }
  if (command == "analytics-loop" && argc == 4) {
    services::ClientState run;  // never ends: the test kills this process
    services::ClientOptions options;
    options.storePath = argv[2];
    options.analyticsUrl = argv[3];  // events are only recorded while an address is set
    options.maxQueuedEvents = 1000000;
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    services::Client::WaitIdle(10);
    for (int64_t i = 1;; ++i) {
      services::Analytics::LogEvent("loop", {{"i", i}});
      PrintLine(std::to_string(i));
    }
  }
  if (command == "no-run" && argc == 3) {
    engine::Platform::SetDataDir(argv[2]);
    paintkit::PaintCanvas canvas(64, 48);
    paintkit::PageConfiguration page{"cat"};
    paintkit::SaveQueue::Enqueue(page.SavePath(), paintkit::PageFiles::MakeRequest(page, canvas.Snapshot()));
    paintkit::SaveQueue::Flush();
    paintkit::SaveQueue::Close();
    services::Client::Configure({});
    services::Client::CheckAndFixDependencies(nullptr);
    services::Client::Post([] { PrintLine("a job ran"); });
    services::Client::WaitIdle(1);
    services::Analytics::LogEvent("nobody");
    services::RemoteConfig::FetchAsync(0, nullptr);
    services::Client::Shutdown(services::Analytics::UploadRound);
    adsdk::MobileAds::SetServerUrl("http://127.0.0.1:9");
    adsdk::MobileAds::LoadContent("unit", {}, {}, [](auto, std::optional<adsdk::AdError> error) {
      PrintLine("ad: " + (error ? error->message : std::string("loaded")));
    });
    adsdk::ConsentInformation::Update({}, nullptr);
    AdsManager::Initialize();
    AdsManager::ShowBanner(true);
    AdsManager::ShowInterstitial();
    AdsManager::OnAdClosed.Subscribe([](auto*, const engine::EventArgs&) {});
    NetworkManager::CheckAsync([](bool online) { PrintLine(online ? "online" : "offline"); });
    engine::MainThread::RunPending();
    PrintLine(std::string("done") + (AdsManager::client() || AdsManager::IsBannerVisible() ? " with state" : ""));
    return 0;
  }
  if (command == "analytics-upload" && argc == 4) {
    services::ClientState run;  // never ends: the test kills this process
    services::ClientOptions options;
    options.storePath = argv[2];
    options.analyticsUrl = argv[3];
    options.uploadInterval = 0;
    options.transferTimeout = 60;
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    services::Client::WaitIdle(10);
    for (int64_t i = 0; i < 5; ++i) services::Analytics::LogEvent("upload", {{"i", i}});
    PrintLine("queued");
    services::Analytics::UploadNow();
    ::pause();  // killed while the server holds the batch
    return 0;
  }
  if (command == "atomic-write" && argc == 5) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(std::strtoull(argv[4], nullptr, 10));
    std::signal(SIGXFSZ, SIG_IGN);  // so an oversize write fails with EFBIG instead of killing us
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    std::string bytes(std::strtoull(argv[3], nullptr, 10), 'x');
    return engine::Platform::WriteFileAtomic(argv[2], bytes) ? 0 : 1;
  }
  return Usage();
}
