// Ads end to end inside one process: our ad client against a loopback ad location, the ad
// controller's retry waits and events, the facade's offline fallback screen with its probe,
// consent, the ads notice, and taps on ads going through the parental gate. The world steps
// simulated frames; only the loopback transfers run in real time, and every wait for them is
// bounded.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/AdViews.h"
#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/MainThread.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/ConsentForm.h"
#include "game/monetisation/NetworkManager.h"
#include "game/monetisation/NoInternetAdDialog.h"
#include "game/monetisation/PortraitBannerScreen.h"
#include "game/monetisation/WhyShowAdsDialogController.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "services/ConfigFile.h"
#include "services/Http.h"
#include "support/AdsFixture.h"
#include "support/ServicesFixture.h"
#include "support/TempFiles.h"
#include "support/ThreadLimit.h"

using namespace engine;

namespace {

// Serve puts this link into both ad lists, and the tap tests compare it with what reached the link
// opener.
const char* const kLink = "https://play.google.com/store/apps/details?id=com.fernhook.wimbly.puzzlepals";

// A file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small real PNG creative.
std::string PngBytes(int w, int h) {
  // The folder is local to the call: the bytes are read back before its destructor removes the
  // file.
  testsupport::TempDir dir;
  auto picture = Picture::Create(w, h, Color::FromBytes(255, 210, 63));
  std::string path = dir / "c.png";
  IMG_SavePNG(picture->Surface(), path.c_str());
  return FileBytes(path);
}

// The ad location: answers set per path by the test (status and body); anything else is 404.
class AdLocation {
 public:
  AdLocation() {
    server.Http().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      if (stalled.count(req.path)) {  // set before the server is used
        server.Stall();
        res.status = 503;
        return;
      }
      std::lock_guard lock(mutex);
      ++hits[req.path];
      npa[req.path] = req.get_param_value("npa");
      for (auto& [prefix, location] : moved)
        if (req.path.rfind(prefix, 0) == 0) {
          res.set_redirect(location);
          return;
        }
      auto it = answers.find(req.path);
      if (it == answers.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      res.set_content(it->second.second, "application/octet-stream");
    });
  }
  void Set(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex);
    answers[path] = {status, std::move(body)};
  }
  void Clear() {
    std::lock_guard lock(mutex);
    answers.clear();
  }
  // A working location for the two test units.
  void Serve(const std::string& interstitialId, const std::string& bannerId, double minDisplay = 2) {
    const std::string creative = PngBytes(64, 36);
    Set("/ad.png", 200, creative);
    Set("/banner.png", 200, PngBytes(160, 20));
    Set("/" + adsdk::MobileAds::ListFileName(interstitialId), 200,
        "{\"ads\":[{\"image\":\"ad.png\",\"link\":\"" + std::string(kLink) +
            "\",\"minDisplaySeconds\":" + std::to_string(minDisplay) + "}]}");
    Set("/" + adsdk::MobileAds::ListFileName(bannerId), 200,
        "{\"ads\":[{\"image\":\"banner.png\",\"link\":\"" + std::string(kLink) + "\"}]}");
  }
  std::string Url() const { return server.Url(""); }
  std::mutex mutex;
  std::map<std::string, std::pair<int, std::string>> answers;
  std::map<std::string, int> hits;
  std::map<std::string, std::string> npa;    // the last request's npa parameter, by path
  std::set<std::string> stalled;             // paths that hang until the test ends
  std::map<std::string, std::string> moved;  // paths starting so answer 302 to the address given
  // Last, so it stops first: an ad load still in flight when the test ends (the run ends after
  // the location) is answered, or refused, before the tables above go.
  testsupport::LoopbackServer server;
};

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Init(false);
    Platform::SetDataDir(dir.Path());
    Platform::SetRegionOverride("US");
    SettingsStore::Open(dir / "settings.db");
    services::ConfigFile::Clear();
    testsupport::InstallFakeServices(values, recorded);
    Links::SetAllowedHosts({});
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    StoreLinks::Configure();
    scenes::RegisterDialogTemplates();
    world.RegisterScene("Game", [this] {
      scenes::BuildPersistentObjects();
      scenes::BuildCameraAndEvents(Color::White());
      BuildScope build;
      sceneCanvas = scenes::BuildCanvas("Canvas")->GetGameObject();
    });
    world.LoadScene("Game");
    world.Step(kDt);
    // The probe asks a loopback page that the test turns on and off.
    probe.Set("/probe", 200, "<html>online</html>");
    services::ConfigFile::Set("ProbeUrl", probe.Url() + "/probe");
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    testsupport::ForgetAdsRun();
    Links::SetOpener(nullptr);
    Links::SetAllowedHosts({});
    Platform::SetRegionOverride("");
    FirebaseManager::SetInstance(nullptr);
    AnalyticsManager::SetInstance(nullptr);
    SettingsStore::Close();
  }

  static constexpr double kDt = 0.05;
  // Steps frames of dt until pred holds; false after 5 s of real time (the loopback
  // transfers are the only thing that takes real time).
  bool Until(const std::function<bool()>& pred, double dt = 0.001) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      world.Step(dt);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  bool UntilLog(const std::string& line, int count = 1) {
    return Until([&] { return log.Count(line) >= count; });
  }
  void Run(double seconds, double dt = kDt) {
    for (double t = 0; t < seconds - 1e-9; t += dt) world.Step(dt);
  }
  // The ad client alone, started on the loopback location (no ad is asked for before).
  void StartClient() {
    adsdk::MobileAds::SetServerUrl(ads.Url());
    adsdk::MobileAds::Initialize(nullptr);
    ASSERT_TRUE(Until([] { return adsdk::MobileAds::Started(); }));
  }
  void StartAds() {
    services::ConfigFile::Set("AdServerUrl", ads.Url());
    AdsManager::Initialize();
  }
  static GameObject* Find(const char* name) { return GameObject::Find(name); }
  static void Press(const char* name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    Button* b = go->GetComponent<Button>();
    ASSERT_NE(b, nullptr) << name;
    b->onClick.Invoke();
  }
  // Answers the open gate: rightly, or with a wrong number.
  void AnswerGate(bool right) {
    GameObject* go = Find("ParentalControl");
    ASSERT_NE(go, nullptr);
    auto* gate = go->GetComponent<ParentalControlDialogController>();
    world.Step(kDt);  // the question is asked at its start
    if (right)
      gate->CorrectOption_Clicked();
    else
      gate->IncorrectOption_Clicked();
    Run(1);
  }

  testsupport::TempDir dir;
  testsupport::LogLines log;
  Renderer renderer{{.headless = true, .width = 640, .height = 360}};
  app::RunContext run;  // a fresh run's ads, probe and services; it ends after the world
  World world;
  GameObject* sceneCanvas = nullptr;
  // Two separate servers, so ads can fail while the probe succeeds or the reverse, and their hits
  // are counted apart.
  AdLocation ads, probe;
  testsupport::RemoteValues* values = nullptr;
  testsupport::RecordedAnalytics* recorded = nullptr;
  std::vector<std::string> opened;
};

