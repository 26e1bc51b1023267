#pragma once
// The app's config file of service addresses: `key = value` lines, `#` comments (a whole line,
// or after a blank at the end of one), values quoted or not, a leading byte-order mark
// skipped. The user's file ($XDG_CONFIG_HOME/wimbly/wimbly.conf) lies over the system-wide
// /etc/wimbly.conf; a file named on the command line replaces both. Only regular files are
// read. Process-wide; holds only the parsed keys.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace services {

class ConfigFile {
 public:
  // The keys the app knows; anything else in a file gets a warning.
  static const std::vector<std::string>& KnownKeys();

  // Parses one file's text; bad lines and unknown keys are logged (origin names the file)
  // and skipped. Later lines win. A yes/no key's value is kept as "True" or "False"; one
  // that is not understood gets a warning and the key's safe reading.
  static std::map<std::string, std::string> Parse(const std::string& text, const std::string& origin);

  // Reads the files in order (later ones win); missing files are fine, anything that is not
  // a regular file (a FIFO, a folder, a device) is skipped with a warning.
  static void Load(const std::vector<std::string>& paths);
  // The files a plain start reads: the system-wide one, then the user's.
  static std::vector<std::string> DefaultPaths(const char* xdgConfigHome, const char* home);
  // Load(DefaultPaths(...)) from the environment, or only `file` when it is not empty.
  static void LoadForApp(const std::string& file);

  // The value in force, "" when no file sets it.
  static std::string Get(const std::string& key);
  // A yes/no key: `unset` when no file sets it; a value that is not understood gets a warning
  // and the key's safe reading.
  static bool GetBool(const std::string& key, bool unset);
  static void Set(const std::string& key, const std::string& value);  // tests, --no-ads
  static void Clear();

  // true/false, yes/no, on/off, 1/0 in any case, blanks around ignored; nullopt otherwise.
  static std::optional<bool> ParseBool(const std::string& text);
};

}  // namespace services
