#pragma once
// Numbers read from and written as text the same way on every compiler: a whole token or
// nothing, never the locale's decimal comma. (Some standard libraries lack the floating-point
// std::from_chars and std::to_chars.)
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace engine {

// The decimal text of a double ("1.5", "-2", "1e-3"), all of it; false on anything else
// ("", " 1", "+1", "1x", hex). out is untouched on failure.
bool ParseDouble(std::string_view text, double& out);

// An integer or a floating-point number, the whole text.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    double d = 0;
    if (!ParseDouble(text, d)) return false;
    out = static_cast<T>(d);
    return true;
  } else {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
  }
}

// The shortest text that reads back as the same float: 5 -> "5", 7.5 -> "7.5", 0.1f -> "0.1".
std::string ShortestText(float value);

}  // namespace engine
