#pragma once
// Everything one run of the app holds outside its world: made first by main (or a test) and
// ended last. While it lives, the static calls of the services, the ad client, the save queue,
// the ads facade and the connectivity probe reach its parts. Its members end in reverse order
// of declaration, which is the order the app must let go of them:
//   the ads facade's state: its controller, whose views went with the world;
//   the probe: an answer still on the way goes to nobody;
//   the save queue: what was queued is written, pages the disk refused get a last try;
//   the ad client and consent: loads still in flight are waited for;
//   the services: the last analytics upload (2 s at most), then the workers and the store;
//   the back-ends (remote settings, analytics wrappers), which the services' jobs still use.
#include "adsdk/MobileAds.h"
#include "game/core/BackEnds.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/NetworkManager.h"
#include "paintkit/SaveQueue.h"
#include "services/ServicesClient.h"

namespace app {

class RunContext {
 public:
  RunContext();
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  BackEnds backEnds;
  services::ClientState services;
  adsdk::AdClient ads;
  paintkit::SaveQueue saves;
  NetworkProbe probe;
  AdsState adsFacade;
};

}  // namespace app
