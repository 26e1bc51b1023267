/*
 * Builds store page addresses on a host taken from a fixed list. The host is read from the
 * settings on first use, or again by Configure, and kept in host_ for the addresses that follow.
 * Configure also adds it to the hosts engine::Links allows. The package id and the referrer are
 * percent-encoded before they enter an address, so their characters cannot start a new query
 * parameter.
 */
#include "game/core/StoreLinks.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"

std::string StoreLinks::ReadHost() {
  std::string host = engine::SettingsStore::GetString("StoreHost", kDefaultHost);
  // Lowercased before the comparison, so "Play.Google.com" is recognised. A setting that matches
  // no known host is logged and replaced by the default.
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : kStoreHosts)
    if (host == known) return host;
  engine::Log::Warning("StoreHost setting '" + host + "' is not a store host; using " + kDefaultHost);
  return kDefaultHost;
}

void StoreLinks::Configure() {
  host_ = ReadHost();
  std::vector<std::string> hosts = engine::Links::AllowedHosts();
  // Added only when absent, so calling Configure again does not grow the list.
  if (std::find(hosts.begin(), hosts.end(), host_) == hosts.end()) hosts.push_back(host_);
  engine::Links::SetAllowedHosts(std::move(hosts));
}

std::string StoreLinks::Host() {
  // An empty host_ means not read yet, as ReadHost returns a known host or the default. A setting
  // changed later takes effect at the next Configure.
  if (host_.empty()) host_ = ReadHost();
  return host_;
}

std::string StoreLinks::DetailsUrl(const std::string& packageId, const std::string& referrerSource) {
  std::string page = DetailsUrl(packageId);
  // Without a page there is nothing to append to; the empty result tells the caller there is no
  // link.
  if (page.empty()) return page;
  // The referrer is itself a query string, so its value is encoded once more inside it.
  std::string referrer = "utm_source=" + PercentEncode(referrerSource) + "&utm_medium=banner";
  // The second encoding covers the whole referrer: the source "my app" is first "my%20app" and
  // ends up as "utm_source%3Dmy%2520app%26utm_medium%3Dbanner".
  return page + "&referrer=" + PercentEncode(referrer);
}

std::string StoreLinks::DetailsUrl(const std::string& packageId) {
  if (packageId.empty()) return "";
  return "https://" + Host() + "/store/apps/details?id=" + PercentEncode(packageId);
}

bool StoreLinks::IsValidHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  // The bound includes size() so that a trailing dot is caught: for "a." the second round starts
  // at 2 and finds an empty label, which is refused just like the one in "a..b".
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

std::string StoreLinks::PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits give the first digit and the low four the second: a space, 0x20,
      // becomes "%20". The unsigned char keeps both indexes within 0 to 15 for bytes above 0x7F.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
