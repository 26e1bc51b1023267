/*
 * Builds the offer's store link once at start; a click logs the optional event and hands the link
 * to the subscribers, opening nothing itself.
 */
#include "game/menus/MoreGamesModalButton.h"

#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/StoreLinks.h"

void MoreGamesModalButton::Start() { url = StoreLinks::DetailsUrl(AndroidAppID, GameConfiguration::AppShortName()); }

void MoreGamesModalButton::DownloadClicked() {
  if (!EventToLogOnClick.empty()) AnalyticsManager::LogEvent(EventToLogOnClick);
  RequestDownloadAppEventArgs args;
  args.AppUrl = url;
  OnRequestDownloadApp.Raise(this, args);
}
