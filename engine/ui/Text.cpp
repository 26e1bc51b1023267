#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr int kMaxTexture = 8192;

enum class Dir { Neutral, Ltr, Rtl };

struct CodePoint {
  char32_t value;
  size_t offset, length;  // bytes in the UTF-8 string
};

// Malformed bytes become U+FFFD one byte at a time, so any input lays out.
std::vector<CodePoint> Decode(const std::string& s) {
  std::vector<CodePoint> out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = 0xFFFD;
    if (len == 1) {
      cp = b;
    } else if (len > 1 && i + len <= s.size()) {
      cp = b & (0x7F >> len);
      bool ok = true;
      for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 0x2) ok = false;
        cp = (cp << 6) | (c & 0x3F);
      }
      if (!ok) {
        cp = 0xFFFD;
        len = 1;
      }
    } else {
      len = 1;
    }
    out.push_back({cp, i, len});
    i += len;
  }
  return out;
}

bool IsArabicLetter(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9)) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}
bool IsArabicDigit(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }
bool IsHebrew(char32_t c) { return c >= 0x0590 && c <= 0x05FF; }

Dir Classify(char32_t c) {
  if (IsArabicLetter(c) || IsHebrew(c)) return Dir::Rtl;
  if (c < 0x80) return (std::isalnum(static_cast<int>(c)) ? Dir::Ltr : Dir::Neutral);
  if ((c >= 0x00A0 && c <= 0x00BF) || (c >= 0x2000 && c <= 0x206F) || c == 0x00D7 || c == 0x00F7) return Dir::Neutral;
  return Dir::Ltr;  // other letters, and digits of any script, read left to right
}

bool AnyRtl(const std::vector<CodePoint>& cps) {
  for (auto& c : cps)
    if (Classify(c.value) == Dir::Rtl) return true;
  return false;
}

// The paragraph reads the way its first strong letter does.
bool ParagraphIsRtl(const std::string& paragraph) {
  for (auto& c : Decode(paragraph)) {
    Dir d = Classify(c.value);
    if (d != Dir::Neutral) return d == Dir::Rtl;
  }
  return false;
}

struct Run {
  std::string text;
  bool rtl = false;
  bool arabic = false;  // has Arabic letters or digits: shaped with the Arabic script
  TTF_Font* font = nullptr;
  int width = 0;
};

struct FontSet {
  Font* primary;
  int pixelSize;
};

// The primary font when it has every glyph of the run; else the fallback that does.
TTF_Font* PickFont(const FontSet& fonts, const std::vector<CodePoint>& cps, size_t from, size_t to, bool arabic) {
  TTF_Font* primary = fonts.primary->AtSize(fonts.pixelSize);
  auto covers = [&](TTF_Font* f) {
    if (!f) return false;
    for (size_t i = from; i < to; ++i)
      if (Classify(cps[i].value) != Dir::Neutral && !TTF_GlyphIsProvided32(f, static_cast<Uint32>(cps[i].value)))
        return false;
    return true;
  };
  if (covers(primary)) return primary;
  std::shared_ptr<Font> fallback = arabic ? Font::Arabic() : Font::Default();
  if (fallback.get() != fonts.primary) {
    TTF_Font* f = fallback->AtSize(fonts.pixelSize);
    if (covers(f)) return f;
  }
  return primary ? primary : fallback->AtSize(fonts.pixelSize);
}