// ---- the client's loads --------------------------------------------------------------------

struct BadLocation {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Runs after the server address is set and before the load. Doing nothing here leaves every path
  // at 404.
  std::function<void(AdLocation&, const std::string& unit)> setUp;
  const char* error;  // part of the load error's message
};

class AdLoadFailures : public AdsTest, public ::testing::WithParamInterface<BadLocation> {};

TEST_P(AdLoadFailures, FailWithAMessageAndNeverCrash) {
  const BadLocation& c = GetParam();
  const std::string unit = "unit/1";
  StartClient();
  c.setUp(ads, unit);
  std::optional<adsdk::AdError> error;
  bool done = false;
  adsdk::InterstitialAd::Load(unit, {},
                              [&](std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> e) {
                                EXPECT_EQ(ad, nullptr);
                                error = e;
                                done = true;
                              });
  ASSERT_TRUE(Until([&] { return done; }));
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find(c.error), std::string::npos) << error->message;
}

const std::string kList = "/unit_1.json";
INSTANTIATE_TEST_SUITE_P(
    Client, AdLoadFailures,
    ::testing::Values(
        BadLocation{"NoList", [](AdLocation&, const std::string&) {}, "answered 404"},
        BadLocation{"BrokenList", [](AdLocation& a, const std::string&) { a.Set(kList, 200, "{\"ads\": [ {"); },
                    "not an object"},
        BadLocation{"EmptyList", [](AdLocation& a, const std::string&) { a.Set(kList, 200, "{\"ads\":[]}"); },
                    "not an object"},
        BadLocation{
            "CreativeOutsideTheFolder",
            [](AdLocation& a, const std::string&) { a.Set(kList, 200, "{\"ads\":[{\"image\":\"../secret.png\"}]}"); },
            "plain creative file name"},
        BadLocation{"CreativeMissing",
                    [](AdLocation& a, const std::string&) { a.Set(kList, 200, "{\"ads\":[{\"image\":\"x.png\"}]}"); },
                    "creative answered 404"},
        BadLocation{"CreativeNotAPicture",
                    [](AdLocation& a, const std::string&) {
                      a.Set(kList, 200, "{\"ads\":[{\"image\":\"x.png\"}]}");
                      a.Set("/x.png", 200, "<html>not here</html>");
                    },
                    "not a PNG or JPEG"},
        BadLocation{"CreativeTooLargeByItsHeader",
                    [](AdLocation& a, const std::string&) {
                      a.Set(kList, 200, "{\"ads\":[{\"image\":\"x.png\"}]}");
                      std::string png = PngBytes(4, 4);
                      png[16] = 0, png[17] = 0, png[18] = 0x4e, png[19] = 0x20;  // 20000 px wide
                      a.Set("/x.png", 200, png);
                    },
                    "too large"},
        BadLocation{"CreativeTruncated",
                    [](AdLocation& a, const std::string&) {
                      a.Set(kList, 200, "{\"ads\":[{\"image\":\"x.png\"}]}");
                      a.Set("/x.png", 200, PngBytes(64, 64).substr(0, 60));
                    },
                    "damaged"}),
    [](const ::testing::TestParamInfo<BadLocation>& info) { return std::string(info.param.name); });

// Every thread a browser's pool holds busy: the load fails at once with a message, on the main
// thread, as one without network would (the caller retries later), and holds no thread.
TEST_F(AdsTest, WithNoThreadToBeHadALoadFailsWithAMessage) {
  StartClient();
  ads.Set(kList, 200, "{\"ads\":[{\"image\":\"x.png\"}]}");
  ads.Set("/x.png", 200, PngBytes(8, 8));
  testsupport::ThreadLimit limit(0);
  const unsigned running = engine::Threads::Running();
  std::optional<adsdk::AdError> error;
  bool done = false;
  adsdk::InterstitialAd::Load("unit/1", {},
                              [&](std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> e) {
                                EXPECT_EQ(ad, nullptr);
                                error = e;
                                done = true;
                              });
  EXPECT_FALSE(done);  // heard on the main thread's next turn, never inside the call
  ASSERT_TRUE(Until([&] { return done; }));
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("No thread for the ad load"), std::string::npos) << error->message;
  EXPECT_EQ(engine::Threads::Running(), running);
}

