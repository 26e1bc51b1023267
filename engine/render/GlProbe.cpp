/*
 * Finds the GL driver's name, from a kept file if its identity still matches, otherwise by asking
 * the driver. The file holds the identity text followed by one line with the name. Failing to
 * write it costs no more than asking again at the next start.
 */
#include "engine/render/GlProbe.h"

#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"

namespace engine::GlProbe {

std::optional<std::string> Remembered(const std::string& file, const std::string& identity) {
  auto text = Platform::ReadFile(file);
  constexpr std::string_view kName = "renderer=";
  // The identity must match as a prefix: for identity "A\n", the text "A\nrenderer=X\n" gives "X".
  if (!text || text->size() > (64u << 10) || text->compare(0, identity.size(), identity) != 0) return std::nullopt;
  std::string_view rest = std::string_view(*text).substr(identity.size());
  // The closing newline shows that the line was written to its end.
  if (rest.substr(0, kName.size()) != kName || rest.empty() || rest.back() != '\n') return std::nullopt;
  rest = rest.substr(kName.size(), rest.size() - kName.size() - 1);
  // A second line means the text is not what Remember writes for this identity.
  if (rest.find('\n') != std::string_view::npos) return std::nullopt;
  return std::string(rest);
}

bool Remember(const std::string& file, const std::string& identity, const std::string& name) {
  // Remembered would reject a name with a line break, so it is not written.
  if (name.find('\n') != std::string::npos) return false;
  size_t slash = file.rfind('/');
  if (slash != std::string::npos && !Platform::EnsureDirectory(file.substr(0, slash))) return false;
  return Platform::WriteFileAtomic(file, identity + "renderer=" + name + "\n");
}

std::string CacheFile() {
  std::string dir = Platform::CacheDir();
  return dir.empty() ? dir : dir + "/gl-renderer.txt";
}

std::string RendererName(bool& remembered) {
  const std::string file = CacheFile(), identity = Identity();
  if (!file.empty())
    if (auto name = Remembered(file, identity)) {
      remembered = true;
      return *name;
    }
  remembered = false;
  std::optional<std::string> name = AskDriver();
  // An empty name is an answer and is kept; no answer at all is not, so the next start asks again.
  if (name && !file.empty() && !Remember(file, identity, *name))
    Log::Debug("Could not keep the GL driver's name in " + file);
  return name.value_or("");
}

}  // namespace engine::GlProbe
