/*
 * Counts running threads against a limit and shares loops among them. Start takes a slot with
 * Hold; the new thread's Held, or Start itself on failure, returns it with Release, so each slot
 * must be released exactly once.
 */
#include "engine/base/Threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

namespace {
std::atomic<unsigned> running{0};
std::atomic<unsigned> setLimit{0};
}  // namespace

unsigned Threads::Limit() {
  const unsigned set = setLimit.load();
  return set ? std::min(set, SystemLimit()) : SystemLimit();
}

size_t Threads::AtOnce(size_t few) {
  const unsigned most = Limit();
  if (most == std::numeric_limits<unsigned>::max()) return std::numeric_limits<size_t>::max();
  return std::max<size_t>(1, std::min<size_t>(few, most));  // at least one tries (and may fail)
}

unsigned Threads::Running() { return running.load(); }

unsigned Threads::SetLimit(unsigned most) { return setLimit.exchange(most); }

void Threads::Hold() {
  unsigned now = running.load();
  do {
    if (now >= Limit())
      throw std::system_error(EAGAIN, std::generic_category(), "all the threads this build may run are running");
  } while (!running.compare_exchange_weak(now, now + 1));
}

void Threads::Release() { running.fetch_sub(1); }

void Threads::ForEach(const std::string& name, size_t count, unsigned helpers, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  std::vector<std::thread> started;
  // The caller works too, so 3 jobs start at most 2 helpers.
  for (unsigned h = 0; h < helpers && h + 1 < count; ++h) {
    try {
      started.push_back(Start(name, work));
    } catch (const std::system_error&) {
      break;  // the rest is ours
    }
  }
  work();
  // The helpers use next and job by reference, so they must end before this returns.
  for (auto& t : started) t.join();
}

}  // namespace engine
