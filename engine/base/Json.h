#pragma once
// Reads JSON text into plain records. A record names its fields once with WIMBLY_JSON_RECORD;
// fields missing from the text keep the record's own defaults. Nothing here throws: bad text
// or a wrong type gets one error line naming what was being read, and the target is untouched.
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

// Use at namespace scope, in the record's own namespace (lookup finds the functions by ADL).
#define WIMBLY_JSON_RECORD(Type, ...) NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)

namespace engine {

// Parses text (// and /* */ comments allowed); nullopt and one error line when it is broken.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view what);

void LogJsonError(std::string_view what, std::string_view reason);

// For a value already parsed, e.g. one entry of a larger document.
template <class T>
bool FromJsonValue(const nlohmann::json& json, T& out, std::string_view what) {
  try {
    // Decode into a fresh record first so a failure halfway leaves out as it was.
    T value = json.template get<T>();
    out = std::move(value);
    return true;
  } catch (const std::exception& e) {
    LogJsonError(what, e.what());
    return false;
  }
}

template <class T>
bool FromJson(std::string_view text, T& out, std::string_view what) {
  std::optional<nlohmann::json> json = ParseJson(text, what);
  return json && FromJsonValue(*json, out, what);
}

}  // namespace engine
