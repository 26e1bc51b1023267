// The limits the games put on remote integers, edge by edge: each value as a fetched document
// brings it, and what the game then reads (with its one warning when it was out of range).
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "support/ServicesFixture.h"

namespace {

using W = FirebaseWrapperAndroid;

struct ClampCase {
  const char* key;
  const char* value;  // as the document writes it
  std::function<int64_t(W&)> read;
  int64_t expected;
};

int64_t Length(W& w) { return w.NoInternetAdDuration(); }
int64_t Round(W& w) { return w.RoundLenghtColorsGame(); }
int64_t Free(W& w) { return w.ScreensFree(); }
int64_t Rating(W& w) { return w.RatingFrequence(); }
int64_t Interstitial(W& w) { return w.InterstitialAdsFrequence(); }
int64_t ColorsAds(W& w) { return w.AdsFrequenceColorsGame(); }

class RemoteClamps : public testsupport::ServicesTest {};

TEST_F(RemoteClamps, EveryEdgeOfEveryLimit) {
  const std::vector<ClampCase> cases{
      // The offline screen lasts 1 to 60 seconds: 0 would let it close at once.
      {"no_internet_ad_lenght", "0", Length, 1},
      {"no_internet_ad_lenght", "-3", Length, 1},
      {"no_internet_ad_lenght", "1", Length, 1},
      {"no_internet_ad_lenght", "60", Length, 60},
      {"no_internet_ad_lenght", "61", Length, 60},
      {"round_length_colors_game", "0", Round, 1},
      {"round_length_colors_game", "100", Round, 100},
      {"round_length_colors_game", "101", Round, 100},
      {"screens_free", "-1", Free, 0},
      {"screens_free", "1001", Free, 1000},
      {"rating_dialog_frequence", "0", Rating, 0},  // 0 means never
      {"rating_dialog_frequence", "1001", Rating, 1000},
      {"ads_interstitial_frequence", "-1", Interstitial, 0},
      {"ads_frequence_colors_game", "1001", ColorsAds, 1000},
  };
  testsupport::LoopbackServer server;
  std::mutex mutex;
  std::string body = "{}";
  server.Http().Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex);
    res.set_content(body, "application/json");
  });
  options.remoteConfigUrl = server.Url("/config.json");
  StartRun();
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    {
      std::lock_guard lock(mutex);
      body = std::string("{\"") + c.key + "\": " + c.value + "}";
    }
    W& w = Restart(2 * 3600);  // a new run, past the fetch throttle
    EXPECT_EQ(c.read(w), c.expected);
    EXPECT_EQ(c.read(w), c.expected);  // read anew, warned once
    int warnings = 0;
    for (auto& line : Log()) warnings += line.rfind(std::string("Remote value ") + c.key + " ", 0) == 0;
    EXPECT_EQ(warnings, std::to_string(c.expected) == c.value ? 0 : 1);
  }
}

}  // namespace
