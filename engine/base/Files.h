#pragma once
// Files and folders, as every layer needs them: crash-safe replacement, reads that refuse
// links and pipes, listing, renaming, removing, sizes and times. The system's part lives in
// the back-end (engine/base/<platform>/Files*.cpp); errors are errno values (<cerrno>), so
// callers can name them with std::strerror whatever the back-end.
//
// Durability: a back-end may keep writes in memory and make them lasting later (a browser's
// storage). WhenDurable says when everything written so far has lasted; a save counts as
// done only then. Where a sync makes data lasting at once, it calls back at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FileInfo {
  bool regular = false;    // a regular file (links followed)
  bool directory = false;  // a folder (links followed)
  uint64_t size = 0;       // bytes
  int64_t modifiedNs = 0;  // last change, nanoseconds since 1970
};

// A file that replaces another in one step: written under a temporary name beside it, then
// synced and renamed over it. Until Commit the old file is untouched; a ReplacingFile that is
// destroyed without Commit removes its temporary. Each step returns 0 or an errno value.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  int Create();                               // the temporary, readable by all, writable by us
  int Write(const void* bytes, size_t size);  // all of it; a full disk is ENOSPC
  int Sync();                                 // the bytes are on lasting storage
  // Closes, renames over the path and syncs the folder (the new name survives a power cut).
  // step names what failed: "close" or "rename".
  int Commit(const char** step = nullptr);
  void Discard();  // removes the temporary; the old file stays
  const std::string& Path() const { return path_; }

 private:
  std::string path_, temp_;
  int handle_ = -1;
  uint64_t written_ = 0, hintedTo_ = 0;  // for the back-end's write-back hints
};

class Files {
 public:
  // mkdir -p; true when the folder exists afterwards.
  static bool MakeDirs(const std::string& path);
  // A regular file's bytes, never waiting on a pipe put in its place. followLinks false
  // refuses a link too. nullopt, and why, when missing, not a regular file, larger than
  // maxBytes or unreadable.
  static std::optional<std::string> ReadRegular(const std::string& path, bool followLinks, size_t maxBytes,
                                                std::string* why = nullptr);
  // nullopt when nothing is there (or it cannot be looked at).
  static std::optional<FileInfo> Stat(const std::string& path);
  // The names in a folder, without "." and "..", in no set order; empty when it cannot be read.
  static std::vector<std::string> List(const std::string& folder);
  static int Rename(const std::string& from, const std::string& to);  // 0 or errno
  static int Remove(const std::string& path);                         // a file; 0 or errno

  // Calls done(ok, why) once everything written so far (committed files, renames) is on
  // lasting storage: at once here when the back-end's syncs already made it so, else later, on
  // the thread that runs MainThread::RunPending.
  using DurableCallback = std::function<void(bool ok, const std::string& why)>;
  static void WhenDurable(DurableCallback done);
  // Blocks until WhenDurable calls back; false, and why, when storage failed. Never on the main
  // thread of a back-end that calls back later (it would wait on itself).
  static bool WaitDurable(std::string* why = nullptr);
  // Tests: stands in for the back-end's WhenDurable (to hold or fail durability). Empty: none.
  static void SetDurableStandIn(std::function<void(DurableCallback)> standIn);
};

}  // namespace engine
