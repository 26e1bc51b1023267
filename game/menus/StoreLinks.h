#pragma once
// Addresses of app pages in the store: always https, always on the store host of the setting
// "StoreHost" (play.google.com unless set), which Configure adds to the link opener's
// allow-list at start. Static; holds only the host it read.
#include <string>
#include <string_view>

class StoreLinks {
 public:
  static constexpr const char* kDefaultHost = "play.google.com";

  // Reads the store host and allows it in engine::Links, keeping the hosts allowed already.
  static void Configure();
  // The store host in use: the setting when it is a plain host name, else the default.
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
