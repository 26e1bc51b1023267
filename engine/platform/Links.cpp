/*
 * Decides whether an outside address may be opened and, if so, passes it to the opener. Open
 * checks the raw characters, splits the address with ParseUrl, then tests scheme, user info, port
 * and host before consulting the allow-list. The first failed test ends in Refuse, which logs the
 * reason and yields false. Hosts are lowercased both when parsed and when listed, so a plain
 * string comparison is enough.
 */
#include "engine/platform/Links.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/LinkOpener.h"

namespace engine {
namespace {

constexpr size_t kMaxUrlLength = 2048;

// Guards the allow-list and the opener together.
std::mutex stateMutex;
std::vector<std::string> allowedHosts;
Links::Opener opener;

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values other than EOF, and a plain
  // char may be negative.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A host written as a number (127.0.0.1, 2130706433, 0x7f000001) or with a punycode label
// (a look-alike of a known name) never names a store or web page we send anyone to.
std::optional<std::string> HostProblem(const std::string& host) {
  size_t last = host.rfind('.');
  std::string tld = last == std::string::npos ? host : host.substr(last + 1);
  if (!tld.empty() && (std::isdigit(static_cast<unsigned char>(tld[0])) || tld.rfind("0x", 0) == 0))
    return "numeric host '" + host + "'";
  size_t start = 0;
  while (start < host.size()) {
    size_t dot = host.find('.', start);
    if (host.compare(start, 4, "xn--") == 0) return "internationalised host '" + host + "'";
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return std::nullopt;
}

bool Refuse(const std::string& reason) {
  Log::Warning("Refused to open link: " + reason);
  return false;
}

}  // namespace

// Judges syntax only; which schemes, ports and hosts are acceptable is left to Open.
std::optional<ParsedUrl> Links::ParseUrl(const std::string& url) {
  ParsedUrl parsed;
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
  // Dots are legal in a scheme, so "shop.example:443" parses as scheme "shop.example" with path
  // "443" and no host.
  for (size_t i = 1; i < colon; ++i) {
    unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  parsed.scheme = Lower(url.substr(0, colon));

  std::string rest = url.substr(colon + 1);
  // Cut before the authority is looked for, so a '/' or '@' inside the fragment cannot affect the
  // split.
  rest = rest.substr(0, rest.find('#'));
  if (rest.rfind("//", 0) != 0) {
    parsed.pathAndQuery = rest;
    return parsed;
  }
  // For "//shop.example:443/a?b=1" the authority is "shop.example:443" and the path "/a?b=1". A
  // '?' directly after the host ends the authority too.
  size_t authorityEnd = rest.find_first_of("/?", 2);
  std::string authority = rest.substr(2, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 2);
  parsed.pathAndQuery = authorityEnd == std::string::npos ? "" : rest.substr(authorityEnd);

  // The last '@' separates, so "a@b@host" has user info "a@b". This comes before the port search
  // because user info may contain a colon.
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    parsed.userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // An '@' with nothing before it is still user info, just an empty one.
    if (parsed.userInfo.empty()) parsed.userInfo.assign(1, '@');  // assign: g++ 12 warns falsely on = "@" here
  }
  std::string portText;
  size_t portColon = authority.find(':');
  if (portColon != std::string::npos) {
    portText = authority.substr(portColon + 1);
    authority = authority.substr(0, portColon);
    // At most five digits keeps std::stoi within int; 99999 converts and is then refused by the
    // range check.
    if (portText.empty() || portText.size() > 5) return std::nullopt;
    if (!std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    parsed.port = std::stoi(portText);
    if (parsed.port > 65535) return std::nullopt;
  } else if (parsed.scheme == "https") {
    parsed.port = 443;
  } else if (parsed.scheme == "http") {
    parsed.port = 80;
  }
  if (!std::all_of(authority.begin(), authority.end(),
                   [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.'; }))
    return std::nullopt;
  parsed.host = Lower(authority);
  return parsed;
}

bool Links::Open(const std::string& url) {
  if (url.empty()) return Refuse("empty address");
  if (url.size() > kMaxUrlLength) return Refuse("address longer than 2048 characters");
  // Read as unsigned char so bytes from 0x80 up do not turn negative and match the
  // control-character test. Past this loop the text is printable ASCII, so later refusals can
  // quote parts of it on one log line.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return Refuse("control character or space in address");
    if (c >= 0x80) return Refuse("non-ASCII character in address");
    // Browsers read '\' as '/', which would let the host they see differ from ours.
    if (c == '\\') return Refuse("backslash in address");
  }
  auto parsed = ParseUrl(url);
  if (!parsed) return Refuse("malformed address");
  if (parsed->scheme != "https") return Refuse("scheme '" + parsed->scheme + "' is not https");
  if (!parsed->userInfo.empty()) return Refuse("address carries user info");
  if (parsed->host.empty()) return Refuse("empty host");
  if (parsed->port != 443) return Refuse("port " + std::to_string(parsed->port) + " is not 443");
  if (auto problem = HostProblem(parsed->host)) return Refuse(*problem);

  bool allowed;
  Opener open;
  {
    // Both are read under one lock, and the opener is copied so it runs after the lock is
    // released. An opener may therefore call back into Links without deadlocking.
    std::lock_guard lock(stateMutex);
    allowed = std::find(allowedHosts.begin(), allowedHosts.end(), parsed->host) != allowedHosts.end();
    open = opener;
  }
  if (!allowed) return Refuse("host '" + parsed->host + "' is not allowed");
  // The opener gets the address as given, fragment included, not one rebuilt from the parsed
  // parts.
  return open ? open(url) : LinkOpener::Open(url);
}

// Replaces the whole list. The names are normalised before the lock is taken, so Open is held up
// only for the move.
void Links::SetAllowedHosts(std::vector<std::string> hosts) {
  for (auto& host : hosts) host = Lower(std::move(host));
  std::erase(hosts, std::string());
  std::lock_guard lock(stateMutex);
  allowedHosts = std::move(hosts);
}

std::vector<std::string> Links::AllowedHosts() {
  std::lock_guard lock(stateMutex);
  return allowedHosts;
}

// An Open that has already copied the previous opener still finishes with it.
void Links::SetOpener(Opener newOpener) {
  std::lock_guard lock(stateMutex);
  opener = std::move(newOpener);
}

}  // namespace engine
