// The remote-settings back-end on the services client, against a loopback server started by
// each test: defaults, partial documents, throttling, ETag, restarts, bad answers, clamps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ServicesFixture.h"

namespace {

using testsupport::LoopbackServer;
using W = FirebaseWrapperAndroid;

// Runs the game's remote settings through real HTTP exchanges and checks what the getters return,
// what is logged and how many requests were made. A test first sets up the server's answer and
// options.remoteConfigUrl, then calls StartRun, and often Restart with a number of seconds to see
// what a later start makes of the stored values. Serve covers the plain case; tests that change
// their answer between runs register a handler of their own. The handlers run on the server's
// threads while the test waits for the run. The last test checks the URL rule by itself, without a
// server.
class RemoteConfigTest : public testsupport::ServicesTest {
 protected:
  // The document the server hands out; each GET is counted.
  void Serve(const std::string& body, const std::string& etag = "") {
    // The body and tag are captured by value because the handler is called long after Serve has
    // returned.
    server.Http().Get("/config.json", [this, body, etag](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      ifNoneMatch = req.get_header_value("If-None-Match");
      // A request without the header reads as an empty string, which would equal an empty tag. The
      // first condition keeps a server without a tag from answering 304 to every request.
      if (!etag.empty() && ifNoneMatch == etag) {
        res.status = 304;
        return;
      }
      if (!etag.empty()) res.set_header("ETag", etag);
      res.set_content(body, "application/json");
    });
    options.remoteConfigUrl = server.Url("/config.json");
  }
  LoopbackServer server;
  // Atomic because the handler counts on a server thread and the test reads on its own.
  std::atomic<int> requests{0};
  // The header of the latest GET, empty when that request carried none.
  std::string ifNoneMatch;
};

// Each getter's result is turned into text, so that booleans, integers and strings fit in one
// table.
struct Expected {
  const char* what;
  std::function<std::string(W&)> read;
  std::string value;
};

std::string B(bool v) { return v ? "true" : "false"; }

// Lists getters rather than document keys: the two rewarded ids have a getter and an empty
// default, yet no key among the registered ones. The table is built on the first call and shared
// afterwards.
const std::vector<Expected>& Defaults() {
  static const std::vector<Expected> table{
      {"AdsDisabled", [](W& w) { return B(w.AdsDisabled()); }, "false"},
      {"ScreensFree", [](W& w) { return std::to_string(w.ScreensFree()); }, "2"},
      {"RatingFrequence", [](W& w) { return std::to_string(w.RatingFrequence()); }, "5"},
      {"InterstitialAdsFrequence", [](W& w) { return std::to_string(w.InterstitialAdsFrequence()); }, "2"},
      {"ShowNewApp", [](W& w) { return B(w.ShowNewApp()); }, "false"},
      {"NoInternetAdDuration", [](W& w) { return std::to_string(w.NoInternetAdDuration()); }, "10"},
      {"NoInternetEnabled", [](W& w) { return B(w.NoInternetEnabled()); }, "true"},
      {"AdmobAppId", [](W& w) { return w.AdmobAppId(); }, "ca-app-pub-6402917358164205~3927164058"},
      {"AdmobBannerId", [](W& w) { return w.AdmobBannerId(); }, "ca-app-pub-6402917358164205/7152039486"},
      {"AdmobInterstitialId", [](W& w) { return w.AdmobInterstitialId(); }, "ca-app-pub-6402917358164205/2846150937"},
      {"AdmobRewardedId", [](W& w) { return w.AdmobRewardedId(); }, ""},
      {"AdmobRewardedInterstitialId", [](W& w) { return w.AdmobRewardedInterstitialId(); }, ""},
      {"AdsFrequenceColorsGame", [](W& w) { return std::to_string(w.AdsFrequenceColorsGame()); }, "2"},
      {"RoundLenghtColorsGame", [](W& w) { return std::to_string(w.RoundLenghtColorsGame()); }, "3"},
      {"ShowColoringApp", [](W& w) { return B(w.ShowColoringApp()); }, "true"},
      {"UseRewardedInterstitialAds", [](W& w) { return B(w.UseRewardedInterstitialAds()); }, "false"},
      {"RaiseAdEventsOnMainThread", [](W& w) { return B(w.RaiseAdEventsOnMainThread()); }, "true"},
      {"AdmobDisableConsent", [](W& w) { return B(w.AdmobDisableConsent()); }, "false"},
      {"AdmobTagForUnderAgeOfConsent", [](W& w) { return B(w.AdmobTagForUnderAgeOfConsent()); }, "true"},
      {"ShowMoreGamesButton", [](W& w) { return B(w.ShowMoreGamesButton()); }, "true"},
  };
  return table;
}

// Joins each key with the index of the type its default holds, such as "screens_free:1". Comparing
// the whole list makes an added, missing, moved or retyped key fail, not just a wrong one.
TEST_F(RemoteConfigTest, TheKeysAreRegisteredInTheirOrderWithTheirTypes) {
  std::vector<std::string> keys;
  for (auto& [k, v] : W::Defaults()) keys.push_back(k + ":" + std::to_string(v.index()));
  // 0 bool, 1 integer, 2 text
  EXPECT_EQ(keys, (std::vector<std::string>{"android_ads_disabled:0",
                                            "ios_ads_disabled:0",
                                            "screens_free:1",
                                            "rating_dialog_frequence:1",
                                            "rating_dialog_frequence_ios:1",
                                            "ads_interstitial_frequence:1",
                                            "ios_new_app:0",
                                            "android_new_app:0",
                                            "no_internet_ad_lenght:1",
                                            "no_internet_ad_enabled:0",
                                            "admob_appid:2",
                                            "admob_bannerid:2",
                                            "admob_interstitialid:2",
                                            "ads_frequence_colors_game:1",
                                            "round_length_colors_game:1",
                                            "android_coloring_app:0",
                                            "show_more_games_button:0",
                                            "admob_use_rewarded_interstitials:0",
                                            "admob_raise_ad_events_on_main:0",
                                            "admob_disable_consent:0",
                                            "admob_consent_under_age:0"}));
}

TEST_F(RemoteConfigTest, FirstStartWithoutNetworkGivesEveryDefaultAndLogsTheChainInOrder) {
  int closedPort;
  {
    // The server takes a free port and gives it up at the end of this block. Nothing listens there
    // afterwards, so the connection is refused without waiting for a timeout.
    LoopbackServer gone;
    closedPort = gone.Port();
  }
  options.remoteConfigUrl = "http://127.0.0.1:" + std::to_string(closedPort) + "/config.json";
  W& w = StartRun();
  for (const Expected& e : Defaults()) EXPECT_EQ(e.read(w), e.value) << e.what;
  EXPECT_TRUE(LoggedInOrder({"Inicializando Firebase", "Firebase Messaging Initialized", "Fetching data...",
                             "RemoteConfig configured and ready!", "Fetch encountered an error.",
                             "Fetch failed for unknown reason"}));
  EXPECT_TRUE(Logged("RequestPermissionAsync completed"));
  // The app object is there even though the fetch failed: a missing network must not undo the
  // initialization.
  EXPECT_NE(W::FirebaseApp.load(), nullptr);
}

TEST_F(RemoteConfigTest, WithoutASourceTheFetchSaysSoAndTheDefaultsHold) {
  // Here there is no address to ask at all. The outcome matches the closed port's, with the same
  // two failure lines, plus one that names the cause.
  options.remoteConfigUrl.clear();
  W& w = StartRun();
  EXPECT_TRUE(Logged("no source configured"));
  EXPECT_TRUE(LoggedInOrder({"Fetch encountered an error.", "Fetch failed for unknown reason"}));
  EXPECT_EQ(w.ScreensFree(), 2);
}

TEST_F(RemoteConfigTest, APartialDocumentLeavesTheRestAtDefaults) {
  // Three of these keys are registered and two are not. The unregistered ones must neither change
  // a getter nor spoil the fetch for the others.
  Serve(R"({"screens_free": 7, "android_new_app": true, "admob_bannerid": "ca-app-pub-1/2",
            "admob_rewardedid": "ignored", "extra_key": 3})");
  W& w = StartRun();
  EXPECT_EQ(w.ScreensFree(), 7);
  EXPECT_TRUE(w.ShowNewApp());
  EXPECT_EQ(w.AdmobBannerId(), "ca-app-pub-1/2");
  EXPECT_EQ(w.AdmobRewardedId(), "");  // never remote
  EXPECT_EQ(w.RatingFrequence(), 5);
  EXPECT_EQ(w.AdmobInterstitialId(), "ca-app-pub-6402917358164205/2846150937");
  // Built from the fixture's own clock, so the logged fetch time can be compared exactly.
  std::string loaded = "Remote data loaded and ready (last fetch time " + services::FormatTime(now) + ").";
  EXPECT_TRUE(LoggedInOrder({"Fetching data...", "Fetch completed successfully!", loaded,
                             "Admob keys retrieved by firebase, reinitializing AdmobController"}));
  EXPECT_TRUE(LoggedInOrder({loaded, loaded}));  // once at the fetch, once after the activation
}

