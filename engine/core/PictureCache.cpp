#include "engine/core/PictureCache.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/Picture.h"

namespace engine {
namespace {

// "WPC1" in the byte order of the machine that wrote it: another order reads as damaged.
constexpr uint32_t kMagic = 0x31435057u;

std::atomic<int> readCount{0}, rasterisedCount{0}, damagedCount{0};

struct Header {
  uint32_t magic = kMagic;
  uint32_t width = 0, height = 0;
  uint32_t nameLength = 0;  // the SVG's file name follows the header, then the pixels
  uint64_t sourceHash = 0;  // of the SVG's bytes
  uint64_t pixelHash = 0;   // of the RGBA32 rows, tightly packed
};

uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Four independent lanes over 64-bit words: fast enough to check 11 MB in a couple of ms.
uint64_t PixelHash(const Picture& picture) {
  uint64_t lane[4] = {1, 2, 3, 4};
  const size_t rowBytes = size_t(picture.Width()) * 4;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* row = picture.Pixels() + size_t(y) * picture.Pitch();
    size_t i = 0;
    for (; i + 32 <= rowBytes; i += 32)
      for (int k = 0; k < 4; ++k) {
        uint64_t w;
        std::memcpy(&w, row + i + 8 * k, 8);
        lane[k] = (lane[k] ^ w) * 0x9E3779B97F4A7C15ull;
      }
    lane[0] = Fnv1a(row + i, rowBytes - i, lane[0]);
  }
  uint64_t h = 0;
  for (uint64_t l : lane) h = (h ^ (l >> 29) ^ l) * 0xBF58476D1CE4E5B9ull;
  return h;
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

struct File {
  FILE* f;
  explicit File(FILE* file) : f(file) {}
  ~File() {
    if (f) std::fclose(f);
  }
};

// The entry's picture, or nullopt when there is none; null inside when it is stale or damaged
// (damage logged).
// The key holds the size asked for; the rasteriser may round the other side up by a pixel.
std::optional<std::shared_ptr<Picture>> ReadEntry(const std::string& path, const std::string& file,
                                                  uint64_t sourceHash) {
  File in(std::fopen(path.c_str(), "rb"));
  if (!in.f) return std::nullopt;
  auto damaged = [&](const char* why) {
    ++damagedCount;
    Log::Warning("Picture cache entry " + path + " is damaged (" + why + "); rasterising " + file + " again");
    return std::shared_ptr<Picture>();
  };
  Header h;
  if (std::fread(&h, sizeof h, 1, in.f) != 1) return damaged("too short");
  if (h.magic != kMagic) return damaged("not a cache entry");
  if (h.nameLength > 4096) return damaged("bad header");
  std::string name(h.nameLength, '\0');
  if (std::fread(name.data(), 1, name.size(), in.f) != name.size()) return damaged("too short");
  // Another file or another version of this one: not damage, just not ours.
  if (name != file || h.sourceHash != sourceHash) return std::shared_ptr<Picture>();
  if (h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384) return damaged("bad size");
  auto picture = Picture::Create(int(h.width), int(h.height), Color{0, 0, 0, 0});
  if (!picture) return std::shared_ptr<Picture>();
  const size_t rowBytes = size_t(h.width) * 4;
  if (size_t(picture->Pitch()) == rowBytes) {  // one read for the whole picture
    if (std::fread(picture->Pixels(), rowBytes, h.height, in.f) != h.height) return damaged("too short");
  } else {
    for (int y = 0; y < picture->Height(); ++y)
      if (std::fread(picture->Pixels() + size_t(y) * picture->Pitch(), 1, rowBytes, in.f) != rowBytes)
        return damaged("too short");
  }
  if (std::fgetc(in.f) != EOF) return damaged("too long");
  if (PixelHash(*picture) != h.pixelHash) return damaged("pixels changed");
  return picture;
}

// Each window size makes its own entries: past this the least recently used ones go.
constexpr uintmax_t kBudgetBytes = 256u << 20;

// Once a run for each folder, before its first new entry: oldest first until three quarters of
// the budget.
void TrimOnce(const std::string& dir) {
  static std::mutex mutex;
  static std::set<std::string> trimmed;
  {
    std::lock_guard lock(mutex);
    if (!trimmed.insert(dir).second) return;
  }
  {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> entries;
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      if (!e.is_regular_file(ec)) continue;
      total += e.file_size(ec);
      entries.emplace_back(e.last_write_time(ec), e.path());
    }
    if (total <= kBudgetBytes) return;
    std::sort(entries.begin(), entries.end());
    for (const auto& [time, path] : entries) {
      if (total <= kBudgetBytes / 4 * 3) break;
      uintmax_t size = fs::file_size(path, ec);
      if (fs::remove(path, ec)) total -= size;
    }
    Log::Info("Picture cache trimmed to " + std::to_string(total >> 20) + " MB");
  }
}

// No fsync: a cut-off entry fails its checks and is rebuilt, which costs less than waiting.
void WriteEntry(const std::string& dir, const std::string& path, const std::string& file, uint64_t sourceHash,
                const Picture& picture) {
  if (!Platform::EnsureDirectory(dir)) {
    Log::Warning("Picture cache folder " + dir + " could not be made; pictures are not kept");
    return;
  }
  TrimOnce(dir);
  static std::atomic<unsigned> serial{0};
  std::string temp = path + ".tmp" + std::to_string(Platform::ProcessId()) + "-" + std::to_string(serial++);
  Header h;
  h.width = uint32_t(picture.Width());
  h.height = uint32_t(picture.Height());
  h.nameLength = uint32_t(file.size());
  h.sourceHash = sourceHash;
  h.pixelHash = PixelHash(picture);
  bool ok;
  {
    File out(std::fopen(temp.c_str(), "wb"));
    ok = out.f && std::fwrite(&h, sizeof h, 1, out.f) == 1 &&
         std::fwrite(file.data(), 1, file.size(), out.f) == file.size();
    const size_t rowBytes = size_t(picture.Width()) * 4;
    for (int y = 0; ok && y < picture.Height(); ++y)
      ok = std::fwrite(picture.Pixels() + size_t(y) * picture.Pitch(), 1, rowBytes, out.f) == rowBytes;
    if (out.f) ok = std::fclose(std::exchange(out.f, nullptr)) == 0 && ok;
  }
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    Log::Warning("Picture cache entry " + path + " could not be written");
  }
}

}  // namespace

