#include "services/ConfigFile.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace services {
namespace {

std::mutex mutex;
std::map<std::string, std::string> values;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

const std::vector<std::string>& ConfigFile::KnownKeys() {
  static const std::vector<std::string> keys{"RemoteConfigUrl", "AnalyticsUrl", "AdServerUrl", "ProbeUrl", "ShowAds"};
  return keys;
}

std::map<std::string, std::string> ConfigFile::Parse(const std::string& text, const std::string& origin) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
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
    std::string key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
    const auto& known = KnownKeys();
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      engine::Log::Warning("Config " + where + ": unknown key '" + key.substr(0, 64) + "', ignored");
      continue;
    }
    out[key] = value;
  }
  return out;
}

void ConfigFile::Load(const std::vector<std::string>& paths) {
  std::map<std::string, std::string> merged;
  for (const std::string& path : paths) {
    auto text = engine::Platform::ReadFile(path);
    if (!text) continue;
    engine::Log::Info("Config: reading " + path);
    for (auto& [k, v] : Parse(*text, path)) merged[k] = v;
  }
  std::lock_guard lock(mutex);
  values = std::move(merged);
}

std::vector<std::string> ConfigFile::DefaultPaths(const char* xdgConfigHome, const char* home) {
  std::vector<std::string> paths{"/etc/wimbly.conf"};
  if (xdgConfigHome && *xdgConfigHome == '/') {
    paths.push_back(std::string(xdgConfigHome) + "/wimbly/wimbly.conf");
  } else if (home && *home) {
    paths.push_back(std::string(home) + "/.config/wimbly/wimbly.conf");
  }
  return paths;
}

void ConfigFile::LoadForApp(const std::string& file) {
  if (!file.empty()) {
    if (!engine::Platform::ReadFile(file)) engine::Log::Warning("Config: cannot read " + file + "; no services configured");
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

void ConfigFile::Set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex);
  values[key] = value;
}

void ConfigFile::Clear() {
  std::lock_guard lock(mutex);
  values.clear();
}

}  // namespace services
