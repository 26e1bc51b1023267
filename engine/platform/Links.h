#pragma once
// Opens outside web and store addresses in the system browser, but only https addresses on
// hosts the app allows. Static; holds the allow-list and the opener (the platform's by default,
// LinkOpener.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ParsedUrl {
  std::string scheme;        // lowercase
  std::string userInfo;      // the part before '@' in the authority, empty when none
  std::string host;          // lowercase; empty when the address has no authority
  int port = -1;             // the explicit port, else 443 for https and 80 for http, else -1
  std::string pathAndQuery;  // from the first '/' or '?' after the host, without the fragment
};

class Links {
 public:
  // True when the address passed every check and the opener accepted it. A refusal logs one
  // warning line with the reason.
  static bool Open(const std::string& url);

  // Exact host names (compared lowercase). Empty, the default, refuses every address.
  static void SetAllowedHosts(std::vector<std::string> hosts);
  static std::vector<std::string> AllowedHosts();

  // Replaces what actually opens an address (tests, a "record links" setting).
  // nullptr restores the platform's opener.
  using Opener = std::function<bool(const std::string&)>;
  static void SetOpener(Opener opener);

  // scheme://[userinfo@]host[:port][/path][?query][#fragment], or scheme:rest without an
  // authority. Hosts are names or IPv4 dotted numbers; anything else fails to parse.
  static std::optional<ParsedUrl> ParseUrl(const std::string& url);
};

}  // namespace engine
