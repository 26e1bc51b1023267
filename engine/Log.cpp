/*
 * Writes each message as one tagged line to stderr and an optional file, then passes it to an
 * optional hook. Every setting lives in one shared state whose mutex is held for the whole write,
 * so lines from different threads don't mix and settings can't change midway.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace engine::Log {
namespace {
struct State {
  std::mutex mutex;
  FILE* file = nullptr;
  LogLevel minimum = LogLevel::Debug;
  bool toStderr = true;
  Hook hook;
  State() {
    // Unset or unrecognised values leave the minimum at Debug. The match is case-sensitive.
    if (const char* env = std::getenv("WIMBLY_LOG_LEVEL")) {
      std::string v = env;
      if (v == "info") minimum = LogLevel::Info;
      else if (v == "warning") minimum = LogLevel::Warning;
      else if (v == "error") minimum = LogLevel::Error;
    }
  }
  ~State() {
    if (file) std::fclose(file);
  }
};
State& S() {
  // Built on first use, so logging already works during static initialisation elsewhere.
  static State state;
  return state;
}
const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Write(LogLevel level, std::string_view message) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (level < s.minimum) return;
  // One message is one line: embedded newlines would split it.
  std::string line;
  // The longest tag needs 11 extra characters: bracket, "warning", bracket with space, newline.
  line.reserve(message.size() + 12);
  line += '[';
  line += Tag(level);
  line += "] ";
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fflush(s.file);
  }
  // The hook gets the original text, newlines included. It runs under the mutex, so it must not
  // log or change log settings.
  if (s.hook) s.hook(level, message);
}

void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
void Info(std::string_view m) { Write(LogLevel::Info, m); }
void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Error(std::string_view m) { Write(LogLevel::Error, m); }

void SetFile(const std::string& path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  // An empty path just closes the current file. If opening fails, file output stays off.
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}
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