TEST_F(RemoteConfigTest, ASecondInitializeAppOnlySaysItIsAlreadyInitialized) {
  Serve(R"({"screens_free": 7})");
  StartRun();
  // The log is emptied so that the comparison below sees the second call alone. It compares the
  // whole log, so a single extra line fails the test.
  ClearLog();
  FirebaseManager::InitializeApp();
  Settle();
  EXPECT_EQ(Log(), std::vector<std::string>{"Firebase is already initialized"});
  EXPECT_EQ(requests, 1);
}

TEST_F(RemoteConfigTest, ActivatedValuesAreInForceFromTheNextStartAndAThrottledFetchChangesNothing) {
  Serve(R"({"screens_free": 9})");
  StartRun();
  // Kept before Restart moves the clock on. The throttle ends an hour after the first answer: with
  // a restart at first + 10 the end is still first + 3600, not first + 3610.
  int64_t first = now;
  // The next start comes ten seconds later: the stored values hold before any answer, and
  // the fetch is throttled without a request.
  W& w = Restart(10);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(w.ScreensFree(), 9);
  EXPECT_TRUE(
      LoggedInOrder({"Fetch encountered an error.", "Fetch throttled until " + services::FormatTime(first + 3600)}));
  EXPECT_EQ(services::RemoteConfig::Info().ThrottledEndTime, first + 3600);
}