void PrepareFont(TTF_Font* font, const Run& run) {
  TTF_SetFontDirection(font, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  // "Zzzz" (unknown) lets HarfBuzz shape other scripts by their defaults.
  TTF_SetFontScriptName(font, run.arabic ? "Arab" : "Zzzz");
}

int MeasureRun(const Run& run) {
  if (!run.font || run.text.empty()) return 0;
  PrepareFont(run.font, run);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// One line split into runs of one direction, in visual order (left to right on screen).
// Neutral marks between letters of one direction join them; elsewhere they take the
// paragraph's direction. Right-to-left paragraphs show their runs in reverse.
std::vector<Run> MakeRuns(const std::string& line, bool paragraphRtl, const FontSet& fonts) {
  std::vector<Run> runs;
  std::vector<CodePoint> cps = Decode(line);
  if (cps.empty()) return runs;
  if (!paragraphRtl && !AnyRtl(cps)) {
    Run r;
    r.text = line;
    for (auto& c : cps) r.arabic |= IsArabicDigit(c.value);
    r.font = PickFont(fonts, cps, 0, cps.size(), r.arabic);
    r.width = MeasureRun(r);
    runs.push_back(std::move(r));
    return runs;
  }
  std::vector<Dir> dirs(cps.size());
  for (size_t i = 0; i < cps.size(); ++i) dirs[i] = Classify(cps[i].value);
  Dir base = paragraphRtl ? Dir::Rtl : Dir::Ltr;
  std::vector<Dir> resolved = dirs;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (dirs[i] != Dir::Neutral) continue;
    Dir before = Dir::Neutral, after = Dir::Neutral;
    for (size_t k = i; k-- > 0;)
      if (dirs[k] != Dir::Neutral) {
        before = dirs[k];
        break;
      }
    for (size_t k = i + 1; k < cps.size(); ++k)
      if (dirs[k] != Dir::Neutral) {
        after = dirs[k];
        break;
      }
    resolved[i] = (before != Dir::Neutral && before == after) ? before : base;
  }
  size_t start = 0;
  for (size_t i = 1; i <= cps.size(); ++i) {
    if (i < cps.size() && resolved[i] == resolved[start]) continue;
    Run r;
    r.rtl = resolved[start] == Dir::Rtl;
    size_t from = cps[start].offset, to = i < cps.size() ? cps[i].offset : line.size();
    r.text = line.substr(from, to - from);
    for (size_t k = start; k < i; ++k) r.arabic |= IsArabicLetter(cps[k].value) || IsArabicDigit(cps[k].value);
    r.font = PickFont(fonts, cps, start, i, r.arabic);
    r.width = MeasureRun(r);
    runs.push_back(std::move(r));
    start = i;
  }
  if (paragraphRtl) std::reverse(runs.begin(), runs.end());
  return runs;
}

int RunsWidth(const std::vector<Run>& runs) {
  int w = 0;
  for (auto& r : runs) w += r.width;
  return w;
}

int MeasureLine(const std::string& line, bool rtl, const FontSet& fonts) { return RunsWidth(MakeRuns(line, rtl, fonts)); }

// Greedy wrapping at spaces; a word wider than the line breaks between code points.
std::vector<std::string> WrapParagraph(const std::string& paragraph, bool rtl, int wrapPx, const FontSet& fonts) {
  std::vector<std::string> lines;
  if (wrapPx <= 0 || MeasureLine(paragraph, rtl, fonts) <= wrapPx) {
    lines.push_back(paragraph);
    return lines;
  }
  std::vector<std::string> words;
  size_t pos = 0;
  while (true) {
    size_t space = paragraph.find(' ', pos);
    words.push_back(paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos));
    if (space == std::string::npos) break;
    pos = space + 1;
  }
  std::string current;
  bool open = false;
  for (const std::string& word : words) {
    if (open) {
      std::string candidate = current + " " + word;
      if (MeasureLine(candidate, rtl, fonts) <= wrapPx) {
        current = std::move(candidate);
        continue;
      }
      lines.push_back(current);
      current.clear();
      open = false;
    }
    if (MeasureLine(word, rtl, fonts) <= wrapPx) {
      current = word;
      open = true;
      continue;
    }
    std::vector<CodePoint> cps = Decode(word);
    size_t i = 0;
    while (i < cps.size()) {
      size_t end = i + 1;  // at least one code point a line
      while (end < cps.size()) {
        size_t to = end + 1 < cps.size() ? cps[end + 1].offset : word.size();
        if (MeasureLine(word.substr(cps[i].offset, to - cps[i].offset), rtl, fonts) > wrapPx) break;
        ++end;
      }
      size_t to = end < cps.size() ? cps[end].offset : word.size();
      std::string piece = word.substr(cps[i].offset, to - cps[i].offset);
      i = end;
      if (i < cps.size()) lines.push_back(piece);
      else {
        current = piece;
        open = true;
      }
    }
  }
  if (open) lines.push_back(current);
  return lines;
}

