/*
 * Opens font files through SDL_ttf and shares one Font per path among its holders. The system font
 * getters try paths in order of preference through FirstOf and FromFile, then keep the result for
 * the rest of the run. Opening ends in AtSize, which starts SDL_ttf when needed, so callers need
 * no set-up call.
 */
#include "engine/render/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

constexpr int kMinSize = 1, kMaxSize = 512;

// Checks before starting because SDL_ttf counts its TTF_Init calls. A failed start is tried again
// on the next call, but logged once.
bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  static bool warned = false;
  if (TTF_Init() == 0) return true;
  if (!warned) Log::Error(std::string("Could not start SDL_ttf: ") + TTF_GetError());
  warned = true;
  return false;
}

bool IsFile(const std::string& path) {
  // With an error code the check returns false on a failure instead of throwing.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A file that exists but does not open as a font is passed over for the next candidate.
std::shared_ptr<Font> FirstOf(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates)
    if (IsFile(path))
      if (auto font = Font::FromFile(path)) return font;
  return nullptr;
}

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kQuicksand = "/usr/share/fonts/truetype/quicksand/";  // rounded, friendly for children

// Resources::Load<Font> works without anyone having to remember to set it up.
const bool kLoaderRegistered = (Font::RegisterResourceLoader(), true);

}  // namespace

Font::Font(std::string file) : file_(std::move(file)) {}

Font::~Font() {
  // After TTF_Quit the faces are already gone with the library.
  if (!TTF_WasInit()) return;
  for (auto& [size, font] : sizes_) TTF_CloseFont(font);
}

TTF_Font* Font::AtSize(int pixelSize) {
  // Clamped before the lookup, so sizes 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
  if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second;
  // Set after a failed open, failed_ stops further tries at the file and repeated warnings. A
  // failed library start does not set it, so a later call may still succeed.
  if (failed_ || !EnsureTtf()) return nullptr;
  TTF_Font* font = TTF_OpenFont(file_.c_str(), pixelSize);
  if (!font) {
    Log::Warning("Could not open the font " + (file_.empty() ? std::string("(none)") : file_) + ": " + TTF_GetError());
    failed_ = true;
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  sizes_.emplace(pixelSize, font);
  return font;
}

bool Font::Ok() { return AtSize(16) != nullptr; }

bool Font::HasGlyph(char32_t codePoint) {
  TTF_Font* font = AtSize(16);
  return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint)) != 0;
}

std::shared_ptr<Font> Font::FromFile(const std::string& file) {
  // Weak pointers let a Font close when its last holder goes; the next request opens the file
  // again. The key is the path as spelled.
  static std::unordered_map<std::string, std::weak_ptr<Font>> opened;
  if (auto it = opened.find(file); it != opened.end())
    if (auto font = it->second.lock()) return font;
  if (!IsFile(file)) {
    Log::Warning("No font file at " + file);
    return nullptr;
  }
  auto font = std::make_shared<Font>(file);
  // A failure is not stored, so a later call tries the file again.
  if (!font->Ok()) return nullptr;
  opened[file] = font;
  return font;
}

std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> font = [] {
    auto found = FirstOf({kQuicksand + "Quicksand-Medium.ttf", kNoto + "NotoSans-Regular.ttf",
                          kDejaVu + "DejaVuSans.ttf", "/usr/share/fonts/truetype/freefont/FreeSans.ttf"});
    if (found) return found;
    Log::Error("No system font found (install fonts-noto-core or fonts-dejavu-core); text will not show");
    // With an empty path the Font itself is not null, but its AtSize returns null.
    return std::make_shared<Font>("");
  }();
  return font;
}

std::shared_ptr<Font> Font::DefaultBold() {
  static std::shared_ptr<Font> font = [] {
    auto found =
        FirstOf({kQuicksand + "Quicksand-Bold.ttf", kNoto + "NotoSans-Bold.ttf", kDejaVu + "DejaVuSans-Bold.ttf"});
    return found ? found : Default();
  }();
  return font;
}

std::shared_ptr<Font> Font::Arabic() {
  static std::shared_ptr<Font> font = [] {
    auto found = FirstOf(
        {kNoto + "NotoSansArabic-Regular.ttf", kNoto + "NotoNaskhArabic-Regular.ttf", kDejaVu + "DejaVuSans.ttf"});
    if (found) return found;
    Log::Warning("No Arabic font found (install fonts-noto-core); using the default font");
    return Default();
  }();
  return font;
}

const std::string& Font::ColorEmojiFile() {
  static const std::string file = kNoto + "NotoColorEmoji.ttf";
  return file;
}

void Font::RegisterResourceLoader() {
  Resources::RegisterLoader<Font>({".ttf", ".otf"}, [](const std::string& file) { return Font::FromFile(file); });
}

}  // namespace engine
