/*
 * Asks the consent module to update its information and, when ads may not be requested yet, to
 * show its form. Each outcome ends in the shared complete callback, which logs an error text
 * before handing it to the caller.
 */
#include "game/monetisation/ConsentController.h"

#include "adsdk/Consent.h"
#include "engine/base/Log.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"

bool ConsentController::CanRequestAds() const { return adsdk::ConsentInformation::CanRequestAds(); }

void ConsentController::GatherConsent(Done onComplete, const std::vector<std::string>& testDeviceIds) {
  engine::Log::Debug("Gathering consent.");
  auto complete = [onComplete = std::move(onComplete)](std::optional<std::string> error) {
    if (error && !error->empty()) engine::Log::Debug(*error);
    if (onComplete) onComplete(std::move(error));
  };
  adsdk::ConsentRequestParameters parameters;
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  // Without remote settings the user counts as under age, the stricter choice.
  parameters.TagForUnderAgeOfConsent = remote ? remote->AdmobTagForUnderAgeOfConsent() : true;
  parameters.DebugGeographyOff = true;
  parameters.TestDeviceHashedIds = testDeviceIds;
  if (GameMaster* gm = GameMaster::instance()) adsdk::ConsentInformation::SetRegion(gm->RegionInfo);
  adsdk::ConsentInformation::Update(parameters, [complete](std::optional<adsdk::FormError> error) {
    if (error) return complete(error->Message);
    // A settled status ends here, without a form.
    if (adsdk::ConsentInformation::CanRequestAds()) return complete(std::nullopt);
    adsdk::ConsentForm::LoadAndShowConsentFormIfRequired([complete](std::optional<adsdk::FormError> formError) {
      // No error only says that the form step ended, not that ads are allowed; the ad controller
      // asks CanRequestAds for that.
      complete(formError ? std::optional<std::string>(formError->Message) : std::nullopt);
    });
  });
}