// A start at each of these times after the last answer: within the hour the fetch is throttled
// without a request; from the hour on, or when the clock went back (a stamp from the future
// says nothing about the last hour), it asks.
TEST_F(RemoteConfigTest, TheThrottleHoldsForExactlyAnHourAndNotPastAClockSetBack) {
  Serve(R"({"screens_free": 9})");
  struct Row {
    int64_t later;
    bool asks;
  };
  for (Row row : std::vector<Row>{{10, false}, {3599, false}, {3600, true}, {-10, true}}) {
    SCOPED_TRACE("restart " + std::to_string(row.later) + " s later");
    // Each row needs a first start with nothing stored, or the previous row's fetch time would
    // throttle it. The client is shut down before its store is deleted, and SQLite's two side
    // files go with it, since the write-ahead log can hold data not yet in the main file. Removing
    // a file that does not exist is no error.
    services::Client::Shutdown();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(options.storePath + suffix);
    FreshRun();
    StartRun();
    // Both are taken before the restart. The counter runs on over all rows, so only the difference
    // tells whether this restart asked.
    int64_t answered = now, before = requests;
    W& w = Restart(row.later);
    EXPECT_EQ(requests - before, row.asks ? 1 : 0);
    // Checked in both directions: the throttle line appears exactly when no request was made. At
    // 3599 seconds the end is one second ahead and the fetch is held back; at 3600 it is reached
    // and the fetch goes out.
    EXPECT_EQ(Logged("Fetch throttled until " + services::FormatTime(answered + 3600)), !row.asks);
    EXPECT_EQ(Logged("Fetch completed successfully!"), row.asks);
    EXPECT_EQ(w.ScreensFree(), 9);
  }
}

