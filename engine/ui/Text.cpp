#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

constexpr int kMaxTexture = 8192;

enum class Dir { Neutral, Ltr, Rtl };

// Offsets let lines and runs be cut out of the original bytes without encoding again.
struct CodePoint {
  char32_t value;
  size_t offset, length;  // bytes in the UTF-8 string
};

// The code point at byte i of s and its length in bytes; malformed bytes become U+FFFD one
// byte at a time, so any input lays out.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  cp = 0xFFFD;
  if (len == 1) {
    cp = b;
  } else if (len > 1 && i + len <= s.size()) {
    cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 0x2) {
        cp = 0xFFFD;
        return 1;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
  } else {
    len = 1;
  }
  return len;
}

std::vector<CodePoint> Decode(std::string_view s) {
  std::vector<CodePoint> out;
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    size_t len = DecodeOne(s, i, cp);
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
// Kept apart from the letters: digits read left to right, yet still need the Arabic font and
// script.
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
bool ParagraphIsRtl(std::string_view paragraph) {
  for (size_t i = 0; i < paragraph.size();) {
    char32_t cp;
    i += DecodeOne(paragraph, i, cp);
    Dir d = Classify(cp);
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
  // Neutral code points aren't checked, so a missing space or dash glyph doesn't switch the font.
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
  // No font covers the run: the primary draws what it can, and the fallback steps in only if the
  // primary couldn't be had at this size.
  return primary ? primary : fallback->AtSize(fonts.pixelSize);
}

// Direction and script are state on the TTF_Font, which runs can share, so this must come before
// each measuring and each rendering.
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
std::vector<Run> MakeRuns(std::string_view line, bool paragraphRtl, const FontSet& fonts) {
  std::vector<Run> runs;
  std::vector<CodePoint> cps = Decode(line);
  if (cps.empty()) return runs;
  if (!paragraphRtl && !AnyRtl(cps)) {
    Run r;
    r.text = std::string(line);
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
    r.text = std::string(line.substr(from, to - from));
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

int MeasureLine(std::string_view line, bool rtl, const FontSet& fonts) { return RunsWidth(MakeRuns(line, rtl, fonts)); }

// No line is shaped from more bytes than this: past it nothing more can be seen (zero-width
// marks pile up on one spot), and shaping a megabyte would cost as much.
constexpr size_t kMaxLineBytes = 64 << 10;

// The longest start of s, at least one code point and at most kMaxLineBytes, no wider than
// maxPx; found with a few measurements of short starts, never of all of s.
std::string_view FitStart(std::string_view s, bool rtl, int maxPx, const FontSet& fonts) {
  if (s.size() <= kMaxLineBytes && MeasureLine(s, rtl, fonts) <= maxPx) return s;
  std::vector<size_t> ends;  // byte ends of the first code points, made as far as asked
  auto end = [&](size_t count) {
    while (ends.size() < count) {
      size_t at = ends.empty() ? 0 : ends.back();
      if (at >= s.size() || at >= kMaxLineBytes) break;
      char32_t cp;
      ends.push_back(at + DecodeOne(s, at, cp));
    }
    return ends[std::min(count, ends.size()) - 1];
  };
  auto fits = [&](size_t count) { return MeasureLine(s.substr(0, end(count)), rtl, fonts) <= maxPx; };
  // Double while it fits, then halve the gap between what fits and what does not.
  size_t good = 1, bad = 0;
  for (size_t step = 1;; step *= 2) {
    size_t next = good + step;
    if (end(next) == end(good)) break;  // nothing more to add: the cap or the end of s
    if (!fits(next)) {
      bad = next;
      break;
    }
    good = next;
  }
  while (bad > good + 1) {
    size_t mid = good + (bad - good) / 2;
    (fits(mid) ? good : bad) = mid;
  }
  return s.substr(0, end(good));
}

// Greedy wrapping at spaces; a word wider than the line breaks between code points. Each
// line goes to emit as it is made; false from emit stops the paragraph (and returns false).
// Unwrapped (wrapPx 0), a paragraph is one line, cut to maxPx.
template <class Emit>
bool WrapParagraph(std::string_view paragraph, bool rtl, int wrapPx, int maxPx, const FontSet& fonts, Emit&& emit) {
  if (wrapPx <= 0) {
    std::string_view line = FitStart(paragraph, rtl, maxPx, fonts);
    return emit(std::string(line), line.size() < paragraph.size());
  }
  if (paragraph.size() <= kMaxLineBytes && MeasureLine(paragraph, rtl, fonts) <= wrapPx)
    return emit(std::string(paragraph), false);
  auto fitsWhole = [&](std::string_view line) {
    return line.size() <= kMaxLineBytes && MeasureLine(line, rtl, fonts) <= wrapPx;
  };
  std::string current;
  bool open = false;
  for (size_t pos = 0;;) {
    size_t space = paragraph.find(' ', pos);
    std::string_view word =
        paragraph.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
    if (open) {
      std::string candidate = current;
      candidate += ' ';
      candidate += word;
      if (fitsWhole(candidate)) {
        current = std::move(candidate);
      } else {
        if (!emit(std::move(current), false)) return false;
        current.clear();
        open = false;
      }
    }
    if (!open && fitsWhole(word)) {
      current = std::string(word);
      open = true;
    } else if (!open) {
      while (!word.empty()) {
        std::string_view piece = FitStart(word, rtl, wrapPx, fonts);
        word.remove_prefix(piece.size());
        if (word.empty()) {
          current = std::string(piece);
          open = true;
        } else if (!emit(std::string(piece), false)) {
          return false;
        }
      }
    }
    if (space == std::string_view::npos) break;
    pos = space + 1;
  }
  return !open || emit(std::move(current), false);
}

// Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row 1.
int Horizontal(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 center, 2 right
int Vertical(TextAnchor a) { return static_cast<int>(a) / 3; }    // 0 upper, 1 middle, 2 lower

struct Layout {
  std::vector<std::vector<Run>> lines;
  std::vector<int> lineWidths;
  int width = 0, height = 0;
  int ascent = 0, lineStep = 0;
  bool cut = false;  // text was left out: below maxHeight or right of maxWidth
};

// Lines are made only as far as maxHeight shows them, and none wider than maxWidth, so the
// work and memory follow what can be seen, not the length of the text.
Layout BuildLayout(const std::string& text, Font& primary, int pixelSize, int wrapPx, float lineSpacing, int maxWidth,
                   int maxHeight) {
  Layout out;
  FontSet fonts{&primary, pixelSize};
  // Lines share one baseline step, the tallest font's, so mixed scripts line up.
  int descent = 0, skip = 0;
  auto measureFont = [&](TTF_Font* f) {
    if (!f) return;
    out.ascent = std::max(out.ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    skip = std::max(skip, TTF_FontLineSkip(f));
  };
  auto step = [&] { return std::max(1, static_cast<int>(std::lround(skip * std::max(0.0f, lineSpacing)))); };
  measureFont(primary.AtSize(pixelSize));
  std::string_view rest = text;
  while (true) {
    size_t nl = rest.find('\n');
    std::string_view paragraph = rest.substr(0, nl);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    bool rtl = ParagraphIsRtl(paragraph);
    // The step only grows with the fonts of later lines: a line that would start past
    // maxHeight now starts past it in the end too.
    bool more = WrapParagraph(paragraph, rtl, wrapPx, maxWidth, fonts, [&](std::string line, bool cut) {
      if (static_cast<int64_t>(out.lines.size()) * step() >= maxHeight) {
        out.cut = true;
        return false;
      }
      out.cut |= cut;
      out.lines.push_back(MakeRuns(line, rtl, fonts));
      out.lineWidths.push_back(RunsWidth(out.lines.back()));
      for (auto& run : out.lines.back()) measureFont(run.font);
      return true;
    });
    if (!more || nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  out.lineStep = step();
  for (int w : out.lineWidths) out.width = std::max(out.width, w);
  int n = static_cast<int>(out.lines.size());
  out.height = n > 0 ? (n - 1) * out.lineStep + out.ascent + descent : 0;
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
// Clamps before the cast, since converting a float outside int's range is undefined; NaN and
// infinities give lo.
int ToPixels(float v, int lo, int hi) {
  if (!std::isfinite(v)) return lo;
  return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
}
}  // namespace

Text::Key Text::CurrentKey(float scale, bool withText) const {
  Key k;
  if (withText) k.text = text;
  // A null font is resolved here, so a different default font also shows up as a stale key.
  k.font = font ? font : Font::Default();
  k.pixelSize = ToPixels(std::round(fontSize * scale), 1, 512);
  RectTransform* rt = GetRectTransform();
  float width = rt ? rt->OwnRect().width : 0;
  // Rounded down, so wrapped lines never poke out of the box.
  k.wrapPx = wrapping ? ToPixels(std::floor(width * scale + 1e-3f), 1, 1 << 20) : 0;
  k.alignment = alignment;
  k.wrapping = wrapping;
  // NaN never equals itself, so keeping it would make the key stale on each frame.
  k.lineSpacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
  k.renderer = Renderer::Current();
  return k;
}

// The field k.text isn't read, so DrawGraphic can pass a key without text.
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
  Layout layout = BuildLayout(k.text, *k.font, k.pixelSize, k.wrapPx, k.lineSpacing, kMaxTexture, kMaxTexture);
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

  // Nothing larger than its box, or than the screen where the box is smaller, can be seen
  // at once: a long text is laid out and drawn only that far, rather than taking its length
  // in memory and time.
  int capW = kMaxTexture, capH = kMaxTexture;
  if (RectTransform* rt = GetRectTransform()) {
    Rect box = rt->OwnRect();
    capW = std::min(capW, std::max(renderer->Width(), ToPixels(std::ceil(box.width * scale), 1, kMaxTexture)));
    capH = std::min(capH, std::max(renderer->Height(), ToPixels(std::ceil(box.height * scale), 1, kMaxTexture)));
  }
  Layout layout = BuildLayout(key.text, *key.font, key.pixelSize, key.wrapPx, key.lineSpacing, capW, capH);
  if (layout.width <= 0 || layout.height <= 0) return;
  int w = std::min(layout.width, capW), h = std::min(layout.height, capH);
  if (layout.cut || w != layout.width || h != layout.height)
    Log::Warning("Text too large to draw in full: drawn as far as " + std::to_string(w) + "x" + std::to_string(h) +
                 " px show it (" + std::to_string(key.text.size()) + " bytes)");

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
  // A texture that has become empty is rebuilt even though the key still matches.
  if (Stale(key) || (texture_ && texture_->Empty())) {
    key.text = text;
    Refresh(key, scale);
  }
  RectTransform* rt = GetRectTransform();
  if (!sprite_ || !rt) return;

  Rect r = rt->OwnRect();
  int h = Horizontal(alignment), v = Vertical(alignment);
  float x = h == 0 ? r.x : h == 1 ? r.x + (r.width - blockSize_.x) / 2 : r.XMax() - blockSize_.x;
  // Y points up here: in a box 0..100 a block 30 high sits at 70 for upper and 35 for middle.
  float y = v == 0 ? r.YMax() - blockSize_.y : v == 1 ? r.y + (r.height - blockSize_.y) / 2 : r.y;
  block_ = {x, y, blockSize_.x, blockSize_.y};

  Affine2D m = localToScreen * Affine2D{1, 0, 0, 1, x, y, 0};
  // Unrotated and one texel per pixel: land the texels on whole pixels so glyphs stay sharp.
  if (std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f && std::fabs(m.a / scale - 1) < 1e-3f &&
      std::fabs(-m.d / scale - 1) < 1e-3f) {
    // Shifts the whole matrix by the rounding error of the top-left corner: 10.3 moves by -0.3.
    Vec3 topLeft = m.Apply({0, blockSize_.y, 0});
    m.tx += std::round(topLeft.x) - topLeft.x;
    m.ty += std::round(topLeft.y) - topLeft.y;
  }
  context.DrawSpriteScreen(*sprite_, m, DrawColor());
}

}  // namespace engine
