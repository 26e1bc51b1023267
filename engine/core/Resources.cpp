/*
 * A load checks the path, looks for its kind and path in one shared map, searches the assets
 * folder by extension, decodes with the mutex released and hands the result to Store. Text never
 * enters the map, and ReadPicture looks there but stores nothing. The mutex is not recursive, so
 * loaders and the destructors of dropped values must run outside it: either may call back into
 * these functions.
 */
#include "engine/core/Resources.h"

#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/PictureCache.h"

namespace engine {
namespace {

// The order decides between files of one name: with both cat.png and cat.svg present, "cat" means
// the PNG.
const std::vector<std::string> kPictureExtensions = {".png", ".jpg", ".jpeg", ".svg"};

struct Loader {
  std::vector<std::string> extensions;
  std::function<std::shared_ptr<void>(const std::string&)> load;
};

struct Entry {
  std::shared_ptr<void> value;
  // Set only by Put; it keeps UnloadUnused from dropping a value that could not be loaded again
  // from a file.
  bool registered = false;
};

using Key = std::pair<std::type_index, std::string>;

struct State {
  std::mutex mutex;
  std::unordered_map<std::type_index, Loader> loaders;
  std::map<Key, Entry> cache;
  State() {
    // Lets Load<Picture> work without a RegisterLoader call. Its key is the plain one LoadPicture
    // uses, so both share one cached copy.
    loaders.emplace(std::type_index(typeid(Picture)),
                    Loader{kPictureExtensions, [](const std::string& file) { return Picture::LoadFile(file); }});
  }
};
State& S() {
  static State state;
  return state;
}

bool CheckPath(const std::string& path) {
  if (Resources::IsSafePath(path)) return true;
  Log::Warning("Refused resource path: " + path);
  return false;
}

// The copy is taken under the lock, so the caller's value stays alive even if the entry is dropped
// right afterwards.
std::shared_ptr<void> Cached(const Key& key) {
  std::lock_guard lock(S().mutex);
  auto it = S().cache.find(key);
  return it == S().cache.end() ? nullptr : it->second.value;
}

// Another thread may have loaded the same thing meanwhile; the first one stored wins.
std::shared_ptr<void> Store(Key key, std::shared_ptr<void> value) {
  std::lock_guard lock(S().mutex);
  // try_emplace leaves an existing entry alone, also one that Put registered meanwhile, and the
  // caller gets that value instead of its own.
  auto [it, inserted] = S().cache.try_emplace(std::move(key), Entry{value, false});
  return it->second.value;
}

// The path must have passed CheckPath already. An extension may come with or without its dot:
// "json" and ".json" both give "cat.json", and "" tries the bare path.
std::string FindUnchecked(const std::string& path, const std::vector<std::string>& extensions) {
  std::string base = Platform::AssetsDir() + "/" + path;
  for (const std::string& ext : extensions) {
    std::string file = base + (ext.empty() || ext.front() == '.' ? ext : "." + ext);
    // With an error code a failed lookup does not throw; it counts as no file and the next
    // extension is tried.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

void LogNotFound(const std::string& path) { Log::Debug("Resource not found: " + path); }
void LogUndecodable(const std::string& path) { Log::Debug("Resource could not be decoded: " + path); }

bool IsSvg(const std::string& file) { return file.size() >= 4 && file.compare(file.size() - 4, 4, ".svg") == 0; }

}  // namespace

const std::vector<std::string>& Resources::PictureExtensions() { return kPictureExtensions; }

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  // Compares whole segments, so "a..b" passes while "a/../b" is refused at its second one. The <=
  // lets a trailing slash yield one last empty segment, which is accepted.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
  return CheckPath(path) ? FindUnchecked(path, extensions) : std::string();
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  if (!CheckPath(path)) return std::nullopt;
  std::string file = FindUnchecked(path, {".json", ".txt", ""});
  if (file.empty()) {
    LogNotFound(path);
    return std::nullopt;
  }
  std::optional<std::string> text = Platform::ReadFile(file);
  if (!text) LogUndecodable(path);
  return text;
}

namespace {

struct PictureKeys {
  Key plain, sized;
  // One positive side is enough: 200 by 0 is sized and ends in "200x0".
  bool isSized;
};

PictureKeys KeysOf(const std::string& path, int width, int height) {
  // The NUL cannot occur in a safe path, so sized keys never collide with plain ones.
  return {Key{typeid(Picture), path},
          Key{typeid(Picture), path + '\0' + std::to_string(width) + "x" + std::to_string(height)},
          width > 0 || height > 0};
}

// A cached copy (the sized one, or for raster files the plain one), else decoded from its
// file; stored says which key a fresh decode belongs under.
std::shared_ptr<Picture> FindOrDecode(const std::string& path, int width, int height, const PictureKeys& keys,
                                      const Key** storeUnder) {
  *storeUnder = nullptr;
  // A raster file is never stored under a sized key, so a sized request for one misses here and is
  // answered from the plain key once the file's extension is known.
  if (auto hit = Cached(keys.isSized ? keys.sized : keys.plain)) return std::static_pointer_cast<Picture>(hit);
  std::string file = FindUnchecked(path, kPictureExtensions);
  if (file.empty()) {
    LogNotFound(path);
    return nullptr;
  }
  bool svg = IsSvg(file), svgAtSize = keys.isSized && svg;
  if (keys.isSized && !svgAtSize) {
    if (auto hit = Cached(keys.plain)) return std::static_pointer_cast<Picture>(hit);
  }
  std::string why;
  std::shared_ptr<Picture> picture =
      svg ? PictureCache::LoadSvg(file, width, height, &why) : Picture::LoadFile(file, 0, 0, &why);
  if (!picture) {
    // The file is there: a damaged or refused picture is worth a warning with its reason.
    Log::Warning("Picture " + file + " could not be loaded: " + (why.empty() ? "no reason given" : why));
    return nullptr;
  }
  *storeUnder = svgAtSize ? &keys.sized : &keys.plain;
  return picture;
}

}  // namespace

std::shared_ptr<Picture> Resources::LoadPicture(const std::string& path, int width, int height) {
  if (!CheckPath(path)) return nullptr;
  // Negative sides become 0, so -1 and 0 lead to the same key and not to two copies.
  width = std::max(width, 0);
  height = std::max(height, 0);
  PictureKeys keys = KeysOf(path, width, height);
  const Key* storeUnder;
  auto picture = FindOrDecode(path, width, height, keys, &storeUnder);
  // No key to store under means that the picture came from the cache. Otherwise the key points
  // into keys, which must outlive the Store call.
  if (!picture || !storeUnder) return picture;
  return std::static_pointer_cast<Picture>(Store(*storeUnder, picture));
}

std::shared_ptr<Picture> Resources::ReadPicture(const std::string& path, int width, int height) {
  if (!CheckPath(path)) return nullptr;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Filled in but not read: it would point into the temporary keys, which are gone once the return
  // statement ends.
  const Key* storeUnder;
  return FindOrDecode(path, width, height, KeysOf(path, width, height), &storeUnder);
}

// Replaces the loader for later loads only; values already cached for this type stay as they are.
void Resources::AddLoader(std::type_index type, std::vector<std::string> extensions, AnyLoader loader) {
  std::lock_guard lock(S().mutex);
  S().loaders[type] = Loader{std::move(extensions), std::move(loader)};
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, const std::string& path) {
  if (!CheckPath(path)) return nullptr;
  Key key{type, path};
  Loader loader;
  {
    std::lock_guard lock(S().mutex);
    // Registered values are found here too, which is why a kind that is only ever registered needs
    // no loader.
    if (auto it = S().cache.find(key); it != S().cache.end()) return it->second.value;
    auto found = S().loaders.find(type);
    if (found == S().loaders.end()) {
      Log::Debug("Resource not found: " + path + " (nothing registered, no loader for its kind)");
      return nullptr;
    }
    loader = found->second;  // a copy: the loader runs unlocked and may load other resources
  }
  std::string file = FindUnchecked(path, loader.extensions);
  if (file.empty()) {
    LogNotFound(path);
    return nullptr;
  }
  std::shared_ptr<void> value;
  // An exception from a loader ends here as a null value, so callers see the same result as for a
  // file that cannot be decoded.
  try {
    value = loader.load(file);
  } catch (const std::exception& e) {
    Log::Debug("Resource loader failed on " + path + ": " + e.what());
  } catch (...) {
  }
  if (!value) {
    LogUndecodable(path);
    return nullptr;
  }
  // Two threads may both have run the loader for this key; both return the value stored first.
  return Store(std::move(key), std::move(value));
}

void Resources::Put(std::type_index type, const std::string& path, std::shared_ptr<void> value) {
  if (!CheckPath(path)) return;
  std::shared_ptr<void> old;  // released after unlocking: its destructor may call back in here
  std::lock_guard lock(S().mutex);
  // Creates the entry if there is none, so a null value for an unknown path adds an empty entry
  // that is erased again below.
  Entry& entry = S().cache[Key{type, path}];
  old = std::exchange(entry.value, std::move(value));
  entry.registered = true;
  if (!entry.value) S().cache.erase(Key{type, path});
}

void Resources::UnloadUnused() {
  std::vector<std::shared_ptr<void>> dropped;
  for (;;) {
    size_t before = dropped.size();
    {
      std::lock_guard lock(S().mutex);
      for (auto it = S().cache.begin(); it != S().cache.end();) {
        // A count of 1 means that only the cache holds the value. New holders can get it only
        // through the cache, which is locked here.
        if (!it->second.registered && it->second.value.use_count() == 1) {
          dropped.push_back(std::move(it->second.value));
          it = S().cache.erase(it);
        } else {
          ++it;
        }
      }
    }
    // With a template that alone holds a cached picture, the first pass drops the template, the
    // second the picture, and the third finds nothing and ends the loop.
    if (dropped.size() == before) break;
    // Freeing one value can release the last hold on another (a template on its picture).
    dropped.clear();
  }
}

void Resources::Clear() {
  // Declared outside the locked block so that the values are destroyed after the mutex is
  // released.
  std::map<Key, Entry> dropped;
  {
    std::lock_guard lock(S().mutex);
    dropped.swap(S().cache);
  }
}

}  // namespace engine
