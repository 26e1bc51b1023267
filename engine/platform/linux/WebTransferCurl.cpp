// Web requests through libcurl, loaded on first use (Curl.h).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/WebTransfer.h"
#include "engine/platform/linux/Curl.h"

namespace engine {
namespace {

// The cast matters: tolower is undefined for a negative char, which a byte above 0x7f can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Rounds to whole milliseconds within 1 to 3600000. 0.0004 s would round to 0 and lift the limit,
// so it becomes 1; 7200 s is cut to an hour.
long ToMilliseconds(double seconds, double fallback, const char* what) {
  // curl reads 0 as "no limit", which is never what a caller asking for a time-out meant.
  if (!std::isfinite(seconds) || seconds <= 0) {
    Log::Warning(std::string("Web request: invalid ") + what + ", using " + std::to_string(fallback) + " s");
    seconds = fallback;
  }
  return std::max(1L, std::lround(std::min(seconds, 3600.0) * 1000));
}

// What the callbacks below share with Perform during one transfer. It lives on Perform's stack,
// and curl holds bare pointers to it until the handle is cleaned up.
struct Transfer {
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  const std::function<bool()>* stop = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
};

// curl passes one whole header line per call, without a terminating null. The full size is
// returned even for lines that are not kept, because any other count makes curl fail the transfer.
// Headers past the first 100 are dropped quietly.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) t->headers.clear();  // a new response (after a redirect)
  size_t colon = line.find(':');
  if (colon != std::string::npos && t->headers.size() < 100) {
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t\r\n");
    t->headers.emplace_back(name, b == std::string::npos ? "" : value.substr(b, e - b + 1));
  }
  return size * count;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // Subtracting cannot wrap, since the body never grows past maxBody, whereas adding n to the size
  // could. With maxBody 10 and 8 bytes held, a chunk of 2 fits and one of 3 is refused whole.
  if (n > t->maxBody - t->body.size()) {
    t->tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

// A non-zero result ends the transfer with CURLE_ABORTED_BY_CALLBACK. curl keeps calling this
// while no data moves, so a stalled transfer can be stopped too.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return (*t->stop && (*t->stop)()) ? 1 : 0;
}

}  // namespace

void WebTransfer::Prepare() { Curl::Get(); }

// Each call creates and frees its own handle and header list, so several workers may be in here at
// once.
WebResponse WebTransfer::Perform(const std::string& url, const WebRequestOptions& options,
                                 const std::function<bool()>& stop) {
  WebResponse response;
  const Curl::Api* c = Curl::Get();
  if (!c) {
    response.error = "libcurl is not available";
    return response;
  }
  CURL* curl = c->easy_init();
  if (!curl) {
    response.error = "could not create a curl handle";
    Log::Error("Web request failed: " + response.error);
    return response;
  }
  Transfer t;
  t.maxBody = options.maxBody;
  t.stop = &stop;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  c->easy_setopt(curl, CURLOPT_URL, url.c_str());
  c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // by hand, in WebRequest
  curl_slist* headers = nullptr;
  for (const std::string& h : options.headers) headers = c->slist_append(headers, h.c_str());
  if (headers) c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (options.method == "POST") {
    // Setting the fields also turns the request into a POST. curl does not copy them, so
    // options.body must stay unchanged until easy_perform returns; the explicit size lets a body
    // contain zero bytes.
    c->easy_setopt(curl, CURLOPT_POSTFIELDS, options.body.data());
    c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
  }
  c->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  c->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  // Worker threads must not take signals (the resolver's alarm otherwise).
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(options.connectTimeout, 5, "connect time-out"));
  c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, ToMilliseconds(options.totalTimeout, 10, "total time-out"));
  // Refuses early when the server announces a size; OnWrite catches the rest.
  constexpr auto kLargest = static_cast<size_t>(std::numeric_limits<curl_off_t>::max());
  // Clamped before the cast, as a maxBody above the signed range would turn negative.
  c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min(options.maxBody, kLargest)));
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  c->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default; without this line stop() would not be polled during the
  // transfer.
  c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  c->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  c->easy_setopt(curl, CURLOPT_USERAGENT, "wimbly/0.1");

  CURLcode rc = c->easy_perform(curl);
  // Both values are read from the handle, so this has to come before easy_cleanup. The header list
  // is freed only after the handle that refers to it.
  c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  long requestBytes = 0;
  c->easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
  response.requestSent = requestBytes > 0;
  c->easy_cleanup(curl);
  c->slist_free_all(headers);
  response.headers = std::move(t.headers);

  // A 404 or 500 lands here as well: curl reports an HTTP error status as success unless told
  // otherwise.
  if (rc == CURLE_OK) {
    response.ok = true;
    response.body = std::move(t.body);
    return response;
  }
  // OnWrite's refusal reaches us as a plain write error, so the flag is what tells it from other
  // failures. The part of the body already received is discarded.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    response.error = "response body larger than " + std::to_string(options.maxBody) + " bytes";
  } else {
    response.error = c->easy_strerror(rc);
    if (errorBuffer[0]) response.error += std::string(": ") + errorBuffer;
  }
  // A stop was asked for, so it is not logged, but the response still carries an error and ok
  // stays false.
  if (rc != CURLE_ABORTED_BY_CALLBACK)
    Log::Warning("Web request failed: " + WebRequest::ForLog(url) + ": " + response.error);
  return response;
}

bool WebTransfer::Split(const std::string& url, std::string& scheme, std::string& host) {
  const Curl::Api* c = Curl::Get();
  CURLU* u = c ? c->url() : nullptr;
  if (!u) return false;
  char *s = nullptr, *h = nullptr;
  // With no flags curl does not guess a scheme, so an address that lacks one fails here. The
  // outputs are written only when all three steps succeed.
  bool parsed = c->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
  if (parsed) scheme = Lower(s), host = Lower(h);
  // The strings belong to curl and go back through its own free, which accepts the null left by a
  // step that did not run.
  c->free(s);
  c->free(h);
  c->url_cleanup(u);
  return parsed;
}

std::string WebTransfer::Resolve(const std::string& base, const std::string& location) {
  const Curl::Api* c = Curl::Get();
  if (location.empty() || !c) return "";
  CURLU* u = c->url();
  std::string out;
  // Setting a URL on a handle that already holds one resolves it against the first: from the path
  // /a/b, a Location of c gives /a/c. A full address replaces the base.
  if (u && c->url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      c->url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (c->url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) out = full;
    c->free(full);
  }
  c->url_cleanup(u);
  return out;
}

}  // namespace engine
