#pragma once
// Game resources by asset path without extension ("pictures/cat"), relative to
// Platform::AssetsDir(). Loaded values are cached by kind and path and shared with callers;
// other layers add kinds with RegisterLoader, or hand over ready values with Register.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Picture.h"

namespace engine {

class Resources {
 public:
  // Tries ".json", ".txt", then the bare path. Not cached.
  static std::optional<std::string> LoadText(const std::string& path);
  // Tries ".png", ".jpg", ".jpeg", ".svg". A size only matters for SVG, which is cached per size.
  // A picture that is there but cannot be used is logged with its file and why.
  static std::shared_ptr<Picture> LoadPicture(const std::string& path, int width = 0, int height = 0);
  // The same picture without keeping it: for callers that upload it and let it go. SVG
  // comes through the picture cache on disk (PictureCache).
  static std::shared_ptr<Picture> ReadPicture(const std::string& path, int width = 0, int height = 0);

  // The loader gets the full file name found for one of the extensions (tried in order;
  // "" means the bare path). Replaces an earlier loader for T.
  template <class T>
  static void RegisterLoader(std::vector<std::string> extensions,
                             std::function<std::shared_ptr<T>(const std::string& file)> loader) {
    AddLoader(typeid(T), std::move(extensions),
              [loader = std::move(loader)](const std::string& file) -> std::shared_ptr<void> { return loader(file); });
  }
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
  }
  // A value that is not a file; kept until Clear(). A null value removes it.
  template <class T>
  static void Register(const std::string& path, std::shared_ptr<T> value) {
    Put(typeid(T), path, std::move(value));
  }

  // Drops cached values nobody else holds; registered ones stay.
  static void UnloadUnused();
  // Drops everything cached and registered (loaders stay).
  static void Clear();
  // The extensions a picture resource may have, in the order they are tried.
  static const std::vector<std::string>& PictureExtensions();
  // Full file name of the first extension that exists, "" when none (or the path is refused).
  static std::string FindFile(const std::string& path, const std::vector<std::string>& extensions);
  // Relative, "/"-separated, no ".." segment: asset paths must never leave the assets folder.
  static bool IsSafePath(std::string_view path);

 private:
  using AnyLoader = std::function<std::shared_ptr<void>(const std::string& file)>;
  static void AddLoader(std::type_index type, std::vector<std::string> extensions, AnyLoader loader);
  static std::shared_ptr<void> LoadAny(std::type_index type, const std::string& path);
  static void Put(std::type_index type, const std::string& path, std::shared_ptr<void> value);
};

}  // namespace engine
