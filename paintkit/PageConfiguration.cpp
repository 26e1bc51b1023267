#include "paintkit/PageConfiguration.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace paintkit {
namespace {

std::mutex gSelectedMutex;
std::shared_ptr<PageConfiguration> gSelected;

bool IsIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

PageConfiguration::PageConfiguration(std::string_view id, std::string objectName_, std::string iconResource_)
    : objectName(std::move(objectName_)), iconResource(std::move(iconResource_)) {
  SetId(id);
}

std::string PageConfiguration::SanitizeId(std::string_view id, bool* changed) {
  // Only a closed set of characters: no separators, no dots (so no "..", no hidden files,
  // no extra extension), nothing a file system could read differently.
  std::string out;
  out.reserve(std::min(id.size(), kMaxIdLength));
  bool replaced = false;
  for (char c : id) {
    if (out.size() == kMaxIdLength) {
      replaced = true;
      break;
    }
    if (IsIdChar(c)) {
      out.push_back(c);
    } else {
      out.push_back('_');
      replaced = true;
    }
  }
  if (out.empty()) {
    out = "page";
    replaced = true;
  }
  if (changed) *changed = replaced;
  return out;
}

void PageConfiguration::SetId(std::string_view id) {
  bool changed = false;
  id_ = SanitizeId(id, &changed);
  if (!changed) return;
  // The refused id goes into the log only as printable text.
  std::string shown;
  for (char c : id.substr(0, 120)) shown.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  engine::Log::Warning("Page id '" + shown + "' is not a safe file name; using '" + id_ + "'");
}

std::string PageConfiguration::SavePath() const { return engine::Platform::DataDir() + "/Saves/" + id_ + ".jpg"; }
std::string PageConfiguration::IconSavePath() const { return engine::Platform::DataDir() + "/icons/" + id_ + ".jpg"; }

std::shared_ptr<PageConfiguration> PageConfiguration::Selected() {
  std::lock_guard lock(gSelectedMutex);
  return gSelected;
}

void PageConfiguration::SetSelected(std::shared_ptr<PageConfiguration> page) {
  std::lock_guard lock(gSelectedMutex);
  gSelected = std::move(page);
}

}  // namespace paintkit
