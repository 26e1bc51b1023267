// The browser build ships no colour emoji font: the glyphs the app uses were drawn at build
// time by the desktop's code into the module's bundle, one PNG each, named by code points.
// A bundle made without them carries the font instead (tools/web/WebTarget.cmake).
#include <cstdio>
#include <set>
#include <unordered_map>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/render/EmojiPictures.h"
#include "engine/render/Font.h"

namespace engine {
namespace {

const char* const kFolder = "/baked/emoji/";

// "1f436", "2600-fe0f": the code points in lower-case hex joined by "-"; "" for broken UTF-8.
std::string FileName(const std::string& utf8) {
  std::string name;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= utf8.size()) return "";
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
      if ((next >> 6) != 2) return "";
      code = (code << 6) | (next & 0x3F);
    }
    i += size_t(extra) + 1;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s%x", name.empty() ? "" : "-", unsigned(code));
    name += hex;
  }
  return name;
}

}  // namespace

std::shared_ptr<Picture> EmojiPictures::Glyph(const std::string& utf8) {
  static const bool baked = Files::Stat(kFolder).has_value();
  if (!baked) return Glyph(utf8, Font::ColorEmojiFile());
  // Shared while anything shows them; read again after a scene let go of them all.
  static std::unordered_map<std::string, std::weak_ptr<Picture>> kept;
  static std::set<std::string> missing;
  if (auto picture = kept[utf8].lock()) return picture;
  const std::string name = FileName(utf8);
  auto picture = name.empty() ? nullptr : Picture::LoadFile(kFolder + name + ".png");
  if (!picture) {
    if (missing.insert(utf8).second)
      Log::Warning("Emoji " + utf8 + " has no picture in " + kFolder + (name.empty() ? "" : name + ".png") +
                   ": it is left out");
    return nullptr;
  }
  kept[utf8] = picture;
  return picture;
}

}  // namespace engine
