#pragma once
// The client's consent module. Regions whose law asks for consent (the EEA, the UK and
// Switzerland) need a one-time form answered by a grown-up; elsewhere consent is not required.
// The status is stored in the settings store under "ConsentStatus". How the form is shown is
// the app's (SetFormPresenter); without a presenter the form fails and ads stay off. The
// region and the presenter are the run's (adsdk::AdClient).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace adsdk {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

struct FormError {
  std::string Message;
};

struct ConsentRequestParameters {
  bool TagForUnderAgeOfConsent = true;
  bool DebugGeographyOff = true;
  std::vector<std::string> TestDeviceHashedIds;
};

class ConsentInformation {
 public:
  static ConsentStatus Status();
  static bool CanRequestAds() { return Status() == ConsentStatus::Obtained || Status() == ConsentStatus::NotRequired; }
  // Decides from the region whether consent is required (an obtained consent is kept), then
  // calls done on the main thread.
  static void Update(const ConsentRequestParameters& parameters, std::function<void(std::optional<FormError>)> done);
  // The region (two-letter code) the decision is made for.
  static void SetRegion(std::string region);
  static bool RegionNeedsConsent(const std::string& region);
};

class ConsentForm {
 public:
  // The presenter shows the form and reports whether it was answered.
  using Presenter = std::function<void(std::function<void(bool answered)> done)>;
  static void SetFormPresenter(Presenter presenter);
  static void LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done);
};

const char* ConsentStatusName(ConsentStatus status);
inline std::string ConsentStatusName() { return ConsentStatusName(ConsentInformation::Status()); }

}  // namespace adsdk
