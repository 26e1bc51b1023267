// Files on a POSIX file system: fsync makes a write lasting, so durability is immediate.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/base/Backend.h"
#include "engine/base/Files.h"

namespace engine {
namespace {

// Write-back is started every this many bytes; the final fsync then has little left to do.
constexpr uint64_t kWritebackChunk = uint64_t(512) << 10;

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the rest of an open file and closes it; nullopt on a read error or past limit bytes.
std::optional<std::string> ReadAndClose(int fd, size_t sizeHint, size_t limit) {
  std::string bytes;
  bytes.reserve(std::min(sizeHint, limit));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && bytes.size() + size_t(n) > limit)) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() { Discard(); }

int ReplacingFile::Create() {
  std::string temp = Folder(path_) + "/." + FileName(path_) + ".XXXXXX";
  handle_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (handle_ < 0) return errno;
  temp_ = temp;
  ::fchmod(handle_, 0644);
  return 0;
}

int ReplacingFile::Write(const void* bytes, size_t size) {
  if (handle_ < 0) return EBADF;
  const char* p = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(handle_, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  written_ += size;
#ifdef SYNC_FILE_RANGE_WRITE  // Linux only: elsewhere the final fsync does it all
  if (written_ - hintedTo_ >= kWritebackChunk) {
    // Only starts the disk writes; nothing waits here.
    ::sync_file_range(handle_, off_t(hintedTo_), off_t(written_ - hintedTo_), SYNC_FILE_RANGE_WRITE);
    hintedTo_ = written_;
  }
#endif
  return 0;
}

int ReplacingFile::Sync() {
  if (handle_ < 0) return EBADF;
  return ::fsync(handle_) == 0 ? 0 : errno;
}

int ReplacingFile::Commit(const char** step) {
  auto failed = [step](const char* what) {
    int e = errno;
    if (step) *step = what;
    return e;
  };
  if (handle_ < 0) return EBADF;
  int closed = ::close(handle_);
  handle_ = -1;
  if (closed != 0) return failed("close");
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return failed("rename");
  temp_.clear();
  // The rename lives in the folder; flushing it makes the new name survive a power cut.
  int dir = ::open(Folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

void ReplacingFile::Discard() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool Files::MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::optional<std::string> Files::ReadRegular(const std::string& path, bool followLinks, size_t maxBytes,
                                              std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // Non-blocking, so a pipe put in the file's place cannot hold us; O_NOFOLLOW refuses a link
  // whatever was put there between a look and this.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return fail(errno == ELOOP ? "a link, not a file" : std::string("unreadable: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (uintmax_t(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(maxBytes) + " bytes");
  }
  auto bytes = ReadAndClose(fd, size_t(st.st_size), maxBytes);
  if (!bytes) return fail("unreadable, or grew past " + std::to_string(maxBytes) + " bytes");
  return bytes;
}

std::optional<FileInfo> Files::Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileInfo info;
  info.regular = S_ISREG(st.st_mode);
  info.directory = S_ISDIR(st.st_mode);
  info.size = uint64_t(st.st_size);
  info.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return info;
}

std::vector<std::string> Files::List(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

int Files::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int Files::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

}  // namespace engine
