#include "engine/base/Numbers.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// strtod in the "C" locale whatever the process's, so a decimal point is always a point.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

}  // namespace

bool ParseDouble(std::string_view text, double& out) {
  if (text.empty() || text.size() > 64) return false;
  // What strtod takes beyond a plain decimal number: leading blanks, a plus sign, hex.
  char first = text[0];
  if (first == '+' || first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == '\f' || first == '\v')
    return false;
  if (text.find_first_of("xX") != std::string_view::npos) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double value = strtod_l(copy.c_str(), &end, CLocale());
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
}

std::string ShortestText(float value) {
  if (!std::isfinite(value)) return value != value ? "nan" : value < 0 ? "-inf" : "inf";
  locale_t before = uselocale(CLocale());
  char scientific[48], fixed[64];
  // The fewest significant digits that read back as the same float (nine always do)...
  int digits = 1;
  for (; digits < 9; ++digits) {
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, double(value));
    if (std::strtof(scientific, nullptr) == value) break;
  }
  std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, double(value));
  // ...written plainly or with an exponent, whichever is shorter (plainly on a tie).
  const char* e = std::strchr(scientific, 'e');
  int exponent = std::atoi(e + 1);
  std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, digits - 1 - exponent), double(value));
  // Trailing zeros of the mantissa ("1.50e+00") say nothing.
  std::string mantissa(scientific, size_t(e - scientific));
  if (mantissa.find('.') != std::string::npos) {
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string shortE = mantissa + exponentText;
  uselocale(before);
  std::string plain = fixed;
  return plain.size() <= shortE.size() ? plain : shortE;
}

}  // namespace engine