// A creative is decoded straight to the size it is shown at, never larger than it came and
// never whole: its colours and its transparent parts as they were, in PNG and in JPEG.
TEST_F(AdsTest, CreativesAreDecodedAtTheSizeTheyAreShown) {
  // Left half red, right half blue, the top tenth transparent.
  auto Creative = [](int w, int h, bool jpeg) {
    auto picture = Picture::Create(w, h, Color::FromBytes(220, 30, 30));
    SDL_Rect right{w / 2, 0, w - w / 2, h}, top{0, 0, w, h / 10};
    SDL_FillRect(picture->Surface(), &right, SDL_MapRGBA(picture->Surface()->format, 30, 30, 220, 255));
    if (!jpeg) SDL_FillRect(picture->Surface(), &top, 0);
    testsupport::TempDir dir;
    std::string path = dir / "c";
    if (jpeg)
      IMG_SaveJPG(picture->Surface(), path.c_str(), 90);
    else
      IMG_SavePNG(picture->Surface(), path.c_str());
    return FileBytes(path);
  };
  struct Case {
    const char* name;
    int w, h;
    bool jpeg;
    adsdk::ShownSize shown;
    int expectW, expectH;
  };
  const Case cases[] = {
      {"big PNG in a 16:9 window", 2400, 1600, false, {1280, 720}, 1080, 720},
      {"big JPEG in a 16:9 window", 2400, 1600, true, {1280, 720}, 1080, 720},
      {"big JPEG in a 4:3 window", 4000, 1000, true, {1024, 768}, 1024, 256},
      {"a banner strip", 1440, 180, false, {1280, 90}, 720, 90},
      {"small: never enlarged", 300, 100, false, {1280, 720}, 300, 100},
      {"no size given: whole", 300, 100, true, {}, 300, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto picture = adsdk::MobileAds::DecodeCreative(Creative(c.w, c.h, c.jpeg), &why, c.shown);
    ASSERT_NE(picture, nullptr) << why;
    EXPECT_EQ(picture->Width(), c.expectW);
    EXPECT_EQ(picture->Height(), c.expectH);
    auto at = [&](float fx, float fy) {
      const uint8_t* p =
          picture->Pixels() + int(fy * picture->Height()) * picture->Pitch() + int(fx * picture->Width()) * 4;
      return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    auto near = [](std::array<int, 4> got, std::array<int, 4> want) {
      for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > 12) return false;
      return true;
    };
    EXPECT_TRUE(near(at(0.25f, 0.6f), {220, 30, 30, 255}));
    EXPECT_TRUE(near(at(0.75f, 0.6f), {30, 30, 220, 255}));
    if (!c.jpeg) {
      EXPECT_EQ(at(0.25f, 0.02f)[3], 0);
    }
  }
  std::string why;
  const std::string jpeg = Creative(800, 600, true);
  EXPECT_EQ(adsdk::MobileAds::DecodeCreative(jpeg.substr(0, jpeg.size() / 2), &why, {400, 300}), nullptr);
  EXPECT_EQ(why, "truncated or damaged");
  const std::string png = Creative(800, 600, false);
  EXPECT_EQ(adsdk::MobileAds::DecodeCreative(png.substr(0, png.size() / 2), &why, {400, 300}), nullptr);
  EXPECT_EQ(why, "truncated or damaged");
}

TEST_F(AdsTest, ClientAcceptsOnlySafeLocationsAndNamesListsSafely) {
  // Slashes become underscores while dots and hyphens stay. Without a slash, even
  // "../../etc/passwd" is just one file name inside the ad folder.
  EXPECT_EQ(adsdk::MobileAds::ListFileName("ca-app-pub-1/2"), "ca-app-pub-1_2.json");
  EXPECT_EQ(adsdk::MobileAds::ListFileName("../../etc/passwd"), ".._.._etc_passwd.json");
  EXPECT_TRUE(adsdk::MobileAds::SetServerUrl("https://ads.example.org/house/"));
  // Plain http is accepted for the loopback address, while the same scheme with another host is
  // refused below.
  EXPECT_TRUE(adsdk::MobileAds::SetServerUrl("http://127.0.0.1:8000"));
  for (const char* bad : {"http://ads.example.org/", "file:///etc/", "https://user@ads.example.org/", "ads"}) {
    EXPECT_FALSE(adsdk::MobileAds::SetServerUrl(bad)) << bad;
    // A refused address also drops the one accepted before it: the loopback address was in force
    // until the first bad one.
    EXPECT_EQ(adsdk::MobileAds::ServerUrl(), "") << bad;
  }
}

// ---- the network rule ----------------------------------------------------------------------

// Every road out of the app meets the same rule: https anywhere, plain http only to this
// machine, and a redirect held to it as well. Seen from the transfers that really start: the
// outside address (a documentation address, never routed) is never asked, by any caller.
enum class Caller { Services, AdClient, Probe };
enum class Address { Https, LoopbackHttp, OutsideHttp, RedirectToOutsideHttp };
struct RuleCase {
  Caller caller;
  Address address;
  bool allowed;  // the address is asked; else refused (the caller says so) or not followed
};
class NetworkRule : public AdsTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(NetworkRule, OneRuleForEveryRequest) {
  const RuleCase& c = GetParam();
  const std::string outside = "http://203.0.113.7:8080/wimbly";
  ads.moved["/away"] = outside + "/moved";
  ads.Set("/ok", 200, "<html>fine</html>");
  const std::string loopback = ads.Url();
  const std::string https = "https://127.0.0.1:" + std::to_string(ads.server.Port());
  const std::string address = c.address == Address::Https          ? https + "/ok"
                              : c.address == Address::LoopbackHttp ? loopback + "/ok"
                              : c.address == Address::OutsideHttp  ? outside
                                                                   : loopback + "/away";
  std::mutex mutex;
  std::vector<std::string> transfers;
  WebRequest::SetTransferObserver([&](const std::string& url) {
    std::lock_guard lock(mutex);
    transfers.push_back(url);
  });
  struct StopObserving {
    ~StopObserving() { WebRequest::SetTransferObserver(nullptr); }
  } stop;

  bool refused = false;
  switch (c.caller) {
    case Caller::Services: {
      services::HttpRequest request;
      request.url = address;
      request.connectTimeout = 2;
      refused = !services::HttpSend(request).refused.empty();
      break;
    }
    case Caller::AdClient: {
      if (!adsdk::MobileAds::SetServerUrl(address)) {
        refused = true;
        break;
      }
      adsdk::MobileAds::Initialize(nullptr);
      ASSERT_TRUE(Until([] { return adsdk::MobileAds::Started(); }));
      bool done = false;
      adsdk::InterstitialAd::Load("unit", {}, [&](auto, auto) { done = true; });
      ASSERT_TRUE(Until([&] { return done; }));
      break;
    }
    case Caller::Probe: {
      services::ConfigFile::Set("ProbeUrl", address);
      std::optional<bool> online;
      NetworkManager::CheckAsync([&](bool answer) { online = answer; });
      ASSERT_TRUE(Until([&] { return online.has_value(); }));
      refused = log.Count("ProbeUrl " + address + " is refused") == 1;
      break;
    }
  }
  std::lock_guard lock(mutex);
  for (const std::string& url : transfers) EXPECT_EQ(url.find("203.0.113.7"), std::string::npos) << url;
  const bool asked =
      std::any_of(transfers.begin(), transfers.end(), [&](auto& url) { return url.rfind(address, 0) == 0; });
  EXPECT_EQ(asked, c.allowed || c.address == Address::RedirectToOutsideHttp);
  // Refused outright, said by the caller; a redirect is refused where it is followed.
  EXPECT_EQ(refused, c.address == Address::OutsideHttp ||
                         (c.address == Address::RedirectToOutsideHttp && c.caller == Caller::Services));
}

std::vector<RuleCase> RuleTable() {
  std::vector<RuleCase> rows;
  for (Caller caller : {Caller::Services, Caller::AdClient, Caller::Probe}) {
    rows.push_back({caller, Address::Https, true});
    rows.push_back({caller, Address::LoopbackHttp, true});
    rows.push_back({caller, Address::OutsideHttp, false});
    rows.push_back({caller, Address::RedirectToOutsideHttp, false});
  }
  return rows;
}

std::string RuleName(const ::testing::TestParamInfo<RuleCase>& info) {
  const char* callers[] = {"Services", "AdClient", "Probe"};
  const char* addresses[] = {"Https", "LoopbackHttp", "OutsideHttp", "RedirectToOutsideHttp"};
  return std::string(callers[int(info.param.caller)]) + addresses[int(info.param.address)];
}

INSTANTIATE_TEST_SUITE_P(CallerAndAddress, NetworkRule, ::testing::ValuesIn(RuleTable()), RuleName);

// ---- the controller ------------------------------------------------------------------------

TEST_F(AdsTest, RetryWaitsGrowByFiveAndABannerLoadResetsThem) {
  ads.Serve("other", values->bannerId);  // no list for the interstitial unit: every load fails
  StartAds();
  ASSERT_TRUE(UntilLog("Waiting 5 seconds to retry Ad loading"));
  EXPECT_EQ(log.Count("Interstitial ad failed to load with error: No fill"), 1);
  // Just past the 5 second wait, so the second request goes out. Its failure needs a real
  // transfer, which the UntilLog that follows waits for.
  Run(5.05);
  ASSERT_TRUE(UntilLog("Waiting 10 seconds to retry Ad loading"));
  Run(10.05);
  ASSERT_TRUE(UntilLog("Waiting 15 seconds to retry Ad loading"));
  // The first request and the ones after the 5 and 10 second waits. The 15 second wait has only
  // begun.
  EXPECT_EQ(log.Count("Requesting Interstitial with AdUnitID: interstitial-unit"), 3);
  // The banner loads while the interstitial's 15 second wait is pending. That wait still runs out
  // and brings the fourth request, but its failure is followed by 5 seconds again where growth
  // would have given 20. The count of 2 is needed because the very first wait logged the same
  // line.
  AdsManager::ShowBanner(false);
  ASSERT_TRUE(UntilLog("Banner ad loaded."));
  Run(15.05);
  ASSERT_TRUE(UntilLog("Requesting Interstitial with AdUnitID: interstitial-unit", 4));
  ASSERT_TRUE(UntilLog("Waiting 5 seconds to retry Ad loading", 2));
  EXPECT_EQ(log.Count("Waiting 20 seconds"), 0);
}

TEST_F(AdsTest, ClosingAnInterstitialLoadsTheNextBeforeTheClosedEvent) {
  ads.Serve(values->interstitialId, values->bannerId);
  int closedAt = -1;
  // Stores how many lines were logged when the event fired, so a line with a smaller index was
  // written before it. It stays -1 if the event does not come.
  AdsManager::OnAdClosed.Subscribe([&](auto*, const EventArgs&) { closedAt = static_cast<int>(log.lines.size()); });
  StartAds();
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  AdsManager::ShowInterstitial();
  EXPECT_EQ(log.Count("Interstitial ad opening."), 1);
  EXPECT_EQ(recorded->adViews, 1);
  ASSERT_NE(Find("InterstitialAd"), nullptr);
  Transform* closeAt = Find("InterstitialAd")->GetTransform()->Find("InterstitialAdClose");
  GameObject* close = closeAt ? closeAt->GetGameObject() : nullptr;
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->ActiveSelf());  // no close for a toddler's first taps
  // Closing from code is refused too while the display time runs, not just by the hidden button.
  AdsManager::client()->interstitialAd->Close();
  EXPECT_EQ(log.Count("Interstitial ad closed."), 0);
  Time::SetTimeScale(0);  // the close delay runs in real time
  // Serve's default display time is 2 seconds, and 2.1 passes it. With the time scale at 0, a
  // delay counted in scaled time would not end.
  Run(2.1);
  Time::SetTimeScale(1);
  EXPECT_TRUE(close->ActiveSelf());
  Press("InterstitialAdClose");
  int closedLine = log.Find("Interstitial ad closed.");
  ASSERT_GE(closedLine, 0);
  // The search begins at the closed line, because the request made at start-up would match the
  // same text.
  int nextLoad = log.Find("Requesting Interstitial with AdUnitID", closedLine);
  ASSERT_GE(nextLoad, 0);
  ASSERT_GE(closedAt, 0);
  EXPECT_LT(nextLoad, closedAt);
  // The closed ad's object is gone after the next frame.
  world.Step(kDt);
  EXPECT_EQ(Find("InterstitialAd"), nullptr);
}

