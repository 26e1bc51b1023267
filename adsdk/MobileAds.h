#pragma once
// Our ad network client. Ads come from a plain static web location ("ad server"): one ad list
// JSON per unit id ("<server>/<unit id, unsafe characters as _>.json") naming creatives beside
// it. Loads run off the main thread; every callback reaches the caller on the main thread.
// A tap on an ad goes to the click handler the app installs; nothing here leaves the app.
// The server address, the request configuration, the click handler, the loads in flight and
// the consent's region and form are one run's (AdClient); the static calls reach it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Picture;
}

namespace adsdk {

struct AdError {
  std::string message;
  std::string GetMessage() const { return message; }
};

struct InitializationStatus {};

struct RequestConfiguration {
  std::vector<std::string> TestDeviceIds;
  bool tagForUnderAgeOfConsent = false;  // every request non-personalised
};

// A request: no keywords; only whether the ads may be personalised.
struct AdRequest {
  // The grown-up declined personalised ads, or was never asked: the ad location is told not
  // to personalise (npa=1 on the list's address). The under-age tag of the request
  // configuration asks the same for every request.
  bool NonPersonalized = false;
};

// The largest size, in screen pixels, that a creative is shown at; 0 leaves a side free.
struct ShownSize {
  int width = 0, height = 0;
};

// One ad of a list: the decoded creative, where a grown-up's tap may lead, how long it stays.
struct AdContent {
  std::shared_ptr<engine::Picture> creative;
  std::string link;
  double minDisplaySeconds = 2;
};

// One entry of a unit's ad list: the creative's plain file name beside the list, where a tap
// goes, and how long it stays at least.
struct AdListEntry {
  std::string image;
  std::string link;
  double minDisplaySeconds = 2;
};

// One run's ad client. While it lives it is the current one (the one made before it comes
// back at its end); its end waits for the loads in flight, whose answers then go to nobody.
class AdClient {
 public:
  AdClient();
  ~AdClient();
  AdClient(const AdClient&) = delete;
  AdClient& operator=(const AdClient&) = delete;
  static AdClient* Current();

  struct State;
  State& Get() { return *state_; }

 private:
  std::unique_ptr<State> state_;
  AdClient* previous_ = nullptr;
};

class MobileAds {
 public:
  // Starts the client. Reports a status, or nothing when no ad server is configured. No ad
  // is asked for before the client has started.
  static void Initialize(std::function<void(std::optional<InitializationStatus>)> done);
  static bool Started();
  static void SetiOSAppPauseOnBackground(bool) {}  // nothing pauses a desktop app
  static void RaiseAdEventsOnUnityMainThread(bool value);
  static bool RaisesEventsOnMainThread();
  static void SetRequestConfiguration(RequestConfiguration configuration);
  static const RequestConfiguration& GetRequestConfiguration();
  // Runs the action on the main thread at the next frame.
  static void RunOnMainThread(std::function<void()> action);

  // The ad location, "" for none (every start and load then fails). It meets the network
  // rule (https, or plain http on this machine), so nobody on the way can swap the ads, and
  // carries no user name; any other address is refused with one warning per address and
  // counts as none.
  static bool SetServerUrl(const std::string& url);
  static bool AcceptsServerUrl(const std::string& url, std::string* why = nullptr);
  static const std::string& ServerUrl();
  // Where a tap on a shown ad goes (the app puts its parental gate here); the ad stays hidden
  // until the handler calls done. Default: nowhere, the ad comes back at once.
  using ClickHandler = std::function<void(const std::string& link, std::function<void()> done)>;
  static void SetClickHandler(ClickHandler handler);
  static void Click(const std::string& link, std::function<void()> done);

  // Fetches the unit's list and one creative off the main thread, the creative decoded at the
  // size it is shown at; exactly one of the two arguments is set when done runs on the main
  // thread. Fails without a request before the client has started, or where consent is
  // required and not given.
  static void LoadContent(const std::string& unitId, const AdRequest& request, ShownSize shownAt,
                          std::function<void(std::shared_ptr<AdContent>, std::optional<AdError>)> done);
  // Reads an ad list (JSON: {"ads": [{"image", "link", "minDisplaySeconds"}, ...]}) and takes
  // its entry number pick (modulo its length). False with why for a list that is not one, or an
  // entry without a plain creative file name.
  static bool ReadAdList(const std::string& body, unsigned pick, AdListEntry& entry, std::string& why);
  // The list's file name for a unit id: anything but letters, digits, '-', '_' and '.' becomes '_'.
  static std::string ListFileName(const std::string& unitId);
  // Decodes a creative after checking its header: PNG or JPEG, at most 4096 px a side and
  // 16 million pixels; decoded straight to at most shownAt. Null with why otherwise.
  static std::shared_ptr<engine::Picture> DecodeCreative(const std::string& bytes, std::string* why,
                                                         ShownSize shownAt = {});
};

}  // namespace adsdk