TEST_F(RemoteConfigTest, AnUnchangedDocumentIsOneNotModifiedAnswerAndKeepsTheValues) {
  // The inner quotes belong to the tag, as HTTP writes it, and must come back unchanged in
  // If-None-Match.
  Serve(R"({"screens_free": 9})", "\"v1\"");
  StartRun();
  EXPECT_EQ(ifNoneMatch, "");
  // Two hours is past the one-hour throttle, so this start does send a request.
  W& w = Restart(2 * 3600);
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(ifNoneMatch, "\"v1\"");
  EXPECT_TRUE(Logged("not modified"));
  EXPECT_TRUE(Logged("Fetch completed successfully!"));
  EXPECT_EQ(w.ScreensFree(), 9);
  // A 304 has no body to read values from. Had that answer emptied the stored values, the getter
  // would fall back to the default 2 here.
  W& again = Restart(2 * 3600);  // and still after one more start
  EXPECT_EQ(again.ScreensFree(), 9);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. reply is also given the server, for the case that stalls it; logged is a piece of
// the expected line, not all of it.
struct BadAnswer {
  const char* name;
  std::function<void(testsupport::LoopbackServer&, const httplib::Request&, httplib::Response&)> reply;
  const char* logged;
};

class BadAnswers : public RemoteConfigTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswers, LogTheirLineAndLeaveTheValuesInForce) {
  // Switched only between the runs, when no request is being answered. The first run stores 4 and
  // 6, which differ from the defaults 2 and 3, so a bad answer that threw the stored values away
  // would show.
  bool good = true;
  server.Http().Get("/config.json", [&](const httplib::Request& req, httplib::Response& res) {
    if (good) return res.set_content(R"({"screens_free": 4, "round_length_colors_game": 6})", "application/json");
    GetParam().reply(server, req, res);
  });
  options.remoteConfigUrl = server.Url("/config.json");
  // Short, so that the stalled case gives up quickly instead of holding up the tests.
  options.transferTimeout = 0.3;
  // The huge body is 100002 bytes, far over this limit.
  options.maxConfigBody = 4096;
  StartRun();
  good = false;
  W& w = Restart(2 * 3600);
  // Called for each case, though only SlowServer stalls the server.
  server.Release();
  EXPECT_TRUE(Logged(GetParam().logged)) << ::testing::PrintToString(Log());
  EXPECT_EQ(w.ScreensFree(), 4);
  EXPECT_EQ(w.RoundLenghtColorsGame(), 6);
  EXPECT_FALSE(Logged("Fetch completed successfully!"));
}

void Content(httplib::Response& res, const std::string& body) { res.set_content(body, "application/json"); }