TEST_F(AdsTest, BannerTwiceInPortraitRequestsTwoAndTheAdsSwitchShowsNothing) {
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  // Both calls come before a frame is stepped, so the first request is still open when the second
  // replaces it.
  AdsManager::ShowBanner(true);
  AdsManager::ShowBanner(true);
  EXPECT_EQ(log.Count("Requesting Banner with AdUnitID: banner-unit"), 2);
  ASSERT_TRUE(UntilLog("Banner ad loaded."));
  ASSERT_TRUE(Until([] { return GameObject::Find("BannerAd") != nullptr; }));
  // Time for the first request's transfer too (both started together), had it not been dropped.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Frames are needed after the sleep, so that a late result of the dropped request would get the
  // chance to be logged.
  Run(0.5);
  EXPECT_EQ(log.Count("Banner ad loaded."), 1);  // the second replaced the first
  GameObject* banner = Find("BannerAd");
  AdsManager::HideBanner();
  // Hiding deactivates the banner and does not destroy it, so the pointer taken before the call
  // can still be read.
  EXPECT_FALSE(banner->ActiveSelf());

  // An interstitial is already loaded at this point, so it is the switch and not a missing ad that
  // keeps the screen empty. The counts are compared with their values just before, since the
  // banner calls above have already added to them.
  values->adsDisabled = true;
  const int views = recorded->adViews, shows = log.Count("SHOW BANNER");
  AdsManager::ShowInterstitial();
  AdsManager::ShowBanner(false);
  world.Step(kDt);
  EXPECT_EQ(recorded->adViews, views);
  EXPECT_EQ(Find("InterstitialAd"), nullptr);
  EXPECT_EQ(log.Count("Interstitial ad opening."), 0);
  EXPECT_EQ(log.Count("SHOW BANNER"), shows);
}

