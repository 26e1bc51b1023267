#pragma once
// The engine's debug log: one line per message, to stderr and, once a data folder is known,
// to a log file there. Safe to call from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
void Debug(std::string_view message);
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Also append every line to this file (created when missing). Empty path stops it. Past
// maxBytes the file is rotated (path.1, path.2, ...), keeping that many old files.
void SetFile(const std::string& path);
constexpr uintmax_t kDefaultMaxBytes = 1 << 20;
constexpr int kDefaultKeep = 3;
void SetFileLimits(uintmax_t maxBytes, int keep);
// Lines below this level are dropped (Debug by default; WIMBLY_LOG_LEVEL=debug|info|warning|error
// sets it, and then wins over SetMinimumLevel calls made by the app).
void SetMinimumLevel(LogLevel level);
bool LevelFromEnvironment();
// Tests watch what was logged; the hook sees every line that passed the level filter.
using Hook = std::function<void(LogLevel, std::string_view)>;
void SetHook(Hook hook);
void SetStderr(bool enabled);
}  // namespace Log

}  // namespace engine