int Horizontal(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 center, 2 right
int Vertical(TextAnchor a) { return static_cast<int>(a) / 3; }    // 0 upper, 1 middle, 2 lower

struct Layout {
  std::vector<std::vector<Run>> lines;
  std::vector<int> lineWidths;
  int width = 0, height = 0;
  int ascent = 0, lineStep = 0;
};

Layout BuildLayout(const std::string& text, Font& primary, int pixelSize, int wrapPx, float lineSpacing) {
  Layout out;
  auto& lines = out.lines;
  auto& widths = out.lineWidths;
  int& ascent = out.ascent;
  FontSet fonts{&primary, pixelSize};
  size_t pos = 0;
  while (true) {
    size_t nl = text.find('\n', pos);
    std::string paragraph = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    bool rtl = ParagraphIsRtl(paragraph);
    for (const std::string& line : WrapParagraph(paragraph, rtl, wrapPx, fonts)) {
      lines.push_back(MakeRuns(line, rtl, fonts));
      widths.push_back(RunsWidth(lines.back()));
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  // Lines share one baseline step, the tallest font's, so mixed scripts line up.
  int descent = 0, skip = 0;
  auto measureFont = [&](TTF_Font* f) {
    if (!f) return;
    ascent = std::max(ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    skip = std::max(skip, TTF_FontLineSkip(f));
  };
  measureFont(primary.AtSize(pixelSize));
  for (auto& line : lines)
    for (auto& run : line) measureFont(run.font);
  out.lineStep = std::max(1, static_cast<int>(std::lround(skip * std::max(0.0f, lineSpacing))));
  for (int w : widths) out.width = std::max(out.width, w);
  int n = static_cast<int>(lines.size());
  out.height = n > 0 ? (n - 1) * out.lineStep + ascent + descent : 0;
  return out;
}

}  // namespace

Text::Text() = default;
Text::~Text() = default;

float Text::Scale() const {
  Canvas* canvas = GetCanvas();
  return canvas ? canvas->ScaleFactor() : 1.0f;
}

namespace {
int ToPixels(float v, int lo, int hi) {
  if (!std::isfinite(v)) return lo;
  return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}
}  // namespace

Text::Key Text::CurrentKey(float scale, bool withText) const {
  Key k;
  if (withText) k.text = text;
  k.font = font ? font : Font::Default();
  k.pixelSize = ToPixels(std::round(fontSize * scale), 1, 512);
  RectTransform* rt = GetRectTransform();
  float width = rt ? rt->OwnRect().width : 0;
  // Rounded down, so wrapped lines never poke out of the box.
  k.wrapPx = wrapping ? ToPixels(std::floor(width * scale + 1e-3f), 1, 1 << 20) : 0;
  k.alignment = alignment;
  k.wrapping = wrapping;
  k.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
  k.renderer = Renderer::Current();
  return k;
}

bool Text::Stale(const Key& k) const {
  // Compared field by field: the text itself only when all else matches, and never copied.
  return !hasKey_ || k.font != key_.font || k.pixelSize != key_.pixelSize || k.wrapPx != key_.wrapPx ||
         k.alignment != key_.alignment || k.wrapping != key_.wrapping || k.lineSpacing != key_.lineSpacing ||
         k.renderer != key_.renderer || text != key_.text;
}

Vec2 Text::PreferredSize() {
  float scale = Scale();
  Key k = CurrentKey(scale, true);
  if (k.text.empty()) return {};
  Layout layout = BuildLayout(k.text, *k.font, k.pixelSize, k.wrapPx, k.lineSpacing);
  return {layout.width / scale, layout.height / scale};
}

void Text::Refresh(const Key& key, float scale) {
  key_ = key;
  hasKey_ = true;
  texture_.reset();
  sprite_.reset();
  blockSize_ = {};
  Renderer* renderer = Renderer::Current();
  if (key.text.empty() || !renderer || !renderer->Ok()) return;

  Layout layout = BuildLayout(key.text, *key.font, key.pixelSize, key.wrapPx, key.lineSpacing);
  if (layout.width <= 0 || layout.height <= 0) return;
  // Nothing larger than its box, or than the screen where the box is smaller, can be seen
  // at once: a long text is cut there rather than becoming a texture of a gigabyte.
  int capW = kMaxTexture, capH = kMaxTexture;
  if (RectTransform* rt = GetRectTransform()) {
    Rect box = rt->OwnRect();
    capW = std::min(capW, std::max(renderer->Width(), ToPixels(std::ceil(box.width * scale), 1, kMaxTexture)));
    capH = std::min(capH, std::max(renderer->Height(), ToPixels(std::ceil(box.height * scale), 1, kMaxTexture)));
  }
  int w = std::min(layout.width, capW), h = std::min(layout.height, capH);
  if (w != layout.width || h != layout.height)
    Log::Warning("Text too large to draw in full (" + std::to_string(layout.width) + "x" +
                 std::to_string(layout.height) + " px), cut to " + std::to_string(w) + "x" + std::to_string(h));

  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!block) {
    Log::Warning(std::string("Could not make a surface for text: ") + SDL_GetError());
    return;
  }
  // Transparent white, so blending white glyphs in keeps their edges white.
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  int align = Horizontal(key.alignment);
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    int lineWidth = layout.lineWidths[i];
    int x = align == 0 ? 0 : align == 1 ? (layout.width - lineWidth) / 2 : layout.width - lineWidth;
    int baseline = static_cast<int>(i) * layout.lineStep + layout.ascent;
    for (const Run& run : layout.lines[i]) {
      if (run.font && !run.text.empty()) {
        PrepareFont(run.font, run);
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white)) {
          SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
          SDL_Rect at{x, baseline - TTF_FontAscent(run.font), s->w, s->h};
          SDL_BlitSurface(s, nullptr, block, &at);
          SDL_FreeSurface(s);
        }
      }
      x += run.width;
    }
  }
  auto picture = Picture::Adopt(block);
  if (!picture) return;
  texture_ = renderer->CreateTexture(*picture);
  if (!texture_) return;
  ++renders_;
  sprite_ = Sprite::FromTexture(texture_, {0, 0}, scale);
  blockSize_ = {w / scale, h / scale};
}

