/*
 * Runs one ad client per run and its loads. The settings live in the current client's state,
 * reached through an atomic pointer; a load is checked against them, then a worker thread fetches
 * the unit's ad list, picks an entry, fetches and decodes its picture and posts the answer to the
 * main thread. Loading needs a server address and an Initialize whose posted part has already run.
 * Workers use the client's state directly, which holds because the client's destructor raises the
 * abort flag and joins them before that state goes.
 */
#include "adsdk/MobileAds.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "adsdk/AdClientState.h"
#include "adsdk/Consent.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Threads.h"
#include "engine/core/Picture.h"
#include "engine/platform/Links.h"
#include "engine/platform/WebRequest.h"

namespace adsdk {
namespace {

constexpr int kMaxSide = 4096;
// Tighter than the side limit alone: 4096 x 4096 is 16,777,216 pixels and is refused.
constexpr int64_t kMaxPixels = 16'000'000;
constexpr size_t kMaxListBytes = 64 * 1024;
constexpr size_t kMaxCreativeBytes = 8 * 1024 * 1024;

// Needs four readable bytes. Each is widened before its shift, since a high first byte shifted by
// 24 would not fit an int. The bytes 0, 0, 4, 0 give 1024.
uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Width and height from a PNG's IHDR or a JPEG's first frame header, without decoding.
bool ReadSize(const std::string& bytes, int& w, int& h) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes reach just past the height: 8 of signature, 4 of length, 4 of chunk type, then width
  // and height of 4 each.
  if (n >= 24 && std::equal(png, png + 8, b) && std::string(bytes, 12, 4) == "IHDR") {
    // Capped rather than cast, so a huge value stays positive and is refused as too large.
    w = static_cast<int>(std::min<uint32_t>(BigEndian32(b + 16), INT32_MAX));
    h = static_cast<int>(std::min<uint32_t>(BigEndian32(b + 20), INT32_MAX));
    return true;
  }
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  // Starts after the two opening bytes; from here on i stands at the 0xFF of a marker.
  size_t i = 2;
  while (i + 4 <= n) {
    if (b[i] != 0xFF) return false;
    unsigned char marker = b[i + 1];
    // A marker may be preceded by extra 0xFF bytes, so move on by one and look again.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    // The length counts its own two bytes but not the marker's, so less than 2 is invalid. A
    // segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
    size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
    if (length < 2) return false;
    // Start-of-frame markers carry the size. C4, C8 and CC lie in the same range but are Huffman
    // tables, a reserved code and arithmetic coding settings.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Marker, length, one byte of sample precision, height, width: nine bytes in all.
      if (i + 9 > n) return false;
      h = b[i + 5] << 8 | b[i + 6];
      w = b[i + 7] << 8 | b[i + 8];
      return true;
    }
    i += 2 + length;
  }
  return false;
}

// The name is appended to the server's directory, so slashes, colons, percent signs and a leading
// dot are refused to keep it a file directly in there.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

std::string Directory(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/";
}

// The whole load on a worker: the list, one of its ads, the creative, decoded.
std::shared_ptr<AdContent> Fetch(AdClient::State& client, const std::string& server, const std::string& unitId,
                                 bool nonPersonalized, ShownSize shownAt, std::string& error) {
  const std::atomic<bool>* abort = &client.abort;
  engine::WebRequestOptions options;
  options.connectTimeout = 5;
  options.totalTimeout = 10;
  // A redirect comes back as its own status and so ends as a no fill.
  options.followRedirects = false;
  options.abort = abort;
  options.maxBody = kMaxListBytes;
  const std::string listUrl = Directory(server) + MobileAds::ListFileName(unitId) + (nonPersonalized ? "?npa=1" : "");
  engine::WebResponse list = engine::WebRequest::Get(listUrl, options);
  // The comma sets the error first, then the null pointer is returned.
  if (!list.ok) return error = "Network error: " + list.error, nullptr;
  if (list.status != 200) return error = "No fill: the ad list answered " + std::to_string(list.status), nullptr;
  unsigned pick = 0;
  {
    // Locked for the counter only: LoadContent takes the same mutex and would otherwise wait for
    // the network. The counter moves on even if this ad turns out broken, so the next load tries
    // the following one.
    std::lock_guard lock(client.mutex);
    pick = client.rotation[unitId]++;
  }
  AdListEntry entry;
  if (!MobileAds::ReadAdList(list.body, pick, entry, error)) return nullptr;
  auto content = std::make_shared<AdContent>();
  content->link = entry.link;
  content->minDisplaySeconds = entry.minDisplaySeconds;
  // The same options serve both requests; only the size limit is raised for the picture.
  options.maxBody = kMaxCreativeBytes;
  engine::WebResponse image = engine::WebRequest::Get(Directory(server) + entry.image, options);
  if (!image.ok) return error = "Network error: " + image.error, nullptr;
  if (image.status != 200) return error = "No fill: the creative answered " + std::to_string(image.status), nullptr;
  std::string why;
  content->creative = MobileAds::DecodeCreative(image.body, &why, shownAt);
  if (!content->creative) return error = "Invalid creative: " + why, nullptr;
  return content;
}

}  // namespace

