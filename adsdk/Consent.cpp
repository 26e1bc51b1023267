/*
 * Keeps the consent status in the settings store and decides when it changes. Update derives it
 * from the region, and an answered form turns Required into Obtained; Status reads the store anew
 * at each call, so there is no cached copy to keep in step. The region must be set before Update
 * and the presenter before the form, and both belong to the current client, so a new client needs
 * them again.
 */
#include "adsdk/Consent.h"

#include <algorithm>
#include <cctype>

#include "adsdk/AdClientState.h"
#include "adsdk/MobileAds.h"
#include "engine/platform/SettingsStore.h"

namespace adsdk {
namespace {

const char* const kKey = "ConsentStatus";

void Store(ConsentStatus status) { engine::SettingsStore::SetString(kKey, ConsentStatusName(status)); }

}  // namespace

// These names are also the stored values: changing one makes a status saved under the old name
// read as Unknown.
const char* ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::NotRequired:
      return "NotRequired";
    case ConsentStatus::Required:
      return "Required";
    case ConsentStatus::Obtained:
      return "Obtained";
    default:
      return "Unknown";
  }
}

ConsentStatus ConsentInformation::Status() {
  const std::string stored = engine::SettingsStore::GetString(kKey, "");
  for (ConsentStatus s : {ConsentStatus::NotRequired, ConsentStatus::Required, ConsentStatus::Obtained})
    if (stored == ConsentStatusName(s)) return s;
  return ConsentStatus::Unknown;
}

bool ConsentInformation::RegionNeedsConsent(const std::string& region) {
  // The EEA (the EU and Iceland, Liechtenstein, Norway), the UK and Switzerland.
  static const char* const kRegions[] = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE",
                                         "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT",
                                         "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO", "GB", "UK", "CH"};
  std::string code;
  // Upper case first, so "de" matches "DE". The whole text must match, so a longer code such as
  // "DE-BY" does not.
  for (char c : region) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kRegions), std::end(kRegions), [&](const char* r) { return code == r; });
}

void ConsentInformation::SetRegion(std::string region) {
  if (AdClient::State* c = CurrentAdClient("ConsentInformation::SetRegion")) c->region = std::move(region);
}

void ConsentInformation::Update(const ConsentRequestParameters&, std::function<void(std::optional<FormError>)> done) {
  AdClient::State* c = CurrentAdClient("ConsentInformation::Update");
  // An obtained consent outlasts a change of region; the other statuses are decided afresh.
  if (c && Status() != ConsentStatus::Obtained)
    Store(RegionNeedsConsent(c->region) ? ConsentStatus::Required : ConsentStatus::NotRequired);
  MobileAds::RunOnMainThread([done = std::move(done)] {
    if (done) done(std::nullopt);
  });
}

void ConsentForm::SetFormPresenter(Presenter presenter) {
  if (AdClient::State* c = CurrentAdClient("ConsentForm::SetFormPresenter")) c->presenter = std::move(presenter);
}

void ConsentForm::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done) {
  // Unknown counts as no form needed too, so Update has to come first.
  if (ConsentInformation::Status() != ConsentStatus::Required) {
    if (done) done(std::nullopt);
    return;
  }
  AdClient::State* c = CurrentAdClient("ConsentForm::LoadAndShowConsentFormIfRequired");
  // The status stays Required here, and MobileAds::LoadContent goes on refusing loads.
  if (!c || !c->presenter) {
    if (done) done(FormError{"No consent form available"});
    return;
  }
  c->presenter([done = std::move(done)](bool answered) {
    // A form closed unanswered stores nothing, so the next call shows it again.
    if (answered) Store(ConsentStatus::Obtained);
    if (done)
      done(answered ? std::nullopt : std::optional<FormError>(FormError{"The consent form was closed unanswered"}));
  });
}

}  // namespace adsdk
