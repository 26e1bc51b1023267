// Starts each library of the browser build's cache once and shows what it made, so the page's
// console and a screenshot tell whether the cache links and works. Every check prints one line,
// "smoke: ok NAME ..." or "smoke: FAIL NAME ...", and the last line counts them.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <jpeglib.h>
#include <sqlite3.h>

#include <coroutine>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

// Report moves these counts together with lines, so passed + failed equals lines.size(). Frame
// reads all three later, after main has returned.
int passed = 0;
int failed = 0;
std::vector<std::pair<bool, std::string>> lines;

// The conditional picks one of the two counters as an lvalue, so exactly one goes up. The text is
// printed at once and also kept, because Frame redraws every line on each frame.
void Report(bool ok, const std::string& what) {
  (ok ? passed : failed)++;
  lines.emplace_back(ok, what);
  std::printf("smoke: %s %s\n", ok ? "ok" : "FAIL", what.c_str());
}

// The fields are single bytes; to_string promotes them to int, so they come out as digits and not
// as characters.
std::string Version(const SDL_version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

// A generator, to show that the <coroutine> of tools/web/include works with this libc++.
struct Counter {
  // The body runs only while someone calls resume on the handle. Each co_yield stores its number
  // in value and suspends, and the caller reads it from there before resuming again.
  struct promise_type {
    int value = 0;
    Counter get_return_object() { return Counter{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Suspending at the end keeps the coroutine frame alive, so done() can still be asked after
    // the last value. The price is that the holder of the handle must call destroy().
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(int v) {
      value = v;
      return {};
    }
    void return_void() {}
    void unhandled_exception() {}
  };
  // A plain handle with no destructor behind it: copying a Counter copies only the handle, and
  // destroy() must be called once.
  std::coroutine_handle<promise_type> h;
};

Counter CountTo(int n) {
  for (int i = 1; i <= n; ++i) co_yield i;
}

// A 96 x 64 gradient, compressed and read back with libjpeg; the JPEG bytes go on to SDL_image.
std::vector<unsigned char> JpegRoundTrip() {
  const int w = 96, h = 64;
  std::vector<unsigned char> rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgb[(y * w + x) * 3];
      // Integer scaling stays inside a byte: the last column gives 95 * 255 / 96 = 252, the last
      // row 63 * 255 / 64 = 251.
      p[0] = static_cast<unsigned char>(x * 255 / w);
      p[1] = static_cast<unsigned char>(y * 255 / h);
      p[2] = 200;
    }
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard handler exits the program on a fatal libjpeg error, so no Report line follows
  // such a failure. The same err serves the decompressor below.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself and grows it as needed. out
  // and size are final only after jpeg_finish_compress, and the caller must free out.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset the quality, so
  // jpeg_set_quality has to come after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // The library advances next_scanline itself. Row 2, for example, starts at byte 2 * 96 * 3 =
    // 576.
    JSAMPROW row = &rgb[c.next_scanline * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Copied before the free, so the rest of the function and the caller work on memory the vector
  // owns.
  std::vector<unsigned char> bytes(out, out + size);
  free(out);

  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  // libjpeg reads straight from bytes without copying, so the vector must stay unchanged until
  // decompression ends.
  jpeg_mem_src(&d, bytes.data(), bytes.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  // The output size is known only after jpeg_start_decompress; here a row is 96 * 3 = 288 bytes.
  std::vector<unsigned char> row(d.output_width * d.output_components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&d, &r, 1);
  }
  // Only the size is compared, as JPEG is lossy and the pixels would not match exactly.
  const bool same = d.output_width == static_cast<unsigned>(w) && d.output_height == static_cast<unsigned>(h);
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  Report(same, "libjpeg " + std::to_string(JPEG_LIB_VERSION) + ": " + std::to_string(w) + "x" +
                   std::to_string(h) + " written to " + std::to_string(bytes.size()) + " bytes and read back");
  return bytes;
}

#ifdef __EMSCRIPTEN_PTHREADS__
int SdlWorker(void* data) {
  *static_cast<int*>(data) = 7;
  return 0;
}

// Only in the build with the browser's threads: an SDL thread and a std::thread, each joined.
void Threads() {
  int fromSdl = 0, fromStd = 0;
  SDL_Thread* t = SDL_CreateThread(SdlWorker, "smoke", &fromSdl);
  // Waiting makes the worker's write visible before fromSdl is read. If no thread was made,
  // fromSdl stays 0 and the check fails.
  if (t) SDL_WaitThread(t, nullptr);
  std::thread([&] { fromStd = 5; }).join();
  Report(fromSdl == 7 && fromStd == 5, std::string("threads: an SDL thread and a std::thread ran") +
                                           (emscripten_run_script_int("self.crossOriginIsolated ? 1 : 0")
                                                ? " (cross-origin isolated)"
                                                : " (not cross-origin isolated)"));
}
#else
void Threads() {}
#endif

void Sqlite() {
  sqlite3* db = nullptr;
  std::string got;
  bool ok = sqlite3_open(":memory:", &db) == SQLITE_OK &&
            sqlite3_exec(db, "CREATE TABLE t(name TEXT); INSERT INTO t VALUES('crayon'),('brush');", nullptr,
                         nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  if (ok && sqlite3_prepare_v2(db, "SELECT group_concat(name, '+') FROM t ORDER BY rowid", -1, &st, nullptr) ==
                SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    got = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  // got already holds its own copy, since the column text dies with the statement. Finalizing
  // comes before closing, because sqlite3_close refuses while a statement is open. After an
  // earlier failure st is null, which finalize ignores, and got is empty, so the check fails.
  sqlite3_finalize(st);
  sqlite3_close(db);
  Report(got == "crayon+brush", std::string("SQLite ") + sqlite3_libversion() + ": a table read back as " + got);
}

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
TTF_Font* font = nullptr;
std::vector<std::pair<SDL_Texture*, SDL_Rect>> pictures;
int frames = 0;

// Takes over the surface and frees it, so callers must finish with s first; null is skipped.
// Larger pictures shrink to maxSide with their proportions kept, smaller ones keep their size: 240
// x 60 with maxSide 120 becomes 120 x 30. The renderer must exist already.
void Show(SDL_Surface* s, int x, int y, int maxSide) {
  if (!s) return;
  const int side = s->w > s->h ? s->w : s->h;
  const int w = side > maxSide ? s->w * maxSide / side : s->w;
  const int h = side > maxSide ? s->h * maxSide / side : s->h;
  pictures.push_back({SDL_CreateTextureFromSurface(renderer, s), SDL_Rect{x, y, w, h}});
  SDL_FreeSurface(s);
}

void Images(const std::vector<unsigned char>& jpeg) {
  const int flags = IMG_INIT_PNG | IMG_INIT_JPG;
  Report((IMG_Init(flags) & flags) == flags, "SDL_image " + Version(*IMG_Linked_Version()) + " started (PNG, JPEG)");

  SDL_Surface* png = IMG_Load("/smoke/picture.png");
  Report(png != nullptr, std::string("SDL_image read a PNG (stb_image) ") +
                             (png ? std::to_string(png->w) + "x" + std::to_string(png->h) : IMG_GetError()));
  // Written with miniz and read back.
  std::vector<unsigned char> again(1 << 20);
  SDL_RWops* mem = SDL_RWFromMem(again.data(), static_cast<int>(again.size()));
  int written = -1;
  // The 0 leaves mem open after saving, so its position can still be read; as writing began at 0,
  // that position is the PNG's length. It stays -1 when there was no picture or saving failed.
  if (png && IMG_SavePNG_RW(png, mem, 0) == 0) written = static_cast<int>(SDL_RWtell(mem));
  SDL_RWclose(mem);
  SDL_Surface* reread = written > 0 ? IMG_LoadPNG_RW(SDL_RWFromConstMem(again.data(), written)) : nullptr;
  Report(reread && png && reread->w == png->w, "SDL_image wrote a PNG of " + std::to_string(written) + " bytes and read it back");
  SDL_FreeSurface(reread);
  // Comes after the write and the comparison above, because Show frees png.
  Show(png, 20, 270, 120);

  SDL_Surface* svg = IMG_LoadSizedSVG_RW(SDL_RWFromFile("/smoke/picture.svg", "rb"), 120, 120);
  Report(svg != nullptr, std::string("SDL_image drew an SVG (nanosvg) ") + (svg ? "at 120x120" : IMG_GetError()));
  Show(svg, 160, 270, 120);

  SDL_Surface* jpg = IMG_LoadJPG_RW(SDL_RWFromConstMem(jpeg.data(), static_cast<int>(jpeg.size())));
  Report(jpg != nullptr, std::string("SDL_image read libjpeg's JPEG ") +
                             (jpg ? std::to_string(jpg->w) + "x" + std::to_string(jpg->h) : IMG_GetError()));
  Show(jpg, 300, 270, 120);
}

void Text() {
  Report(TTF_Init() == 0, "SDL_ttf " + Version(*TTF_Linked_Version()) + " started");
  int ft[3] = {0, 0, 0}, hb[3] = {0, 0, 0};
  TTF_GetFreeTypeVersion(&ft[0], &ft[1], &ft[2]);
  TTF_GetHarfBuzzVersion(&hb[0], &hb[1], &hb[2]);
  font = TTF_OpenFont("/smoke/font.ttf", 22);
  Report(font != nullptr, "FreeType " + std::to_string(ft[0]) + "." + std::to_string(ft[1]) + "." +
                              std::to_string(ft[2]) + " opened a font");
  if (!font) return;
  // Shaped right to left with joined letters, as the screenshot shows.
  const char* word = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7";  // marhaba
  int shaped = 0;
  TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
  TTF_SetFontScriptName(font, "Arab");
  TTF_SizeUTF8(font, word, &shaped, nullptr);
  // A HarfBuzz major version of 0 means SDL_ttf was built without it, so a width alone does not
  // pass.
  Report(hb[0] > 0 && shaped > 0, "HarfBuzz " + std::to_string(hb[0]) + "." + std::to_string(hb[1]) + "." +
                                      std::to_string(hb[2]) + " shaped Arabic (" + std::to_string(shaped) +
                                      " px wide)");
  Show(TTF_RenderUTF8_Blended(font, word, SDL_Color{40, 40, 120, 255}), 460, 300, 400);
  // Frame draws the report lines with this same font, so direction and script go back to
  // left-to-right Latin.
  TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(font, "Latn");
}

void Sound() {
  Report(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG, "SDL_mixer " + Version(*Mix_Linked_Version()) + " started (Ogg)");
  if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
    Report(false, std::string("SDL_mixer opened no audio device: ") + Mix_GetError());
    return;
  }
  // The device has to be open first, because loading converts the sound to the device's format.
  Mix_Chunk* chunk = Mix_LoadWAV("/smoke/sound.ogg");
  // One frame is 2 channels of 4-byte floats, as asked for above, hence the 8: 352800 bytes would
  // be 44100 frames.
  Report(chunk != nullptr, std::string("SDL_mixer decoded an Ogg Vorbis sound (stb_vorbis) ") +
                               (chunk ? std::to_string(chunk->alen / 8) + " frames" : Mix_GetError()));
  // The chunk is not freed here, as the mixer reads it while it plays, after this function has
  // returned.
  if (chunk) Mix_PlayChannel(-1, chunk, 0);
}

void Frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(renderer, 250, 246, 236, 255);
  SDL_RenderClear(renderer);
  int y = 14;
  for (const auto& [ok, what] : lines) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, ((ok ? "ok   " : "FAIL ") + what).c_str(),
                                            ok ? SDL_Color{20, 110, 40, 255} : SDL_Color{190, 20, 20, 255});
    if (s) {
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
      // The font is opened at 22 and drawn at 14, so a text 220 pixels wide takes 140.
      SDL_Rect r{14, y, s->w * 14 / 22, s->h * 14 / 22};
      SDL_RenderCopy(renderer, t, nullptr, &r);
      // Text textures are made anew on each frame and must be released here, or they would pile
      // up. Those in pictures are kept for the next frame.
      SDL_DestroyTexture(t);
      SDL_FreeSurface(s);
    }
    // Line i, counted from 0, starts at 14 + 15 * i. An 18th line would start at 269 and run into
    // the pictures at 270.
    y += 15;
  }
  for (auto& [tex, rect] : pictures) SDL_RenderCopy(renderer, tex, nullptr, &rect);
  SDL_RenderPresent(renderer);
  // True on the third frame only, so the totals are printed once and the title changes after the
  // results have been drawn.
  if (++frames == 3) {
    std::printf("smoke: %d passed, %d failed\n", passed, failed);
    EM_ASM(document.title = 'smoke done';);
  }
}

}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::printf("smoke: FAIL SDL2: %s\n", SDL_GetError());
    return 1;
  }
  SDL_version v;
  SDL_GetVersion(&v);
  window = SDL_CreateWindow("smoke", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 400, 0);
  renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_RendererInfo info{};
  if (renderer) SDL_GetRendererInfo(renderer, &info);
  Report(renderer != nullptr, "SDL2 " + Version(v) + " started: video " + SDL_GetCurrentVideoDriver() + ", audio " +
                                  (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none") +
                                  ", renderer " + (renderer ? info.name : SDL_GetError()));
  if (!renderer) return 1;

  Counter c = CountTo(4);
  int sum = 0;
  // The first resume runs to the first co_yield. Four resumes give 1 + 2 + 3 + 4 = 10; the fifth
  // runs off the end, and done() stops the loop before a stale value is added.
  for (c.h.resume(); !c.h.done(); c.h.resume()) sum += c.h.promise().value;
  c.h.destroy();
  Report(sum == 10, "C++20 coroutines: a generator yielded 1..4");

  auto doc = nlohmann::json::parse(R"({"pages": ["cat", "boat"], "version": 3})");
  Report(doc["pages"].size() == 2 && doc["version"] == 3, "nlohmann::json read " + doc.dump());

  Threads();
  Sqlite();
  // Images needs these bytes, so the libjpeg check runs before it.
  const auto jpeg = JpegRoundTrip();
  Text();
  Images(jpeg);
  Sound();
  // A rate of 0 follows the browser's own animation frames, and the last 0 makes the call return
  // at once. Frame therefore runs after main's locals are gone and uses only the namespace's
  // variables.
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