bool MobileAds::ReadAdList(const std::string& body, unsigned pick, AdListEntry& entry, std::string& why) {
  // Parsing without exceptions: bad JSON gives a discarded value, caught by the check below.
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  auto ads = doc.is_object() ? doc.find("ads") : doc.end();
  if (doc.is_discarded() || !doc.is_object() || ads == doc.end() || !ads->is_array() || ads->empty()) {
    why = "Invalid response: the ad list is not an object with a list of ads";
    return false;
  }
  // With 3 ads the picks 0, 1, 2, 3 give entries 0, 1, 2, 0. The list is known not to be empty
  // here, so there is no division by zero.
  const nlohmann::json& ad = (*ads)[pick % ads->size()];
  auto image = ad.is_object() ? ad.find("image") : ad.end();
  if (!ad.is_object() || image == ad.end() || !image->is_string() || !PlainFileName(image->get<std::string>())) {
    why = "Invalid response: an ad without a plain creative file name";
    return false;
  }
  // Written only once the ad has passed, so a refused one leaves the caller's entry as it was.
  entry = {};
  entry.image = image->get<std::string>();
  if (auto link = ad.find("link"); link != ad.end() && link->is_string()) entry.link = link->get<std::string>();
  // 30 seconds become 10 and -1 becomes 0; a value that is no number leaves the default.
  if (auto shown = ad.find("minDisplaySeconds"); shown != ad.end() && shown->is_number())
    entry.minDisplaySeconds = std::clamp(shown->get<double>(), 0.0, 10.0);
  return true;
}

// Other characters become underscores: "shop/top 1" reads "shop_top_1.json". Ids that differ only
// in such characters share one list.
std::string MobileAds::ListFileName(const std::string& unitId) {
  std::string name;
  for (char c : unitId)
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return name + ".json";
}

std::shared_ptr<engine::Picture> MobileAds::DecodeCreative(const std::string& bytes, std::string* why,
                                                           ShownSize shownAt) {
  int w = 0, h = 0;
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (bytes.empty()) return fail("empty");
  // The header's size is checked before the decoder sees the bytes, so an oversized picture is
  // turned down without being decoded.
  if (!ReadSize(bytes, w, h)) return fail("not a PNG or JPEG picture");
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels)
    return fail(std::to_string(w) + " x " + std::to_string(h) + " is too large");
  // At the size shown, never whole: a 4000 x 4000 creative would take 64 MB before a texture.
  auto picture = engine::Picture::DecodeFitting(bytes.data(), bytes.size(), shownAt.width, shownAt.height);
  if (!picture) return fail("truncated or damaged");
  return picture;
}

bool MobileAds::AcceptsServerUrl(const std::string& url, std::string* why) {
  std::string reason;
  if (!engine::WebRequest::IsAllowedUrl(url, &reason)) {
    if (why) *why = reason;
    return false;
  }
  auto parsed = engine::Links::ParseUrl(url);
  if (!parsed || parsed->host.empty() || !parsed->userInfo.empty()) {
    if (why) *why = "an ad location carries no name or password";
    return false;
  }
  return true;
}

