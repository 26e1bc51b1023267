#pragma once
// A temporary folder removed at the end of the test, and small file writers for fixtures.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wimbly-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp overwrites the six X characters in place, so it needs a writable, terminated copy.
    // On failure the path stays empty and the destructor deletes nothing.
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data()) ? buffer.data() : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A mono 16-bit PCM WAV of silence.
inline void WriteWav(const std::string& path, double seconds, int rate = 22050) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
  };
  uint32_t samples = static_cast<uint32_t>(seconds * rate);
  std::string w = "RIFF";
  u32(w, 36 + samples * 2);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);
  u16(w, 1);
  u32(w, rate);
  u32(w, rate * 2);
  u16(w, 2);
  u16(w, 16);
  w += "data";
  u32(w, samples * 2);
  w.append(samples * 2, '\0');
  WriteFile(path, w);
}

}  // namespace testsupport
