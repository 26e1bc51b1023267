#pragma once
// Addresses of app pages in the store: always https, on one of the store hosts the app knows.
// The setting "StoreHost" may pick one of them (play.google.com unless set), never add one:
// a settings file is no place to widen where a child can be sent. Static; holds the host.
#include <array>
#include <string>
#include <string_view>

class StoreLinks {
 public:
  static constexpr const char* kDefaultHost = "play.google.com";
  // Every host a store link may go to.
  static constexpr std::array<const char*, 1> kStoreHosts = {kDefaultHost};

  // Reads the store host and allows it in engine::Links, keeping the hosts allowed already.
  static void Configure();
  // The store host in use: the setting when it names a known store host, else the default.
  static std::string Host();

  // https://<host>/store/apps/details?id=<packageId>&referrer=utm_source%3D<source>%26utm_medium%3Dbanner
  // Empty when there is no package id.
  static std::string DetailsUrl(const std::string& packageId, const std::string& referrerSource);
  // The same page without a referrer (the rating prompt's link).
  static std::string DetailsUrl(const std::string& packageId);

  // Letters, digits and hyphens in dot-separated labels; nothing else gets into an address.
  static bool IsValidHost(std::string_view host);
  // Everything but the unreserved characters as %XX.
  static std::string PercentEncode(std::string_view text);

 private:
  static std::string ReadHost();
  static inline std::string host_;
};
