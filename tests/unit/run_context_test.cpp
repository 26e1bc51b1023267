// One run's context: its end is the app's shutdown (the last save written, the last upload
// sent), two runs in one process share nothing, and a call with no run does no harm.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "adsdk/AdViews.h"
#include "adsdk/MobileAds.h"
#include "app/run/RunContext.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/NetworkManager.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PageFiles.h"
#include "paintkit/PaintCanvas.h"
#include "paintkit/SaveQueue.h"
#include "services/Analytics.h"
#include "services/ConfigFile.h"
#include "services/RemoteConfig.h"
#include "services/ServicesClient.h"
#include "support/HelperProcess.h"
#include "support/ServicesFixture.h"
#include "support/TempFiles.h"

namespace {

class RunContextTest : public ::testing::Test {
 protected:
  RunContextTest() {
    engine::Platform::SetDataDir(dir.Path());
    engine::SettingsStore::Open(dir / "settings.db");
  }
  ~RunContextTest() override {
    engine::SettingsStore::Close();
    engine::Platform::SetDataDir("");
  }
  testsupport::TempDir dir;
};

TEST_F(RunContextTest, ItsEndWritesTheLastSaveAndSendsTheLastEvents) {
  testsupport::LoopbackServer sink;
  std::atomic<int> batches{0}, events{0};
  sink.Http().Post("/batch", [&](const httplib::Request& request, httplib::Response& response) {
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    ++batches;
    if (!body.is_discarded()) events += static_cast<int>(body["events"].size());
    response.set_content("{}", "application/json");
  });
  paintkit::PageConfiguration page{"cat"};
  {
    app::RunContext run;
    services::ClientOptions options;
    options.storePath = dir / "services.db";
    options.analyticsUrl = sink.Url("/batch");
    options.uploadInterval = 0;
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    ASSERT_TRUE(services::Client::WaitIdle(10));
    for (int i = 0; i < 3; ++i) services::Analytics::LogEvent("last_screen");
    // Held: the save is still waiting when the run ends, as one made in the last frame is.
    paintkit::SaveQueue::SetHeld(true);
    paintkit::PaintCanvas canvas(64, 48);
    paintkit::SaveQueue::Enqueue(page.SavePath(), paintkit::PageFiles::MakeRequest(page, canvas.Snapshot()));
    ASSERT_EQ(paintkit::SaveQueue::Waiting(), 1u);
    ASSERT_FALSE(std::filesystem::exists(page.SavePath()));
  }
  EXPECT_TRUE(std::filesystem::exists(page.SavePath()));
  EXPECT_TRUE(std::filesystem::exists(page.IconSavePath()));
  EXPECT_EQ(batches.load(), 1);
  EXPECT_EQ(events.load(), 3);
}

TEST_F(RunContextTest, TwoRunsInOneProcessShareNothing) {
  services::ConfigFile::Set("ProbeUrl", "http://192.0.2.1/probe");  // refused: answered at once
  {
    app::RunContext first;
    adsdk::MobileAds::SetServerUrl("http://127.0.0.1:9");
    adsdk::MobileAds::RaiseAdEventsOnUnityMainThread(false);
    AdsManager::ShowBanner(true);
    NetworkManager::IsInternetAvailable();
    int closed = 0;
    AdsManager::OnAdClosed.Subscribe([&closed](auto*, const engine::EventArgs&) { ++closed; });
    services::ClientOptions options;
    options.storePath = dir / "first.db";
    services::Client::Configure(options);
    services::Client::CheckAndFixDependencies(nullptr);
    services::RemoteConfig::SetDefaultsAsync({{"screens_free", int64_t{4}}}, nullptr);
    ASSERT_TRUE(services::Client::WaitIdle(10));
    ASSERT_EQ(services::RemoteConfig::GetValue("screens_free").LongValue(), 4);
    ASSERT_EQ(adsdk::MobileAds::ServerUrl(), "http://127.0.0.1:9");
    ASSERT_TRUE(AdsManager::IsBannerVisible());
    ASSERT_TRUE(NetworkManager::LastAnswer().has_value());
    ASSERT_TRUE(AdsManager::OnAdClosed.HasSubscribers());
  }
  app::RunContext second;
  EXPECT_EQ(adsdk::MobileAds::ServerUrl(), "");
  EXPECT_TRUE(adsdk::MobileAds::RaisesEventsOnMainThread());
  EXPECT_FALSE(adsdk::MobileAds::Started());
  EXPECT_FALSE(AdsManager::IsBannerVisible());
  EXPECT_EQ(AdsManager::client(), nullptr);
  EXPECT_FALSE(AdsManager::OnAdClosed.HasSubscribers());
  EXPECT_FALSE(NetworkManager::LastAnswer().has_value());
  EXPECT_FALSE(services::Client::Ready());
  EXPECT_EQ(services::Client::Options().storePath, "");
  EXPECT_EQ(services::RemoteConfig::GetValue("screens_free").GetSource(), services::ConfigValue::Source::Static);
  EXPECT_EQ(paintkit::SaveQueue::Finished(), 0u);
  services::ConfigFile::Clear();
}

// The ads' banner is an object of the world. In the app the world ends first and takes it;
// where a run ends while its world lives (a test), the banner goes with the run.
TEST_F(RunContextTest, TheAdsViewsGoWithTheWorldOrWithTheRun) {
  for (bool worldFirst : {true, false}) {
    SCOPED_TRACE(worldFirst ? "the world ends first" : "the run ends first");
    auto run = std::make_unique<app::RunContext>();
    auto world = std::make_unique<engine::World>();
    AdsManager::Initialize();  // the controller; with no ad location nothing is asked for
    GoogleAdmobController* controller = AdsManager::client();
    ASSERT_NE(controller, nullptr);
    auto content = std::make_shared<adsdk::AdContent>();
    content->creative = engine::Picture::Create(64, 16, engine::Color::White());
    controller->bannerView =
        std::make_unique<adsdk::BannerView>("banner-unit", adsdk::AdSize{320, 50}, adsdk::AdPosition::Bottom);
    controller->bannerView->LoadAd(content);
    world->Step(1.0 / 60);
    ASSERT_NE(engine::GameObject::Find("BannerAd"), nullptr);
    if (worldFirst) {
      world.reset();
      run.reset();  // its banner's handle reads empty: nothing of the world is touched
    } else {
      run.reset();
      world->Step(1.0 / 60);
      EXPECT_EQ(engine::GameObject::Find("BannerAd"), nullptr);
    }
  }
}

// A process with no run at all (the helper makes none): every facade answers, nothing crashes,
// and a drawing handed to the save queue is still written.
TEST_F(RunContextTest, FacadesWithNoRunDoNoHarm) {
  testsupport::Helper helper({"no-run", dir.Path()});
  ASSERT_GT(helper.pid, 0);
  std::string output;
  while (helper.Read(output, 20000)) {
  }
  int status = helper.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output, "online\nad: No ad client in this run\ndone\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "Saves/cat.jpg"));
}

}  // namespace
