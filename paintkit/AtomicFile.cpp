#include "paintkit/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

namespace paintkit {
namespace {

// Writeback is started every this many bytes; a full fsync then has little left to do.
constexpr size_t kWritebackChunk = size_t(512) << 10;

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::mutex gFaultMutex;
std::shared_ptr<const AtomicFile::Fault> gFault;

// Sets errno and returns true when the fault stand-in fails this step.
bool Injected(std::string_view step, const std::string& path) {
  std::shared_ptr<const AtomicFile::Fault> fault;
  {
    std::lock_guard lock(gFaultMutex);
    fault = gFault;
  }
  if (!fault) return false;
  int e = (*fault)(step, path);
  if (e) errno = e;
  return e != 0;
}

}  // namespace

void AtomicFile::SetFault(Fault fault) {
  std::lock_guard lock(gFaultMutex);
  gFault = fault ? std::make_shared<const Fault>(std::move(fault)) : nullptr;
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Fail(const char* step) {
  if (!failed_) error_ = std::string(step) + ": " + std::strerror(errno);
  failed_ = true;
  Abort();
  return false;
}

void AtomicFile::Abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool AtomicFile::Open() {
  if (failed_) return false;
  if (Injected("create", path_)) return Fail("create");
  std::string temp = Folder(path_) + "/." + FileName(path_) + ".XXXXXX";
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) return Fail("create");
  temp_ = temp;
  ::fchmod(fd_, 0644);
  return true;
}

bool AtomicFile::Write(const void* bytes, size_t size) {
  if (failed_ || fd_ < 0) return false;
  if (Injected("write", path_)) return Fail("write");
  const char* p = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return Fail("write");
    }
    done += size_t(n);
  }
  written_ += size;
#ifdef SYNC_FILE_RANGE_WRITE
  if (written_ - flushedTo_ >= kWritebackChunk) {
    // Only starts the disk writes; nothing waits here.
    ::sync_file_range(fd_, off_t(flushedTo_), off_t(written_ - flushedTo_), SYNC_FILE_RANGE_WRITE);
    flushedTo_ = written_;
  }
#endif
  return true;
}

bool AtomicFile::Flush() {
  if (failed_ || fd_ < 0) return false;
  if (Injected("fsync", path_) || ::fsync(fd_) != 0) return Fail("fsync");
  flushed_ = true;
  return true;
}

bool AtomicFile::Commit() {
  if (failed_ || fd_ < 0) return false;
  // The data must be on disk before the name points at it, or a crash could leave an
  // empty or partial file under the real name.
  if (!flushed_ && !Flush()) return false;
  int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return Fail("close");
  if (Injected("rename", path_) || ::rename(temp_.c_str(), path_.c_str()) != 0) return Fail("rename");
  temp_.clear();
  // The rename lives in the folder; flushing it makes the new name survive a power cut.
  int dir = ::open(Folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AtomicFile::Replace(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile f(path);
  bool ok = f.Open() && f.Write(bytes.data(), bytes.size()) && f.Commit();
  if (!ok && error) *error = f.Error();
  return ok;
}

}  // namespace paintkit