// The huge body is spaces followed by {}, which is valid JSON, so size alone can be the ground for
// refusing it. The redirect leads to a host under .invalid, a domain reserved never to resolve;
// the expected line shows that the address rule refused it, not a failed lookup.
INSTANTIATE_TEST_SUITE_P(
    RemoteConfig, BadAnswers,
    ::testing::Values(
        BadAnswer{"ServerError", [](auto&, auto&, auto& res) { res.status = 500; }, "HTTP 500"},
        BadAnswer{"NotFound", [](auto&, auto&, auto& res) { res.status = 404; }, "HTTP 404"},
        BadAnswer{"NotJson", [](auto&, auto&, auto& res) { Content(res, "<html>oops</html>"); }, "is not JSON"},
        BadAnswer{"NotAnObject", [](auto&, auto&, auto& res) { Content(res, "[1, 2]"); }, "not a JSON object"},
        BadAnswer{"HugeBody", [](auto&, auto&, auto& res) { Content(res, std::string(100000, ' ') + "{}"); },
                  "larger than"},
        BadAnswer{"SlowServer",
                  [](auto& s, auto&, auto& res) {
                    // Stalls before the content is set, so the client's time runs out with no
                    // answer in hand.
                    s.Stall();
                    Content(res, "{}");
                  },
                  "no answer from"},
        BadAnswer{"RedirectToPlainHttp",
                  [](auto&, auto&, auto& res) { res.set_redirect("http://example.invalid/config.json"); },
                  "plain http is only allowed to this machine"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeKeepsItsValueInForceWhileTheOthersApply) {
  std::string body = R"({"screens_free": 4})";
  // The body is captured by reference, unlike in Serve, so assigning to it between the runs
  // changes what the next request gets.
  server.Http().Get("/config.json", [&](const httplib::Request&, httplib::Response& res) { Content(res, body); });
  options.remoteConfigUrl = server.Url("/config.json");
  StartRun();
  // Mixes refused values with good ones in a single document, to show that each key is judged by
  // itself: ads_interstitial_frequence still becomes 3 among its refused neighbours.
  body = R"({"screens_free": "many", "android_new_app": 1, "rating_dialog_frequence": 2.5,
             "ads_interstitial_frequence": 3, "nested": {"a": 1},
             "round_length_colors_game": 18446744073709551615, "ads_frequence_colors_game": 9223372036854775808,
             "no_internet_ad_lenght": 9223372036854775807})";
  W& w = Restart(2 * 3600);
  // Stays at the 4 of the earlier fetch rather than dropping to the default 2.
  EXPECT_EQ(w.ScreensFree(), 4);
  // The number 1 does not count as true.
  EXPECT_FALSE(w.ShowNewApp());
  // A fraction is neither rounded nor cut to 2; no earlier document set this key, so the default 5
  // remains.
  EXPECT_EQ(w.RatingFrequence(), 5);
  EXPECT_EQ(w.InterstitialAdsFrequence(), 3);
  // Past 2^63-1 a value is refused rather than wrapped to -1 or the lowest integer; 2^63-1
  // itself is a value (and the game's clamp takes it).
  EXPECT_EQ(w.RoundLenghtColorsGame(), 3);
  // The document's value is 2^63, one more than the largest 64-bit signed integer, so the default
  // 2 stays.
  EXPECT_EQ(w.AdsFrequenceColorsGame(), 2);
  EXPECT_EQ(w.NoInternetAdDuration(), 60);
  // Each refused value has a line of its own. The nested object is reported although its key is
  // not a registered one, because its type is none of the three that a value can have.
  for (const char* key : {"\"screens_free\" is not integer", "\"android_new_app\" is not bool",
                          "\"rating_dialog_frequence\" is not integer", "\"nested\" is not bool, integer or text",
                          "\"round_length_colors_game\" = 18446744073709551615 is beyond the 64-bit integer range",
                          "\"ads_frequence_colors_game\" = 9223372036854775808 is beyond the 64-bit integer range"})
    EXPECT_TRUE(Logged(key)) << key;
}

