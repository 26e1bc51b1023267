// A separate process for tests that need one: another writer of the settings file, a
// process to kill mid-write, or one running under resource limits.
//   settings-write <db> <key> <text>    stores text, exits 0
//   settings-get <db> <key>             prints the text stored (nothing if none)
//   settings-loop <db>                  forever: counter += 1, then prints it once stored
//   atomic-write <file> <bytes> <limit> WriteFileAtomic of <bytes> 'x's under a file size limit
//   analytics-loop <db> <url>           forever: queues event i, then prints i once stored
//   analytics-upload <db> <url>         queues 5 events, prints "queued", uploads, then waits
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "services/Analytics.h"
#include "services/ServicesClient.h"

using engine::SettingsStore;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: wimbly_test_helper "
               "settings-write|settings-get|settings-loop|atomic-write|analytics-loop|analytics-upload ...\n");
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
