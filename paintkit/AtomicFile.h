#pragma once
// A file replaced in one step: bytes go to a temporary file beside it (sent to the disk as
// they come, so the final flush is short); Commit flushes, renames it over the old file and
// flushes the folder. Until then the old file is untouched; without Commit the temporary
// goes away. Owns its temporary file; logs nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/Files.h"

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
  // Puts the bytes on the disk (Commit does it too when this was not called).
  bool Flush();
  // From another thread than the writes is fine, once they are done.
  bool Commit();
  const std::string& Error() const { return error_; }

  // Open, Write, Commit in one.
  static bool Replace(const std::string& path, std::string_view bytes, std::string* error);

  // Stands in for a failing disk (tests): asked before each step ("create", "write",
  // "fsync", "rename") with the file's path; an errno other than 0 fails that step as the
  // system would. Empty: no faults. Any thread.
  using Fault = std::function<int(std::string_view step, const std::string& path)>;
  static void SetFault(Fault fault);

 private:
  bool Fail(const char* step, int error);
  void Abort();

  std::string path_, error_;
  engine::ReplacingFile file_;
  bool open_ = false;
  bool failed_ = false;
  bool flushed_ = false;
};

}  // namespace paintkit
