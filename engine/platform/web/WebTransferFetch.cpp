// Web requests through the browser (emscripten's fetch on XMLHttpRequest). A request blocks
// only a worker thread: the page's main thread cannot wait on the network, so a blocking
// request there fails at once and says so. The browser follows redirects itself; the page's
// Content-Security-Policy (connect-src) holds every hop to the app's network rule.
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/WebTransfer.h"

namespace engine {
namespace {

// clang-format off
// The browser's own URL parser, the one its fetch reads the address with: "scheme\nhost", or
// "" when the address does not parse. Any thread (workers have URL too).
EM_JS(char*, wimbly_url_split, (const char* url), {
  try {
    var u = new URL(UTF8ToString(url));
    var text = u.protocol.replace(/:$/, "").toLowerCase() + "\n" + u.hostname.toLowerCase();
  } catch (e) { return 0; }
  var size = lengthBytesUTF8(text) + 1, out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(char*, wimbly_url_resolve, (const char* base, const char* location), {
  try { var text = new URL(UTF8ToString(location), UTF8ToString(base)).href; } catch (e) { return 0; }
  var size = lengthBytesUTF8(text) + 1, out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

std::string Take(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

void ReadHeaders(emscripten_fetch_t* fetch, WebResponse& response) {
  size_t size = emscripten_fetch_get_response_headers_length(fetch);
  if (size == 0) return;
  std::string raw(size + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
  raw.resize(size);
  size_t at = 0;
  while (at < raw.size() && response.headers.size() < 100) {
    size_t end = raw.find('\n', at);
    std::string line = raw.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? raw.size() : end + 1;
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t\r\n");
    response.headers.emplace_back(name, b == std::string::npos ? "" : value.substr(b, e - b + 1));
  }
}

}  // namespace

void WebTransfer::Prepare() {}

WebResponse WebTransfer::Perform(const std::string& url, const WebRequestOptions& options,
                                 const std::function<bool()>& stop) {
  WebResponse response;
  if (emscripten_is_main_browser_thread()) {
    response.error = "a blocking web request cannot run on the page's main thread";
    Log::Warning("Web request failed: " + WebRequest::ForLog(url) + ": " + response.error);
    return response;
  }
  if (stop && stop()) {
    response.error = "stopped";
    return response;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, options.method == "POST" ? "POST" : "GET", sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
  double seconds = std::isfinite(options.totalTimeout) && options.totalTimeout > 0 ? options.totalTimeout : 10;
  attr.timeoutMSecs = unsigned(std::lround(std::min(seconds, 3600.0) * 1000));
  // "Name: value" lines become the name, value, ..., null list fetch takes.
  std::vector<std::string> parts;
  for (const std::string& h : options.headers) {
    size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    size_t b = h.find_first_not_of(' ', colon + 1);
    parts.push_back(h.substr(0, colon));
    parts.push_back(b == std::string::npos ? "" : h.substr(b));
  }
  std::vector<const char*> headers;
  for (const std::string& p : parts) headers.push_back(p.c_str());
  headers.push_back(nullptr);
  attr.requestHeaders = headers.data();
  if (options.method == "POST") {
    attr.requestData = options.body.data();
    attr.requestDataSize = options.body.size();
  }

  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  if (!fetch) {
    response.error = "the browser refused the request";
    Log::Warning("Web request failed: " + WebRequest::ForLog(url) + ": " + response.error);
    return response;
  }
  response.status = fetch->status;
  // A status of 0 is the browser's word for "nothing came back" (offline, refused, blocked).
  response.requestSent = fetch->status != 0;
  ReadHeaders(fetch, response);
  if (fetch->status == 0) {
    response.error = std::string("no response") + (fetch->statusText[0] ? std::string(": ") + fetch->statusText : "");
  } else if (uint64_t(fetch->numBytes) > options.maxBody) {
    response.error = "response body larger than " + std::to_string(options.maxBody) + " bytes";
  } else {
    response.ok = true;
    response.body.assign(fetch->data, size_t(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  if (!response.ok) Log::Warning("Web request failed: " + WebRequest::ForLog(url) + ": " + response.error);
  return response;
}

bool WebTransfer::Split(const std::string& url, std::string& scheme, std::string& host) {
  std::string parts = Take(wimbly_url_split(url.c_str()));
  size_t newline = parts.find('\n');
  if (newline == std::string::npos) return false;
  scheme = parts.substr(0, newline);
  host = parts.substr(newline + 1);
  // The browser writes an IPv6 host in brackets already, as the rule expects.
  return !scheme.empty();
}

std::string WebTransfer::Resolve(const std::string& base, const std::string& location) {
  if (location.empty()) return "";
  return Take(wimbly_url_resolve(base.c_str(), location.c_str()));
}

}  // namespace engine