TEST_F(AdsTest, BannerSizeFollowsTheScreenWidth) {
  const struct {
    int w, h;
    bool portrait;
    int width, height;
  } cases[] = {{1280, 720, false, 1280, 90},
               {1024, 768, false, 1024, 90},
               {320, 480, true, 320, 50},
               {480, 320, false, 480, 48},
               {2208, 1242, true, 1242, 90}};
  for (auto c : cases) {
    adsdk::AdSize s = adsdk::AdSize::Anchored(c.portrait, c.w, c.h);
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h;
  }
}

TEST_F(AdsTest, ATapOnAnAdOpensTheGateAndOnlyARightAnswerReachesTheStore) {
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  AdsManager::ShowInterstitial();
  GameObject* ad = Find("InterstitialAd");
  ASSERT_NE(ad, nullptr);
  Press("InterstitialAdView");
  ASSERT_NE(Find("ParentalControl"), nullptr);
  EXPECT_FALSE(ad->ActiveSelf());  // the gate is not under the ad
  // A wrong answer opens nothing and brings the ad back, so it can be tapped again below.
  AnswerGate(false);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(ad->ActiveSelf());
  Press("InterstitialAdView");
  AnswerGate(true);
  // Compared with the whole list, so a link opened by the earlier wrong answer would show up here.
  EXPECT_EQ(opened, std::vector<std::string>{kLink});
  EXPECT_TRUE(ad->ActiveSelf());
}

// The banner as a finger meets it: a real press and release on the strip at the bottom of the
// screen, while a button of the scene's own canvas waits to be used again afterwards.
TEST_F(AdsTest, ATapOnTheBannerOpensTheGateAndOnlyARightAnswerReachesTheStore) {
  // The input state is static, so touches left by another test would count as presses here.
  Input::Reset();
  struct ResetInput {
    ~ResetInput() { Input::Reset(); }
  } resetInput;  // also when an assertion ends the test early
  // The fixture adds no input hook of its own. This one starts a new input frame on each step, so
  // a press and a release are seen in separate frames.
  world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
  Button* play = nullptr;
  {
    BuildScope build;
    play = scenes::AddPictureButton("PlayButton", sceneCanvas->GetTransform(), "ui/dialogs/close", {0, 0}, {300, 300});
  }
  // The closed event is expected once for each answered gate, whether the answer was right or
  // wrong.
  int closed = 0;
  AdsManager::OnAdClosed.Subscribe([&](auto*, const EventArgs&) { ++closed; });
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  AdsManager::ShowBanner(false);
  ASSERT_TRUE(Until([] {
    GameObject* b = GameObject::Find("BannerAd");
    return b && b->ActiveSelf();
  }));
  GameObject* banner = Find("BannerAd");
  auto tapBanner = [&] {
    const Vec2 at{320, 360 - 4};  // the bottom rows of the screen are the banner's
    // Checks the aim first. Screen y grows downwards, so 356 is four rows above the bottom edge,
    // and a banner placed elsewhere would make the tap miss without a trace.
    ASSERT_TRUE(RectTransform::Of(Find("BannerAdView"))->ContainsScreenPoint(at));
    Input::MouseDown(at);
    // A frame between press and release lets the event system see the two as separate steps of one
    // tap.
    world.Step(kDt);
    Input::MouseUp(at);
    world.Step(kDt);
  };

  tapBanner();
  EXPECT_EQ(log.Count("Banner ad recorded a click."), 1);
  ASSERT_NE(Find("ParentalControl"), nullptr);
  EXPECT_FALSE(banner->ActiveSelf());  // nothing of the ad over the gate
  EXPECT_TRUE(opened.empty());
  AnswerGate(false);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Find("ParentalControl"), nullptr);
  EXPECT_TRUE(banner->ActiveSelf());
  // The child's button must not stay disabled once the gate has gone, even after a wrong answer.
  EXPECT_TRUE(play->interactable);
  EXPECT_EQ(closed, 1);

  tapBanner();
  ASSERT_NE(Find("ParentalControl"), nullptr);
  AnswerGate(true);
  EXPECT_EQ(opened, std::vector<std::string>{kLink});
  EXPECT_EQ(Find("ParentalControl"), nullptr);
  EXPECT_TRUE(banner->ActiveSelf());
  EXPECT_EQ(closed, 2);
  // Back from the store, the child's screen works again.
  EXPECT_TRUE(play->interactable);

  // A banner hidden while the gate is open stays hidden when the gate goes.
  tapBanner();
  // Closing the gate normally brings the banner back, as the two taps before showed. A hide
  // request in the meantime has to win over that.
  AdsManager::HideBanner();
  AnswerGate(false);
  EXPECT_FALSE(banner->ActiveSelf());
  // Still the single link from the right answer.
  EXPECT_EQ(opened.size(), 1u);
}

// ---- the banner-aware layout ---------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // The settings of the case: whether the run has ads at all, the remote switch that turns ads
  // off, and whether the content keeps its height.
  bool gameWithAds, adsSwitch, keepHeight;
  // The expected result: whether the content's bottom edge moves up, and whether a banner is
  // requested.
  bool moved, requested;
};
class PortraitBannerLayout : public AdsTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PortraitBannerLayout, ReservesTheBannersHeightAndAsksForAPortraitBanner) {
  const LayoutCase& c = GetParam();
  if (!c.gameWithAds) {
    services::ConfigFile::Set("ShowAds", "False");
    GameMaster::instance()->LoadSettings();
  }
  values->adsDisabled = c.adsSwitch;
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  constexpr float kPlaceholder = 150;
  RectTransform *content = nullptr, *placeholder = nullptr;
  PortraitBannerScreen* screen = nullptr;
  {
    BuildScope build;
    GameObject* go = CreateGameObject("Content", sceneCanvas->GetTransform());
    content = RectTransform::Of(go);
    content->SetAnchors({0, 0}, {1, 1});
    content->SetSizeDelta({0, 0});
    GameObject* bannerArea = CreateGameObject("BannerPlaceholder", sceneCanvas->GetTransform());
    placeholder = RectTransform::Of(bannerArea);
    placeholder->SetAnchors({0, 0}, {1, 0});
    placeholder->SetPivot({0.5f, 0});
    placeholder->SetSizeDelta({0, kPlaceholder});
    screen = sceneCanvas->AddComponent<PortraitBannerScreen>();
    screen->Content = content;
    screen->Banner = placeholder;
    screen->SetKeepHeight(c.keepHeight);
  }
  const Rect before = content->LocalRect();
  const Vec2 top = content->OffsetMax();
  world.Step(kDt);  // the screen starts
  // The banner is asked for once the client has started (and consent allows it).
  if (c.requested)
    ASSERT_TRUE(UntilLog("Requesting Banner with AdUnitID: banner-unit"));
  else
    Run(0.5);

