#pragma once
// The app's config file of service addresses: `key = value` lines, `#` comments. The user's
// file ($XDG_CONFIG_HOME/wimbly/wimbly.conf) lies over the system-wide /etc/wimbly.conf; a file
// named on the command line replaces both. Process-wide; holds only the parsed keys.
#include <map>
#include <string>
#include <vector>

namespace services {

class ConfigFile {
 public:
  // The keys the app knows; anything else in a file gets a warning.
  static const std::vector<std::string>& KnownKeys();

  // Parses one file's text; bad lines and unknown keys are logged (origin names the file)
  // and skipped. Later lines win.
  static std::map<std::string, std::string> Parse(const std::string& text, const std::string& origin);

  // Reads the files in order (later ones win); missing files are fine.
  static void Load(const std::vector<std::string>& paths);
  // The files a plain start reads: the system-wide one, then the user's.
  static std::vector<std::string> DefaultPaths(const char* xdgConfigHome, const char* home);
  // Load(DefaultPaths(...)) from the environment, or only `file` when it is not empty.
  static void LoadForApp(const std::string& file);

  // The value in force, "" when no file sets it.
  static std::string Get(const std::string& key);
  static void Set(const std::string& key, const std::string& value);  // tests
  static void Clear();
};

}  // namespace services
