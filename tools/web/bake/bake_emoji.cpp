// Draws every emoji the app shows (stickers, puzzle pieces) into PNG files, with the desktop's
// own EmojiPictures, so that the browser build reads these pictures and never ships the colour
// emoji font. The emoji are found as the app names them: quoted strings made only of emoji, in
// the source and data files given.
//   wimbly_bake_emoji OUT_DIR FILE...   writes OUT_DIR/NAME.png and OUT_DIR/index.json
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/render/EmojiPictures.h"

namespace {

// The code points of a UTF-8 string; empty when it is not valid UTF-8.
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {};
    char32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (int k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t >> 6) != 2) return {};
      cp = (cp << 6) | (t & 0x3f);
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

bool IsPictograph(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2190 && c <= 0x21FF);
}

// Joiners, variation selectors, keycaps and tags: parts of a sequence, never one alone.
bool IsSequencePart(char32_t c) { return c == 0x200D || c == 0xFE0F || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F); }

// A string the app draws as one emoji: pictographs and their sequence parts only.
bool IsEmoji(const std::vector<char32_t>& cps) {
  bool any = false;
  for (char32_t c : cps) {
    if (IsPictograph(c))
      any = true;
    else if (!IsSequencePart(c))
      return false;
  }
  return any;
}

// The file name of an emoji: its code points in hex, as "2600-fe0f".
std::string FileName(const std::vector<char32_t>& cps) {
  std::string name;
  char buf[16];
  for (char32_t c : cps) {
    std::snprintf(buf, sizeof buf, "%s%x", name.empty() ? "" : "-", static_cast<unsigned>(c));
    name += buf;
  }
  return name;
}

// Every "..." in a file whose content is one emoji; escapes end a candidate, as no emoji has them.
void Collect(const std::string& text, std::map<std::string, std::string>& found) {
  for (size_t open = text.find('"'); open != std::string::npos;) {
    const size_t close = text.find_first_of("\"\\\n", open + 1);
    if (close == std::string::npos) break;
    if (text[close] == '"') {
      const std::string s = text.substr(open + 1, close - open - 1);
      const auto cps = CodePoints(s);
      if (!s.empty() && IsEmoji(cps)) found.emplace(s, FileName(cps));
    }
    open = text.find('"', close + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::map<std::string, std::string> emoji;  // glyph -> file name, in a stable order
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "bake: cannot read %s\n", argv[i]);
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    Collect(text.str(), emoji);
  }
  if (emoji.empty()) {
    std::fprintf(stderr, "bake: no emoji in the %d files given\n", argc - 2);
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (SDL_Init(0) != 0 || ec) {
    std::fprintf(stderr, "bake: cannot start (%s)\n", ec ? ec.message().c_str() : SDL_GetError());
    return 1;
  }

  nlohmann::json index = {{"size", engine::EmojiPictures::kSize}, {"glyphs", nlohmann::json::object()}};
  int failed = 0;
  for (const auto& [glyph, name] : emoji) {
    auto picture = engine::EmojiPictures::Glyph(glyph);
    const std::string file = (out / (name + ".png")).string();
    const std::string temp = file + ".part";
    // Read back before it counts, so the browser build never gets a picture that does not load.
    SDL_Surface* again = nullptr;
    if (picture && IMG_SavePNG(picture->Surface(), temp.c_str()) == 0) again = IMG_Load(temp.c_str());
    const bool same = again && again->w == picture->Width() && again->h == picture->Height();
    SDL_FreeSurface(again);
    if (!same || (std::filesystem::rename(temp, file, ec), ec)) {
      std::fprintf(stderr, "bake: emoji %s (%s) was not drawn or not written\n", glyph.c_str(), name.c_str());
      std::filesystem::remove(temp, ec);
      ++failed;
      continue;
    }
    index["glyphs"][glyph] = name + ".png";
  }
  std::ofstream(out / "index.json") << index.dump(1) << "\n";
  std::printf("bake: %zu emoji at %d px into %s%s\n", emoji.size() - failed, engine::EmojiPictures::kSize,
              out.string().c_str(), failed ? ", some failed" : "");
  SDL_Quit();
  return failed ? 1 : 0;
}
