#pragma once
// A font file (TTF/OTF) opened through SDL_ttf, one TTF_Font per pixel size, opened on first
// use and kept until the Font goes. Shared through shared_ptr by Texts and the resource
// cache ("fonts/rounded" finds assets/fonts/rounded.ttf or .otf). Default(), Arabic() and
// ColorEmojiFile() find system fonts from Debian's font packages. Main thread only.
#include <map>
#include <memory>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Font {
 public:
  explicit Font(std::string file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& File() const { return file_; }
  // The file opens as a font.
  bool Ok();
  // The font at this pixel size (clamped to 1..512); null when the file cannot be opened
  // (logged once).
  TTF_Font* AtSize(int pixelSize);
  // The font has a glyph for this code point.
  bool HasGlyph(char32_t codePoint);

  // Shared per file; null (logged) when the file is missing or is not a font.
  static std::shared_ptr<Font> FromFile(const std::string& file);
  // A rounded, readable system font: Quicksand, else Noto Sans, else DejaVu Sans. Never null, though it may
  // draw nothing when no font is installed (logged once).
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> DefaultBold();
  // Noto Sans Arabic, else Noto Naskh Arabic, else Default().
  static std::shared_ptr<Font> Arabic();
  // Where the colour emoji font (Noto Color Emoji) is installed; the path even when it is
  // not, so that whoever opens it can say what is missing.
  static const std::string& ColorEmojiFile();
  // Lets Resources::Load<Font>(path) open .ttf and .otf assets; done at start-up, safe to
  // call again.
  static void RegisterResourceLoader();

 private:
  std::string file_;
  std::map<int, TTF_Font*> sizes_;
  bool failed_ = false;
};

}  // namespace engine
