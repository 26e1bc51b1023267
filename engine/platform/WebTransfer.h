#pragma once
// What a platform back-end (engine/platform/<platform>/) does for WebRequest: one transfer and
// the reading of addresses. The rule of where the app may connect, redirects (followed by
// hand) and the worker threads stay in WebRequest, the same for every back-end.
#include <functional>
#include <string>

#include "engine/platform/WebRequest.h"

namespace engine::WebTransfer {

// Gets the back-end ready (libcurl is loaded on first use); any thread, at most once in effect.
void Prepare();

// One request, no redirect followed; the address has met the rule already. Blocks the caller
// until the transfer ends, times out (options' limits) or stop() turns true (polled while it
// runs). A failure other than a stop is logged once.
WebResponse Perform(const std::string& url, const WebRequestOptions& options, const std::function<bool()>& stop);

// The scheme and host of an address as the transfer reads them (both lowercase, an IPv6 host in
// brackets); false when the address does not parse.
bool Split(const std::string& url, std::string& scheme, std::string& host);

// A redirect's Location resolved against the address it came from; "" when it cannot be.
std::string Resolve(const std::string& base, const std::string& location);

}  // namespace engine::WebTransfer