bool MobileAds::SetServerUrl(const std::string& url) {
  AdClient::State* c = CurrentAdClient("MobileAds::SetServerUrl");
  // Without a client, only clearing the address counts as done.
  if (!c) return url.empty();
  // Cleared first, so a refused address leaves the client with no server instead of the former
  // one.
  c->serverUrl.clear();
  if (url.empty()) return true;
  std::string why;
  if (!AcceptsServerUrl(url, &why)) {
    // Said once per address, not at every main menu.
    if (url != c->refusedUrl)
      engine::Log::Warning("Ads: AdServerUrl " + engine::WebRequest::ForLog(url) + " is refused (" + why +
                           "); ads stay off");
    c->refusedUrl = url;
    return false;
  }
  c->serverUrl = url;
  return true;
}

void MobileAds::Initialize(std::function<void(std::optional<InitializationStatus>)> done) {
  AdClient::State* c = CurrentAdClient("MobileAds::Initialize");
  // Taken at the call, while started is set later on the main thread. A load requested right after
  // Initialize is therefore still refused.
  const bool configured = c && !c->serverUrl.empty();
  RunOnMainThread([done = std::move(done), configured] {
    // The client asked may have ended meanwhile: only the current one starts.
    AdClient::State* now = AdClient::Current() ? &AdClient::Current()->Get() : nullptr;
    if (now && configured) now->started = true;
    if (done) done(configured ? std::optional<InitializationStatus>(InitializationStatus{}) : std::nullopt);
  });
}

void MobileAds::RunOnMainThread(std::function<void()> action) { engine::MainThread::Post(std::move(action)); }

// The handler takes over done and has to call it, for the ad stays hidden until then. With no
// handler it runs at once.
void MobileAds::Click(const std::string& link, std::function<void()> done) {
  AdClient::State* c = CurrentAdClient("MobileAds::Click");
  if (c && c->click)
    c->click(link, std::move(done));
  else if (done)
    done();
}

namespace {
// Threads of loads that have finished are joined, so a long run keeps only the live ones.
// Caller holds the client's mutex.
void JoinFinishedLoads(AdClient::State& w) {
  // The worker sets finished after its last use of the client's mutex, so joining it with that
  // mutex held cannot deadlock.
  std::erase_if(w.loads, [](AdClient::State::Load& old) {
    if (!old.finished->load()) return false;
    old.thread.join();
    return true;
  });
}
}  // namespace

void MobileAds::LoadContent(const std::string& unitId, const AdRequest& request, ShownSize shownAt,
                            std::function<void(std::shared_ptr<AdContent>, std::optional<AdError>)> done) {
  AdClient::State* c = CurrentAdClient("MobileAds::LoadContent");
  // The first reason that applies is the one reported, and no thread is started for it.
  std::string why = !c                                                        ? "No ad client in this run"
                    : c->serverUrl.empty()                                    ? "No ad server configured"
                    : !c->started                                             ? "The ad client has not started"
                    : ConsentInformation::Status() == ConsentStatus::Required ? "Consent is required and not given"
                    : unitId.empty()                                          ? "Invalid request: empty ad unit id"
                                                                              : "";
  if (!why.empty()) {
    // Posted like every other answer, so done does not run inside this call.
    RunOnMainThread([done = std::move(done), why] { done(nullptr, AdError{why}); });
    return;
  }
  const bool nonPersonalized = request.NonPersonalized || c->configuration.tagForUnderAgeOfConsent;
  AdClient::State& w = *c;
  // Held until the load is recorded. A worker that gets as far as its rotation counter sooner
  // waits there.
  std::lock_guard lock(w.mutex);
  JoinFinishedLoads(w);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // Shared so that `done` is still there to hear of a thread that could not start.
  auto answer = std::make_shared<decltype(done)>(std::move(done));
  std::thread t;
  try {
    // The worker gets copies of the address and the unit id, as SetServerUrl may change the
    // client's address while it runs.
    t = engine::Threads::Start(
        "ad load", [client = &w, server = w.serverUrl, unitId, nonPersonalized, shownAt, answer, finished]() mutable {
          std::string error;
          auto content = Fetch(*client, server, unitId, nonPersonalized, shownAt, error);
          if (!client->abort.load())  // shutting down: nobody is waiting
            engine::MainThread::Post([content, error, done = std::move(*answer)] {
              if (content)
                done(content, std::nullopt);
              else
                done(nullptr, AdError{error});
            });
          SDL_TLSCleanup();  // the decoder's error text lives in this thread's SDL storage
          *finished = true;
          // Joined soon by the main thread, for a thread holds its place (a browser's worker)
          // until then; the run's client is looked up there, as it may be gone by then.
          engine::MainThread::Post([] {
            if (AdClient* now = AdClient::Current()) {
              std::lock_guard lock(now->Get().mutex);
              JoinFinishedLoads(now->Get());
            }
          });
        });
  } catch (const std::system_error& e) {
    // Every thread this build may have is busy: this load fails now, as one without network would.
    const std::string why = std::string("No thread for the ad load: ") + e.what();
    RunOnMainThread([done = std::move(*answer), why] { done(nullptr, AdError{why}); });
    return;
  }
  // Recorded even if the worker is already through: a std::thread must be joined before it is
  // destroyed.
  w.loads.push_back({std::move(t), finished});
}

