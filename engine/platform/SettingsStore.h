#pragma once
// The app's persistent key/value settings: one process-wide SQLite file, each write on disk
// before it returns. Values keep their type; reading one as another type gives the default.
// Owns the database connection; opens DataDir()/settings.db on first use unless Open() came first.
#include <cstdint>
#include <string>

namespace engine {

class SettingsStore {
 public:
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& def = "");
  static void SetInt(const std::string& key, int32_t value);
  static int32_t GetInt(const std::string& key, int32_t def = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float def = 0);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Switches to this file (closing any open one). A damaged file is moved aside and an
  // unusable folder falls back to memory; either way the store keeps working.
  static void Open(const std::string& path);
  static void Close();
  // Starts opening DataDir()/settings.db on a thread of its own; the first read or write
  // waits for it. A first start creates the file there while the window is being set up.
  static void OpenSoon();
  // True when the store fell back to memory (nothing will outlive the process).
  static bool IsInMemory();
};

}  // namespace engine