  const Rect after = content->LocalRect();
  EXPECT_FLOAT_EQ(after.y, before.y + (c.moved ? kPlaceholder : 0));  // the bottom edge
  EXPECT_FLOAT_EQ(after.y + after.height, before.y + before.height);  // the top stays
  EXPECT_EQ(content->OffsetMin(), (Vec2{0, c.moved ? kPlaceholder : 0}));
  EXPECT_EQ(content->OffsetMax(), top);
  EXPECT_EQ(screen->IsBannerVisible(), c.gameWithAds);
  EXPECT_EQ(AdsManager::IsBannerVisible(), c.gameWithAds);
  EXPECT_EQ(log.Count("Requesting Banner with AdUnitID: banner-unit"), c.requested ? 1 : 0);
  if (c.requested) {
    ASSERT_NE(AdsManager::client()->bannerView, nullptr);
    const adsdk::AdSize portrait = adsdk::AdSize::Anchored(true, 640, 360);
    EXPECT_EQ(AdsManager::client()->bannerView->Size().width, portrait.width);
    EXPECT_EQ(AdsManager::client()->bannerView->Size().height, portrait.height);
  } else {
    EXPECT_EQ(AdsManager::client()->bannerView, nullptr);
  }
}

// The remote ads switch is not asked by the layout: the space is
// reserved and a portrait banner asked for in every case.
INSTANTIATE_TEST_SUITE_P(Screen, PortraitBannerLayout,
                         ::testing::Values(LayoutCase{"AdsOn", true, false, false, true, true},
                                           LayoutCase{"RemoteAdsSwitchOn", true, true, false, true, true},
                                           LayoutCase{"KeepHeight", true, false, true, false, true},
                                           LayoutCase{"NoAdsForTheRun", false, false, false, false, false}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ConsentRequiredLoadsNothingUntilAGrownUpAnswers) {
  // The fixture's default region, US, needs no consent, so the other tests load ads at once. Here
  // the status is Required, and loading has to wait for the form.
  Platform::SetRegionOverride("FR");
  GameMaster::instance()->LoadSettings();
  Button* play = nullptr;
  {
    BuildScope build;
    play = scenes::AddPictureButton("PlayButton", sceneCanvas->GetTransform(), "ui/dialogs/close", {0, 0}, {300, 300});
  }
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  Run(0.5);
  ASSERT_NE(Find("ParentalControl"), nullptr);  // the form is behind the gate
  EXPECT_EQ(log.Count("Requesting Interstitial"), 0);
  // Failing the gate counts as closing the form unanswered: the status stays Required and no ad is
  // requested, so the question can be asked again.
  AnswerGate(false);
  EXPECT_EQ(log.Count("Failed to gather consent with error: The consent form was closed unanswered"), 1);
  EXPECT_EQ(adsdk::ConsentInformation::Status(), adsdk::ConsentStatus::Required);
  EXPECT_EQ(log.Count("Requesting Interstitial"), 0);

  AdsManager::Initialize();  // the next main menu asks again
  Run(0.5);
  AnswerGate(true);
  // Declining is an answer as well. The status becomes Obtained and ads then load, so Obtained
  // does not mean that the grown-up agreed.
  Press("DeclineButton");
  EXPECT_TRUE(sceneCanvas->ActiveSelf());
  EXPECT_TRUE(play->interactable);  // the menu behind works again once the form is answered
  EXPECT_EQ(adsdk::ConsentInformation::Status(), adsdk::ConsentStatus::Obtained);
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  // Initialize ran twice, but the ads client started once, after the answer.
  EXPECT_EQ(log.Count("Google Mobile Ads Initializing."), 1);
  // The answer is written to the settings as well as held in memory.
  EXPECT_EQ(SettingsStore::GetString("ConsentStatus"), "Obtained");
}

// Ads exist only where an ad location is configured: turned off, with none (a default
// install) or with one the network rule refuses, even where consent would be asked, there is
// no consent step, no start, no request and no probe, and no fallback screen stands in for an
// ad; a refused location is said once, not at every main menu.
struct NoAdsCase {
  const char* name;
  const char* showAds;
  const char* location;  // "" none, "serve" the test's ad location
  int warnings;          // about the location, over three main menus
};
class NoAdsForTheRun : public AdsTest, public ::testing::WithParamInterface<NoAdsCase> {};

TEST_P(NoAdsForTheRun, StartsNothingAsksNothingAndProbesNothing) {
  const NoAdsCase& c = GetParam();
  Platform::SetRegionOverride("DE");
  services::ConfigFile::Set("ShowAds", c.showAds);
  GameMaster::instance()->LoadSettings();
  ads.Serve(values->interstitialId, values->bannerId);
  services::ConfigFile::Set("AdServerUrl", std::string(c.location) == "serve" ? ads.Url() : c.location);
  for (int menu = 0; menu < 3; ++menu) {  // three main-menu starts
    AdsManager::Initialize();
    Run(0.5);
  }
  EXPECT_FALSE(AdsManager::AdsWillShow());
  EXPECT_EQ(log.Count("Google Mobile Ads"), 0);
  EXPECT_EQ(log.Count("Gathering consent."), 0);
  EXPECT_EQ(Find("ParentalControl"), nullptr);
  EXPECT_EQ(log.Count("AdServerUrl"), c.warnings);
  // The screens still ask for banners and interstitials: nothing is requested, nobody probes
  // the network and no fallback screen stands in for an ad.
  probe.Set("/probe", 404, "not found");
  AdsManager::ShowBanner(false);
  Run(0.5);
  AdsManager::ShowInterstitial();
  Run(0.5);
  AdsManager::ShowInterstitial();
  Run(0.5);
  EXPECT_EQ(log.Count("Requesting Banner"), 0);
  EXPECT_FALSE(AdsManager::showNoInternetAd());
  EXPECT_EQ(Find("NoInternetAd"), nullptr);
  EXPECT_EQ(ads.hits.size(), 0u);
  EXPECT_EQ(probe.hits.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Run, NoAdsForTheRun,
    ::testing::Values(NoAdsCase{"ShowAdsOff", "False", "serve", 0},
                      NoAdsCase{"ShowAdsNotUnderstood", "maybe", "serve", 0}, NoAdsCase{"NoAdLocation", "", "", 0},
                      NoAdsCase{"RefusedAdLocation", "", "http://203.0.113.7/house/", 1},
                      NoAdsCase{"AdLocationWithAName", "", "https://ann:secret@ads.example.org/", 1}),
    [](const ::testing::TestParamInfo<NoAdsCase>& info) { return std::string(info.param.name); });

// Where consent is required, no ad of any format is asked for before a grown-up answered,
// whatever the remote consent switch says; then the answer goes with every request.
struct ConsentCase {
  const char* name;
  bool consentSwitchedOff;  // the remote admob_disable_consent
  bool agree, underAge;
  bool personalised;
};
class ConsentBeforeAnyAd : public AdsTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentBeforeAnyAd, NoRequestBeforeTheAnswerAndTheAnswerIsUsed) {
  const ConsentCase& c = GetParam();
  Platform::SetRegionOverride("DE");
  GameMaster::instance()->LoadSettings();
  values->disableConsent = c.consentSwitchedOff;
  values->underAge = c.underAge;
  ads.Serve(values->interstitialId, values->bannerId);
  StartAds();
  AdsManager::ShowBanner(false);  // a menu with a banner, before anyone answered
  Run(1);
  ASSERT_NE(Find("ParentalControl"), nullptr);
  EXPECT_EQ(log.Count("Google Mobile Ads Initializing."), c.consentSwitchedOff ? 1 : 0);
  {
    std::lock_guard lock(ads.mutex);
    EXPECT_TRUE(ads.hits.empty());
  }
  EXPECT_EQ(Find("BannerAd"), nullptr);
  EXPECT_EQ(probe.hits.size(), 0u);

  AnswerGate(true);
  Press(c.agree ? "AgreeButton" : "DeclineButton");
  EXPECT_EQ(SettingsStore::GetString("ConsentPersonalisedAds"), c.agree ? "True" : "False");
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  ASSERT_TRUE(UntilLog("Banner ad loaded."));  // the banner wished for before comes now
  std::lock_guard lock(ads.mutex);
  for (const char* list : {"/interstitial-unit.json", "/banner-unit.json"}) {
    EXPECT_EQ(ads.hits[list], 1) << list;
    EXPECT_EQ(ads.npa[list], c.personalised ? "" : "1") << list;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentBeforeAnyAd,
                         ::testing::Values(ConsentCase{"Declined", false, false, false, false},
                                           ConsentCase{"AgreedGrownUpAudience", false, true, false, true},
                                           ConsentCase{"AgreedButUnderAgeTag", false, true, true, false},
                                           ConsentCase{"ConsentSwitchedOffRemotely", true, true, false, true}),
                         [](const ::testing::TestParamInfo<ConsentCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- offline -------------------------------------------------------------------------------

struct ProbeCase {
  const char* name;
  int status;
  const char* body;
  bool online;
};
class ProbeAnswers : public AdsTest, public ::testing::WithParamInterface<ProbeCase> {};

// Tests both ways of asking: the callback version, which needs frames to deliver its answer, and
// the direct call, which returns its text without a frame being stepped.
TEST_P(ProbeAnswers, OnlineOnlyWithASuccessAndABody) {
  const ProbeCase& c = GetParam();
  probe.Set("/probe", c.status, c.body);
  std::optional<bool> answer;
  NetworkManager::CheckAsync([&](bool online) { answer = online; });
  ASSERT_TRUE(Until([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, c.online);
  std::string text = NetworkManager::GetHtmlFromUri(NetworkManager::ProbeUrl());
  // The text has 80 characters for every online answer, however short the body: "hello" and "x"
  // both give 80. Offline gives an empty string.
  EXPECT_EQ(text.size(), c.online ? 80u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeAnswers,
    ::testing::Values(ProbeCase{"Ok", 200, "hello", true}, ProbeCase{"Status298", 298, "x", true},
                      ProbeCase{"OkButEmpty", 200, "", false}, ProbeCase{"NoContent", 204, "", false},
                      ProbeCase{"Status299", 299, "x", false}, ProbeCase{"RedirectNotFollowed", 301, "moved", false},
                      ProbeCase{"NotFound", 404, "nothing here", false}, ProbeCase{"ServerError", 500, "oops", false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

class OfflineTest : public AdsTest {
 protected:
  // No ads can load and the probe answers 404: offline.
  void GoOffline() {
    probe.Set("/probe", 404, "not found");
    StartAds();
    ASSERT_TRUE(UntilLog("NO-ADS: Activo cartel de no ADS"));
    EXPECT_TRUE(AdsManager::showNoInternetAd());
  }
  std::vector<std::string> Countdown() {
    std::vector<std::string> seen;
    auto* dialog = Find("NoInternetAd")->GetComponent<NoInternetAdDialog>();
    for (int i = 0; i < 400 && !dialog->closeEnabled; ++i) {
      world.Step(kDt);
      std::string t = dialog->CloseText ? dialog->CloseText->text : "";
      if (dialog->CloseText && dialog->CloseText->GetGameObject()->ActiveInHierarchy() &&
          (seen.empty() || seen.back() != t))
        seen.push_back(t);
    }
    return seen;
  }
};

TEST_F(OfflineTest, TheDueInterstitialBecomesTheFallbackScreenWithItsCountdown) {
  GoOffline();
  AudioSource* fx = SoundManager::instance()->FXSource;
  fx->clip = SoundManager::instance()->MenuMusicClip;  // something long that is playing
  // Looping keeps the clip from ending by itself, so the source's state during the countdown is
  // the dialog's doing.
  fx->loop = true;
  fx->Play();
  AdsManager::ShowInterstitial();
  EXPECT_EQ(log.Count("NO-ADS: Mostrando cartel de No Ads"), 1);
  ASSERT_NE(Find("NoInternetAd"), nullptr);
  // Game time stands still while the dialog is open, so the countdown has to run on unscaled time.
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_TRUE(SoundManager::instance()->FXSource->IsPaused());
  EXPECT_FALSE(sceneCanvas->ActiveSelf());
  EXPECT_EQ(recorded->noInternet, 1);
  world.Step(kDt);
  Press("CloseButton");  // during the countdown: nothing
  EXPECT_NE(Find("NoInternetAd"), nullptr);
  EXPECT_EQ(recorded->dismiss, 0);
  std::vector<std::string> expected{"9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
  // The list begins at 9, so the full length is not displayed: a length of n shows n - 1 down to
  // 0.
  EXPECT_EQ(Countdown(), expected);
  world.Step(kDt);
  EXPECT_TRUE(Find("CloseImage") != nullptr);
  Press("CloseButton");
  world.Step(kDt);
  EXPECT_EQ(Find("NoInternetAd"), nullptr);
  // Closing has to undo each thing that opening did: the stopped time, the paused sound and the
  // hidden canvas.
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(SoundManager::instance()->FXSource->IsPaused());
  EXPECT_TRUE(sceneCanvas->ActiveSelf());
  EXPECT_EQ(recorded->dismiss, 1);
  EXPECT_EQ(log.Count("Cerrando modal de no internet"), 1);

  AdsManager::ShowInterstitial();  // still offline: again
  EXPECT_NE(Find("NoInternetAd"), nullptr);
}

TEST_F(OfflineTest, ALengthOfThreeCountsTwoOneZero) {
  // The other end of the same rule: 3 shows as 2, 1, 0.
  values->noInternetDuration = 3;
  GoOffline();
  AdsManager::ShowInterstitial();
  world.Step(kDt);
  EXPECT_EQ(Countdown(), (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(OfflineTest, TheRemoteSwitchOffNeverShowsIt) {
  // GoOffline still expects the offline flag to be raised, so the remote switch alone holds the
  // screen back. The call then falls through to the ordinary not-ready message.
  values->noInternetEnabled = false;
  GoOffline();
  AdsManager::ShowInterstitial();
  world.Step(kDt);
  EXPECT_EQ(Find("NoInternetAd"), nullptr);
  EXPECT_EQ(log.Count("Interstitial ad is not ready yet"), 1);
}

TEST_F(OfflineTest, ALaterSuccessfulLoadClearsTheFlag) {
  GoOffline();
  ads.Serve(values->interstitialId, values->bannerId);  // the ad location comes up
  probe.Set("/probe", 200, "ok");
  // Passes the first retry wait of 5 seconds, after which the controller requests again by itself
  // and finds the list.
  Run(5.05);
  ASSERT_TRUE(UntilLog("Interstitial ad loaded."));
  EXPECT_FALSE(AdsManager::showNoInternetAd());
  EXPECT_EQ(log.Count("NO-ADS: Desactivo cartel de no ADS"), 1);
  // With the flag cleared, the same call shows the loaded ad and not the fallback screen.
  AdsManager::ShowInterstitial();
  EXPECT_NE(Find("InterstitialAd"), nullptr);
  EXPECT_EQ(Find("NoInternetAd"), nullptr);
}

TEST_F(OfflineTest, NoFrameWaitsForAProbeOrALoadThatHangs) {
  ads.stalled = {"/slow", "/slow-unit.json"};
  // Sends the probe to a stalled path on the ad server, so the probe and the ad list hang
  // together.
  services::ConfigFile::Set("ProbeUrl", ads.Url() + "/slow");
  values->interstitialId = "slow-unit";
  StartAds();
  ASSERT_TRUE(UntilLog("Requesting Interstitial with AdUnitID: slow-unit"));
  // Starts a probe without a callback. The test asks Probing for its state.
  NetworkManager::CheckAsync(nullptr);
  const uint64_t before = Time::FrameCount();
  Run(2);  // frames go on while both transfers hang
  // Run(2) steps 40 frames of 0.05 s. A frame that waited for a transfer would be held up by the
  // stall.
  EXPECT_GE(Time::FrameCount() - before, 40u);
  EXPECT_TRUE(NetworkManager::Probing());
  // Neither result has been logged, which shows that the load was still open during those frames.
  EXPECT_EQ(log.Count("Interstitial ad loaded."), 0);
  EXPECT_EQ(log.Count("Interstitial ad failed"), 0);
  AdsManager::ShowInterstitial();  // decides on what it knows, without waiting
  EXPECT_EQ(log.Count("Interstitial ad is not ready yet"), 1);
  // Lets the stalled handlers return now and not after their 10 second limit. The server's
  // destructor releases them too, but it runs after TearDown has shut the transfers down.
  ads.server.Release();
}

// ---- the ads notice ------------------------------------------------------------------------

TEST_F(AdsTest, TheAdsNoticeIsShownOnceEver) {
  EXPECT_TRUE(GameMaster::instance()->WhyShowAdsEnabled);
  auto* notice = WhyShowAdsDialogController::Create();
  ASSERT_NE(notice, nullptr);
  notice->ShowDialog();
  Run(0.5);
  EXPECT_FALSE(sceneCanvas->ActiveSelf());
  Button* next = notice->ContinueButton.Get();
  next->onClick.Invoke();
  // The second click finds the notice already closing and must not bring the canvas or the saved
  // setting into a wrong state.
  next->onClick.Invoke();  // a second finger in the same frame
  world.Step(kDt);
  EXPECT_EQ(Find("WhyShowAds"), nullptr);
  EXPECT_TRUE(sceneCanvas->ActiveSelf());
  // The setting is saved as the text "False", and the reload below has to read it back as a bool.
  EXPECT_EQ(SettingsStore::GetString("WhyShowAdsEnabled"), "False");
  GameMaster::instance()->LoadSettings();  // as after a restart
  EXPECT_FALSE(GameMaster::instance()->WhyShowAdsEnabled);
}

}  // namespace
