#pragma once
// The dialog templates, as an editor would save them: "prefab/Settings",
// "prefab/ParentalControl", "prefab/RatingDialog", and the ads' "prefab/NoInternetAd",
// "prefab/WhyShowAds" and "prefab/ConsentForm". Every part is named after the field
// that holds it ("Dialog", "ButtonClose", "Option0"...), so tests and scripts find it.
namespace scenes {

// Registers the templates; calling it again replaces them with the same.
void RegisterDialogTemplates();

}  // namespace scenes
