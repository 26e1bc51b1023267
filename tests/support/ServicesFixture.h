#pragma once
// The services tests' world: a loopback HTTP server started by the test (127.0.0.1 only), a
// fresh services store in a temporary folder, a clock the test sets, every log line kept, and
// runs of the client that end in a settled state (all worker jobs and their main-thread
// continuations done), so each case reads the same however the threads were scheduled.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/BackEnds.h"
#include "game/core/FirebaseManager.h"
#include "game/core/FirebaseWrapperAndroid.h"
#include "services/Analytics.h"
#include "services/ConfigFile.h"
#include "services/Http.h"
#include "services/Messaging.h"
#include "services/RemoteConfig.h"
#include "services/ServicesClient.h"
#include "support/TempFiles.h"

namespace testsupport {

class LoopbackServer {
 public:
  LoopbackServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be missed, and the join would wait for ever.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  httplib::Server& Http() { return server_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Port() const { return port_; }
  // A handler that stalls until the test ends (a slow server).
  void Stall() {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::SetDataDir(dir.Path());
    engine::SettingsStore::Open(dir / "settings.db");
    engine::Log::SetHook([this](engine::LogLevel, std::string_view line) {
      std::lock_guard lock(logMutex);
      log.emplace_back(line);
    });
    options.storePath = dir / "services.db";
    options.inboxDir = dir / "inbox";
    options.connectTimeout = 1;
    options.transferTimeout = 2;
    options.uploadInterval = 0;
    options.inboxInterval = 0;
    options.retryDelay = 0.01;
    options.retryDelayMax = 0.02;
    options.uploadAttempts = 3;
    now = 1'800'000'000;
    FreshRun();
  }
  void TearDown() override {
    services::Client::Shutdown();
    run.reset();
    backEnds.reset();
    engine::MainThread::Clear();
    engine::Log::SetHook(nullptr);
    engine::SettingsStore::Close();
  }
  // What a new process would hold in memory: back-ends and a services state of their own, on
  // the test's clock.
  void FreshRun() {
    run.reset();
    backEnds.reset();
    backEnds.emplace();
    run.emplace();
    services::Client::SetClock([this] { return now.load(); });
  }
  // Runs worker jobs and main-thread continuations until neither has anything left.
  static void Settle() {
    for (int i = 0; i < 6; ++i) {
      services::Client::WaitIdle(10);
      engine::MainThread::RunPending();
    }
  }
  // One start of the app's back-end, settled.
  FirebaseWrapperAndroid& StartRun() {
    services::Client::Configure(options);
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperAndroid>());
    FirebaseManager::InitializeApp();
    Settle();
    return static_cast<FirebaseWrapperAndroid&>(*FirebaseManager::Instance());
  }
  // The process ends and a new one starts later.
  FirebaseWrapperAndroid& Restart(int64_t secondsLater) {
    services::Client::Shutdown();
    FreshRun();
    now += secondsLater;
    ClearLog();
    return StartRun();
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(logMutex);
    return log;
  }
  void ClearLog() {
    std::lock_guard lock(logMutex);
    log.clear();
  }
  bool Logged(const std::string& needle) {
    for (auto& l : Log())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  // The lines appear in this order (others may come between).
  ::testing::AssertionResult LoggedInOrder(const std::vector<std::string>& lines) {
    auto all = Log();
    size_t at = 0;
    for (const std::string& want : lines) {
      while (at < all.size() && all[at] != want) ++at;
      if (at == all.size()) return ::testing::AssertionFailure() << "missing or out of order: \"" << want << "\"";
      ++at;
    }
    return ::testing::AssertionSuccess();
  }

  TempDir dir;
  std::optional<BackEnds> backEnds;  // outlives the services' workers, which use it
  std::optional<services::ClientState> run;
  services::ClientOptions options;
  std::atomic<int64_t> now{0};
  std::mutex logMutex;
  std::vector<std::string> log;
};

}  // namespace testsupport