std::string PictureCache::EntryPath(const std::string& file, int width, int height) {
  std::string dir = Platform::CacheDir();
  if (dir.empty()) return {};
  std::string key = file + '\0' + std::to_string(width) + "x" + std::to_string(height);
  return dir + "/pictures/" + Hex(Fnv1a(key.data(), key.size())) + ".px";
}

std::shared_ptr<Picture> PictureCache::Load(const std::string& name, int width, int height, uint64_t source,
                                            const std::function<std::shared_ptr<Picture>()>& make) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  std::string path = EntryPath(name, width, height);
  if (!path.empty()) {
    if (auto entry = ReadEntry(path, name, source); entry && *entry) {
      ++readCount;
      std::error_code ec;  // recently used: the last to be trimmed
      std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
      return *entry;
    }
  }
  auto picture = make();
  if (picture) ++rasterisedCount;
  if (picture && !path.empty()) WriteEntry(path.substr(0, path.rfind("/")), path, name, source, *picture);
  return picture;
}

std::shared_ptr<Picture> PictureCache::LoadSvg(const std::string& file, int width, int height, std::string* why) {
  std::optional<std::string> bytes = Platform::ReadFile(file);
  if (!bytes) {
    if (why) *why = "it cannot be read";
    return nullptr;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  return Load(file, width, height, Fnv1a(bytes->data(), bytes->size()),
              [&] { return Picture::DecodeSvg(bytes->data(), bytes->size(), width, height, why); });
}

uint64_t PictureCache::Hash(std::string_view bytes) { return Fnv1a(bytes.data(), bytes.size()); }

PictureCache::Counts PictureCache::Totals() { return {readCount.load(), rasterisedCount.load(), damagedCount.load()}; }

}  // namespace engine
