#pragma once
// A disk that fills up under one folder: while full, every write of a file there fails with
// ENOSPC, as on a real full disk (the painting kit's files go through AtomicFile). Removed
// with the fixture.
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "paintkit/AtomicFile.h"

namespace testsupport {

class FullDisk {
 public:
  explicit FullDisk(std::string folder) {
    auto full = full_;
    paintkit::AtomicFile::SetFault([full, folder](std::string_view step, const std::string& path) {
      return *full && step == "write" && path.rfind(folder, 0) == 0 ? ENOSPC : 0;
    });
  }
  ~FullDisk() { paintkit::AtomicFile::SetFault(nullptr); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void SetFull(bool full) { *full_ = full; }

 private:
  std::shared_ptr<std::atomic<bool>> full_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace testsupport