// ---- one run's client ------------------------------------------------------------------------

namespace {
std::atomic<AdClient*> current{nullptr};
}  // namespace

// Remembers the client it takes over from, to hand the place back at its end.
AdClient::AdClient() : state_(std::make_unique<State>()), previous_(current.exchange(this)) {}

AdClient::~AdClient() {
  // Moved out under the lock but joined without it: a worker may still need the mutex for its
  // rotation counter, and both would wait forever.
  std::vector<State::Load> loads;
  {
    std::lock_guard lock(state_->mutex);
    loads.swap(state_->loads);
  }
  // Raised before the joins, so that running requests can break off and finished workers post no
  // answer.
  state_->abort = true;
  for (auto& load : loads)
    if (load.thread.joinable()) load.thread.join();
  AdClient* self = this;
  // The former client returns only if this one is still current; a newer one keeps its place.
  current.compare_exchange_strong(self, previous_);
}

AdClient* AdClient::Current() { return current.load(); }

AdClient::State* CurrentAdClient(const char* call) {
  AdClient* client = current.load();
  if (client) return &client->Get();
  // Shared by all clients of the process, so a call name is logged once even over several runs.
  static std::mutex mutex;
  static std::vector<std::string> said;
  std::lock_guard lock(mutex);
  if (std::find(said.begin(), said.end(), call) == said.end()) {
    said.emplace_back(call);
    engine::Log::Warning(std::string("Ads: ") + call + " with no ad client (no run); it does nothing");
  }
  return nullptr;
}

// Asks without a warning, since having no client is an ordinary answer here.
bool MobileAds::Started() {
  AdClient* client = current.load();
  return client && client->Get().started;
}

void MobileAds::RaiseAdEventsOnUnityMainThread(bool value) {
  if (AdClient::State* c = CurrentAdClient("MobileAds::RaiseAdEventsOnUnityMainThread")) c->onMain = value;
}

bool MobileAds::RaisesEventsOnMainThread() {
  AdClient* client = current.load();
  return !client || client->Get().onMain;
}

void MobileAds::SetRequestConfiguration(RequestConfiguration configuration) {
  if (AdClient::State* c = CurrentAdClient("MobileAds::SetRequestConfiguration"))
    c->configuration = std::move(configuration);
}

// The reference points into the client's state and must not be kept beyond that client's life.
const RequestConfiguration& MobileAds::GetRequestConfiguration() {
  static const RequestConfiguration none;
  AdClient* client = current.load();
  return client ? client->Get().configuration : none;
}

const std::string& MobileAds::ServerUrl() {
  static const std::string none;
  AdClient* client = current.load();
  return client ? client->Get().serverUrl : none;
}

void MobileAds::SetClickHandler(ClickHandler handler) {
  if (AdClient::State* c = CurrentAdClient("MobileAds::SetClickHandler")) c->click = std::move(handler);
}

}  // namespace adsdk
