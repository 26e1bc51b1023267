/*
 * Sends a web request and follows its redirects by hand, one hop at a time, so that each address
 * meets the network rule before a request goes to it. HttpSend copies the caller's limits into the
 * engine's options, then checks, sends, and resolves a redirect's Location into the next address
 * to check. It blocks for the whole chain and reports a refusal as text in the result, beside the
 * last response received.
 */
#include "services/Http.h"

#include <cctype>

#include "engine/platform/Curl.h"

namespace services {
namespace {

// Counts requests, not redirects: the first one plus three redirects followed. The timeouts apply
// to each hop, so with the default total of 10 seconds a chain can take about 40.
constexpr int kMaxHops = 4;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsLoopbackHost(const std::string& host) {
  std::string h = Lower(host);
  if (h == "localhost" || h == "[::1]" || h == "::1") return true;
  // 127.x.y.z written as four decimal parts.
  if (h.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : h) {
    if (c == '.') ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return dots == 3;
}

// A relative Location resolved against the address it came from.
std::string Resolve(const std::string& base, const std::string& location) {
  const engine::Curl::Api* c = engine::Curl::Get();
  if (!c) return {};
  CURLU* u = c->url();
  std::string out;
  // The second url_set works on a handle that already holds base, so curl resolves against it:
  // path /x/y with location z gives /x/z on the same host.
  if (u && c->url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      c->url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (c->url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) out = full;
    // The string was allocated by curl, so curl's own free has to release it.
    c->free(full);
  }
  c->url_cleanup(u);
  return out;
}

}  // namespace

bool IsAllowedUrl(const std::string& url, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const engine::Curl::Api* c = engine::Curl::Get();
  CURLU* u = c ? c->url() : nullptr;
  if (!u) return fail("cannot parse the address");
  char *scheme = nullptr, *host = nullptr;
  bool parsed = c->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  std::string s = parsed ? Lower(scheme) : "", h = parsed ? host : "";
  c->free(scheme);
  c->free(host);
  c->url_cleanup(u);
  if (!parsed) return fail("not a valid address");
  if (s == "https") return true;
  if (s == "http" && IsLoopbackHost(h)) return true;
  return fail(s == "http" ? "plain http is only allowed to this machine" : "only https addresses are allowed");
}

std::string UrlForLog(const std::string& url) { return engine::WebRequest::ForLog(url); }

HttpResult HttpSend(const HttpRequest& request) {
  HttpResult result;
  engine::WebRequestOptions options;
  options.connectTimeout = request.connectTimeout;
  options.totalTimeout = request.totalTimeout;
  options.maxBody = request.maxBody;
  options.method = request.method;
  options.body = request.body;
  options.headers = request.headers;
  options.followRedirects = false;
  options.abort = request.abort;
  std::string url = request.url;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    std::string why;
    if (!IsAllowedUrl(url, &why)) {
      result.refused = UrlForLog(url) + ": " + why;
      return result;
    }
    result.response = engine::WebRequest::Send(url, options);
    long status = result.response.status;
    bool redirect = result.response.ok && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
    if (!redirect) return result;
    std::string next = Resolve(url, result.response.Header("location"));
    if (next.empty()) return result;  // a 3xx without a usable Location is the answer
    url = next;
    // After a 303 the next hop is a GET without a body; the other redirects repeat the method and
    // body, so a POST is posted again.
    if (status == 303) options.method = "GET", options.body.clear();
  }
  result.refused = "too many redirects";
  return result;
}

}  // namespace services
