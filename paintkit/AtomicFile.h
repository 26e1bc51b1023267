#pragma once
// A file replaced in one step: bytes go to a temporary file beside it (written out to the
// disk as they come, so the final flush is short), and Commit flushes, renames it over the
// old file and flushes the folder. Until then, and whatever happens to the process, the old
// file is untouched. Dropped without Commit, the temporary goes away. Logs nothing.
#include <cstddef>
#include <string>
#include <string_view>

namespace paintkit {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Each returns false, with the reason in Error(), once anything failed.
  bool Open();
  bool Write(const void* bytes, size_t size);
  bool Commit();
  const std::string& Error() const { return error_; }

  // Open, Write, Commit in one.
  static bool Replace(const std::string& path, std::string_view bytes, std::string* error);

 private:
  bool Fail(const char* step);
  void Abort();

  std::string path_, temp_, error_;
  int fd_ = -1;
  size_t written_ = 0, flushedTo_ = 0;
  bool failed_ = false;
};

}  // namespace paintkit