void Text::DrawGraphic(const RenderContext& context, const Affine2D& localToScreen) {
  float scale = Scale();
  Key key = CurrentKey(scale, false);
  if (Stale(key) || (texture_ && texture_->Empty())) {
    key.text = text;
    Refresh(key, scale);
  }
  RectTransform* rt = GetRectTransform();
  if (!sprite_ || !rt) return;

  Rect r = rt->OwnRect();
  int h = Horizontal(alignment), v = Vertical(alignment);
  float x = h == 0 ? r.x : h == 1 ? r.x + (r.width - blockSize_.x) / 2 : r.XMax() - blockSize_.x;
  float y = v == 0 ? r.YMax() - blockSize_.y : v == 1 ? r.y + (r.height - blockSize_.y) / 2 : r.y;
  block_ = {x, y, blockSize_.x, blockSize_.y};

  Affine2D m = localToScreen * Affine2D{1, 0, 0, 1, x, y, 0};
  // Unrotated and one texel per pixel: land the texels on whole pixels so glyphs stay sharp.
  if (std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && std::fabs(m.a / scale - 1) < 1e-3f &&
      std::fabs(-m.d / scale - 1) < 1e-3f) {
    Vec3 topLeft = m.Apply({0, blockSize_.y, 0});
    m.tx += std::round(topLeft.x) - topLeft.x;
    m.ty += std::round(topLeft.y) - topLeft.y;
  }
  context.DrawSpriteScreen(*sprite_, m, DrawColor());
}

}  // namespace engine
