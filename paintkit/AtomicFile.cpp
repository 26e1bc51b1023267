/*
 * Runs a file replacement as a chain of steps that stops at the first error. Each step asks the
 * fault hook for an errno before doing the real work, and a non-zero result from either goes
 * through Fail, which discards the temporary file and makes later steps return false. Open has to
 * come first; destruction discards whatever is still pending.
 */
#include "paintkit/AtomicFile.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace paintkit {
namespace {

std::mutex gFaultMutex;
std::shared_ptr<const AtomicFile::Fault> gFault;

// The errno the fault stand-in fails this step with, 0 when none.
int Injected(std::string_view step, const std::string& path) {
  // The pointer is copied under the lock and called after it, so a fault in use outlives a
  // concurrent SetFault and nobody waits while it runs.
  std::shared_ptr<const AtomicFile::Fault> fault;
  {
    std::lock_guard lock(gFaultMutex);
    fault = gFault;
  }
  return fault ? (*fault)(step, path) : 0;
}

}  // namespace

void AtomicFile::SetFault(Fault fault) {
  std::lock_guard lock(gFaultMutex);
  gFault = fault ? std::make_shared<const Fault>(std::move(fault)) : nullptr;
}

AtomicFile::AtomicFile(std::string path) : path_(path), file_(std::move(path)) {}

AtomicFile::~AtomicFile() { Abort(); }

bool AtomicFile::Fail(const char* step, int error) {
  // Only the first reason is kept, and failed_ is never reset.
  if (!failed_) error_ = std::string(step) + ": " + std::strerror(error);
  failed_ = true;
  Abort();
  return false;
}

void AtomicFile::Abort() {
  file_.Discard();
  open_ = false;
}

bool AtomicFile::Open() {
  if (failed_) return false;
  int e = Injected("create", path_);
  if (!e) e = file_.Create();
  if (e) return Fail("create", e);
  open_ = true;
  return true;
}

bool AtomicFile::Write(const void* bytes, size_t size) {
  if (failed_ || !open_) return false;
  int e = Injected("write", path_);
  if (!e) e = file_.Write(bytes, size);
  return e ? Fail("write", e) : true;
}

bool AtomicFile::Flush() {
  if (failed_ || !open_) return false;
  int e = Injected("fsync", path_);
  if (!e) e = file_.Sync();
  if (e) return Fail("fsync", e);
  flushed_ = true;
  return true;
}

bool AtomicFile::Commit() {
  if (failed_ || !open_) return false;
  // The data must be on disk before the name points at it, or a crash could leave an
  // empty or partial file under the real name.
  if (!flushed_ && !Flush()) return false;
  const char* step = "rename";
  int e = Injected("rename", path_);
  // Commit gets the address of step, so the error can name another step than the rename.
  if (!e) e = file_.Commit(&step);
  if (e) return Fail(step, e);
  open_ = false;
  return true;
}

bool AtomicFile::Replace(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFile f(path);
  bool ok = f.Open() && f.Write(bytes.data(), bytes.size()) && f.Commit();
  if (!ok && error) *error = f.Error();
  return ok;
}

}  // namespace paintkit