TEST_F(RemoteConfigTest, ValuesThatWouldBreakAGameAreClampedWithOneWarning) {
  // Each value lies outside its range, some below and some above, so each getter must return the
  // nearest limit: -5 becomes 0 and 100000 becomes 60.
  Serve(R"({"screens_free": -5, "rating_dialog_frequence": -1, "ads_interstitial_frequence": 1000000000,
            "no_internet_ad_lenght": 100000, "ads_frequence_colors_game": -3, "round_length_colors_game": 0})");
  W& w = StartRun();
  struct Case {
    std::function<int64_t()> read;
    int64_t value;
    const char* key;
  };
  // The getters are called through functions so that the loop can read each value twice; stored
  // results could not show whether a second read warns again.
  const std::vector<Case> cases{
      {[&] { return w.ScreensFree(); }, 0, "screens_free"},
      {[&] { return w.RatingFrequence(); }, 0, "rating_dialog_frequence"},
      {[&] { return w.InterstitialAdsFrequence(); }, 1000, "ads_interstitial_frequence"},
      {[&] { return w.NoInternetAdDuration(); }, 60, "no_internet_ad_lenght"},
      {[&] { return w.AdsFrequenceColorsGame(); }, 0, "ads_frequence_colors_game"},
      {[&] { return w.RoundLenghtColorsGame(); }, 1, "round_length_colors_game"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(), c.value) << c.key;
    EXPECT_EQ(c.read(), c.value) << c.key;  // read anew, warned once
    int warnings = 0;
    // rfind with position 0 tests whether the line starts with this text. The space after the key
    // matters, since rating_dialog_frequence is also the beginning of rating_dialog_frequence_ios.
    for (auto& line : Log()) warnings += line.rfind(std::string("Remote value ") + c.key + " ", 0) == 0;
    EXPECT_EQ(warnings, 1) << c.key;
  }
}

TEST_F(RemoteConfigTest, AnHttpsServerWhoseCertificateIsNotTrustedIsNeverTalkedTo) {
  // A throwaway self-signed certificate for 127.0.0.1, made here.
  std::string cert = dir / "cert.pem", key = dir / "key.pem";
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                     "' -out '" + cert + "' >/dev/null 2>&1";
  // Any failure of the command skips the test rather than failing it, since without a certificate
  // there is no server to refuse.
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl is not installed (tools/deps.sh --tests)";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  std::atomic<int> served{0};
  tls.Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content(R"({"screens_free": 8})", "application/json");
  });
  // Binding comes before the thread starts, so the port is known for the URL. The wait that
  // follows makes sure the server is accepting connections; otherwise the fetch could fail merely
  // because nobody was listening yet, and the test would pass for the wrong reason.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread loop([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  options.remoteConfigUrl = "https://127.0.0.1:" + std::to_string(port) + "/config.json";
  W& w = StartRun();
  // Stopping ends the listening loop, and only then can the join return. The thread must be joined
  // before it goes out of scope, as destroying a joinable std::thread ends the program.
  tls.stop();
  loop.join();
  // The handshake fails on the certificate, before any HTTP request is sent, so the handler must
  // never have run.
  EXPECT_EQ(served, 0);
  EXPECT_EQ(w.ScreensFree(), 2);
  EXPECT_TRUE(Logged("Remote configuration: no answer from https://127.0.0.1:"));
  EXPECT_TRUE(LoggedInOrder({"Fetch encountered an error.", "Fetch failed for unknown reason"}));
}

TEST(UrlPolicy, HttpsEverywhereAndPlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"https://config.example.org/a.json", true},
                                         {"HTTPS://config.example.org/", true},
                                         {"http://config.example.org/a.json", false},
                                         {"http://127.0.0.1:8080/a", true},
                                         {"http://127.1.2.3/a", true},
                                         {"http://localhost/a", true},
                                         {"http://[::1]:99/a", true},
                                         {"http://127.0.0.1.example.org/a", false},
                                         {"ftp://127.0.0.1/a", false},
                                         {"file:///etc/passwd", false},
                                         {"not a url", false},
                                         {"", false}}) {
    EXPECT_EQ(services::IsAllowedUrl(c.url), c.allowed) << c.url;
  }
}

}  // namespace
