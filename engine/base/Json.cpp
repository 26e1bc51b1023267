/*
 * Turns the parser's exceptions into nullopt and one logged line, so callers test a result.
 */
#include "engine/base/Json.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view what) {
  try {
    // The true keeps exceptions on; the catch takes its reason from them.
    return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const std::exception& e) {
    LogJsonError(what, e.what());
    return std::nullopt;
  }
}

void LogJsonError(std::string_view what, std::string_view reason) {
  Log::Error("Could not read " + std::string(what) + ": " + std::string(reason));
}

}  // namespace engine
