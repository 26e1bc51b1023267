#include "services/ConfigFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace services {
namespace {

std::mutex mutex;
std::map<std::string, std::string> values;

constexpr size_t kMaxFileBytes = 1 << 20;  // a config file is a few lines

struct Key {
  const char* name;
  bool yesNo = false;
  // For a yes/no key: the reading of a value that is not understood, and what it means.
  bool safe = false;
  const char* safeMeaning = "";
};

const std::vector<Key>& Keys() {
  // ShowAds: a school that wrote something meant to turn ads off.
  static const std::vector<Key> keys{
      {"RemoteConfigUrl"}, {"AnalyticsUrl"}, {"AdServerUrl"}, {"ProbeUrl"}, {"ShowAds", true, false, "ads stay off"}};
  return keys;
}

const Key* Find(const std::string& name) {
  for (const Key& k : Keys())
    if (name == k.name) return &k;
  return nullptr;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  // " a b " has b = 1 and e = 3, giving 3 characters. The \r in the set lets lines ending in CRLF
  // parse like the others.
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Text from a file, for a log line: what cannot be seen (a byte-order mark, a control
// character, a non-breaking space) shows as \xNN; at most 64 bytes.
std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 64)) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return text.size() > 64 ? out + "..." : out;
}

// The value part of a line: quoted ("..." or '...', where # is a character like any other),
// or bare up to a # that starts the line's value or follows a blank (so an address with a
// #fragment keeps it). False with why when a quote is left open or followed by more text.
bool ReadValue(const std::string& raw, std::string& value, std::string& why) {
  std::string t = Trim(raw);
  if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
    size_t close = t.find(t[0], 1);
    if (close == std::string::npos) return why = "the quote is not closed", false;
    std::string rest = Trim(t.substr(close + 1));
    if (!rest.empty() && rest[0] != '#') return why = "text after the closing quote", false;
    value = t.substr(1, close - 1);
    return true;
  }
  size_t hash = std::string::npos;
  for (size_t i = 0; i < t.size() && hash == std::string::npos; ++i)
    if (t[i] == '#' && (i == 0 || t[i - 1] == ' ' || t[i - 1] == '\t')) hash = i;
  value = Trim(t.substr(0, hash));
  return true;
}

// A yes/no value as kept ("True"/"False"), or the key's safe reading with a warning that
// starts with `where` ("Config FILE:LINE").
std::string YesNo(const Key& key, const std::string& value, const std::string& where) {
  if (auto b = ConfigFile::ParseBool(value)) return *b ? "True" : "False";
  engine::Log::Warning(where + ": " + key.name + " = '" + Shown(value) +
                       "' is not a yes/no value (true/false, yes/no, on/off, 1/0); " + key.safeMeaning);
  return key.safe ? "True" : "False";
}

}  // namespace

const std::vector<std::string>& ConfigFile::KnownKeys() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Key& k : Keys()) n.emplace_back(k.name);
    return n;
  }();
  return names;
}

std::optional<bool> ConfigFile::ParseBool(const std::string& text) {
  std::string t = Trim(text);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* yes : {"true", "yes", "on", "1"})
    if (t == yes) return true;
  for (const char* no : {"false", "no", "off", "0"})
    if (t == no) return false;
  return std::nullopt;
}

std::map<std::string, std::string> ConfigFile::Parse(const std::string& text, const std::string& origin) {
  std::map<std::string, std::string> out;
  // Editors on other systems start a file with a byte-order mark.
  std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::string where = origin + ":" + std::to_string(number);
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
      engine::Log::Warning("Config " + where + ": not a 'key = value' line, ignored");
      continue;
    }
    std::string name = Trim(t.substr(0, eq)), value, why;
    const Key* key = Find(name);
    if (!key) {
      engine::Log::Warning("Config " + where + ": unknown key '" + Shown(name) + "', ignored");
      continue;
    }
    if (!ReadValue(t.substr(eq + 1), value, why)) {
      if (!key->yesNo) {
        engine::Log::Warning("Config " + where + ": " + name + ": " + why + ", ignored");
        continue;
      }
      value = Trim(t.substr(eq + 1));  // not understood: the warning below, and the safe reading
    }
    // An empty value is no value: the key keeps its default.
    out[name] = key->yesNo && !value.empty() ? YesNo(*key, value, "Config " + where) : value;
  }
  return out;
}

void ConfigFile::Load(const std::vector<std::string>& paths) {
  std::map<std::string, std::string> merged;
  for (const std::string& path : paths) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) continue;
    if (status.type() != std::filesystem::file_type::regular) {
      engine::Log::Warning("Config: " + path + " is not a regular file; skipped");
      continue;
    }
    auto text = engine::Platform::ReadFile(path);
    if (!text) {
      engine::Log::Warning("Config: cannot read " + path + "; skipped");
      continue;
    }
    if (text->size() > kMaxFileBytes) {
      engine::Log::Warning("Config: " + path + " is larger than 1 MiB; skipped");
      continue;
    }
    engine::Log::Info("Config: reading " + path);
    for (auto& [k, v] : Parse(*text, path)) merged[k] = v;
  }
  std::lock_guard lock(mutex);
  values = std::move(merged);
}

std::vector<std::string> ConfigFile::DefaultPaths(const char* xdgConfigHome, const char* home) {
  std::vector<std::string> paths{"/etc/wimbly.conf"};
  // A relative XDG_CONFIG_HOME counts as unset and HOME is tried instead; with neither, only the
  // system-wide path is left.
  if (xdgConfigHome && *xdgConfigHome == '/') {
    paths.push_back(std::string(xdgConfigHome) + "/wimbly/wimbly.conf");
  } else if (home && *home) {
    paths.push_back(std::string(home) + "/.config/wimbly/wimbly.conf");
  }
  return paths;
}

void ConfigFile::LoadForApp(const std::string& file) {
  if (!file.empty()) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      engine::Log::Warning("Config: cannot read " + file + "; no services configured");
    Load({file});
    return;
  }
  Load(DefaultPaths(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

std::string ConfigFile::Get(const std::string& key) {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  return it == values.end() ? "" : it->second;
}

bool ConfigFile::GetBool(const std::string& name, bool unset) {
  const std::string value = Get(name);
  if (Trim(value).empty()) return unset;
  const Key* key = Find(name);
  if (auto b = ParseBool(value)) return *b;
  if (!key || !key->yesNo) return unset;
  return YesNo(*key, value, "Config") == "True";
}

void ConfigFile::Set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex);
  values[key] = value;
}

void ConfigFile::Clear() {
  std::lock_guard lock(mutex);
  values.clear();
}

}  // namespace services
