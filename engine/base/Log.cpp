#include "engine/base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace engine::Log {
namespace {
struct State {
  std::mutex mutex;
  FILE* file = nullptr;
  std::string path;
  uintmax_t written = 0;  // bytes in the current file
  uintmax_t maxBytes = kDefaultMaxBytes;
  int keep = kDefaultKeep;
  LogLevel minimum = LogLevel::Debug;
  bool toStderr = true;
  Hook hook;
  State() {
    if (const char* env = std::getenv("WIMBLY_LOG_LEVEL")) {
      std::string v = env;
      if (v == "debug")
        minimum = LogLevel::Debug;
      else if (v == "info")
        minimum = LogLevel::Info;
      else if (v == "warning")
        minimum = LogLevel::Warning;
      else if (v == "error")
        minimum = LogLevel::Error;
    }
  }
  ~State() {
    if (file) std::fclose(file);
  }
};
// Never destroyed: worker threads may still log while the process exits. Every line is
// flushed as it is written, so nothing waits for a destructor.
State& S() {
  static State& state = *new State;
  return state;
}
const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
// wimbly.log -> wimbly.log.1 -> ... -> wimbly.log.<keep>; the oldest falls off. Caller locks.
void Rotate(State& s) {
  namespace fs = std::filesystem;
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  std::error_code ec;
  fs::remove(s.path + "." + std::to_string(s.keep), ec);
  for (int i = s.keep - 1; i >= 1; --i)
    fs::rename(s.path + "." + std::to_string(i), s.path + "." + std::to_string(i + 1), ec);
  if (s.keep > 0)
    fs::rename(s.path, s.path + ".1", ec);
  else
    fs::remove(s.path, ec);
  s.file = std::fopen(s.path.c_str(), "w");
  s.written = 0;
}

void OpenFile(State& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.written = 0;
  if (s.path.empty()) return;
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(s.path, ec);
  if (!ec && size >= s.maxBytes) {
    Rotate(s);
    return;
  }
  s.file = std::fopen(s.path.c_str(), "a");
  s.written = ec ? 0 : size;
}

// Characters that print nothing but change what a terminal or viewer shows: C1 controls,
// the bidi controls (which can reorder a line so it reads as something else), line and
// paragraph separators, zero-width and other invisible format characters.
bool Invisible(char32_t c) {
  return (c >= 0x80 && c <= 0x9f) || c == 0x61c || c == 0x180e || (c >= 0x200b && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x206f) || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb);
}

// The code point of a well-formed UTF-8 sequence at s (shortest form, no surrogates, at most
// U+10FFFF) and its length; 0 when the bytes there are not one.
int DecodeUtf8(std::string_view s, char32_t& out) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  int n;
  char32_t c, min;
  if (lead >= 0xc2 && lead <= 0xdf)
    n = 2, c = lead & 0x1f, min = 0x80;
  else if (lead >= 0xe0 && lead <= 0xef)
    n = 3, c = lead & 0x0f, min = 0x800;
  else if (lead >= 0xf0 && lead <= 0xf4)
    n = 4, c = lead & 0x07, min = 0x10000;
  else
    return 0;
  if (s.size() < size_t(n)) return 0;
  for (int i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return 0;
    c = c << 6 | (b(i) & 0x3f);
  }
  if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
  out = c;
  return n;
}

// Texts from files, scripts, remote values and drivers would garble a terminal or fake lines:
// newlines become spaces, other control bytes and bytes that are not UTF-8 \xNN, invisible
// characters \uNNNN; printable UTF-8 stays as it is.
void AppendPrintable(std::string& line, std::string_view message) {
  static const char* hex = "0123456789abcdef";
  for (size_t i = 0; i < message.size();) {
    const unsigned char c = static_cast<unsigned char>(message[i]);
    if (c == '\n' || c == '\r') {
      line += ' ';
      ++i;
      continue;
    }
    if (c >= 0x20 && c < 0x7f) {
      line += char(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const int n = c >= 0x80 ? DecodeUtf8(message.substr(i), cp) : 0;
    if (n == 0) {
      line += "\\x";
      line += hex[c >> 4];
      line += hex[c & 15];
      ++i;
      continue;
    }
    if (Invisible(cp)) {
      line += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) line += hex[(cp >> shift) & 15];
    } else {
      line.append(message.substr(i, size_t(n)));
    }
    i += size_t(n);
  }
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (level < s.minimum) return;
  // One message is one line: embedded newlines would split it.
  std::string line;
  line.reserve(message.size() + 12);
  line += '[';
  line += Tag(level);
  line += "] ";
  AppendPrintable(line, message);
  line += '\n';
  if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file) {
    if (s.written + line.size() > s.maxBytes && s.written > 0) Rotate(s);
    if (s.file) {
      std::fwrite(line.data(), 1, line.size(), s.file);
      std::fflush(s.file);
      s.written += line.size();
    }
  }
  if (s.hook) s.hook(level, message);
}

void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
void Info(std::string_view m) { Write(LogLevel::Info, m); }
void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Error(std::string_view m) { Write(LogLevel::Error, m); }

void SetFile(const std::string& path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.path = path;
  OpenFile(s);
}
void SetFileLimits(uintmax_t maxBytes, int keep) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.maxBytes = maxBytes > 0 ? maxBytes : kDefaultMaxBytes;
  s.keep = keep < 0 ? 0 : keep;
}
bool LevelFromEnvironment() { return std::getenv("WIMBLY_LOG_LEVEL") != nullptr; }
void SetMinimumLevel(LogLevel level) {
  std::lock_guard lock(S().mutex);
  S().minimum = level;
}
void SetHook(Hook hook) {
  std::lock_guard lock(S().mutex);
  S().hook = std::move(hook);
}
void SetStderr(bool enabled) {
  std::lock_guard lock(S().mutex);
  S().toStderr = enabled;
}

}  // namespace engine::Log
