#include <pthread.h>
#include <sched.h>

#include <limits>

#include "engine/base/Threads.h"

namespace engine {

void Threads::NameThisThread(const std::string& name) {
  // The system keeps 15 bytes of a thread's name and refuses a longer one.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

bool Threads::Available() { return true; }

// Linux gives threads until memory runs out: no limit of ours.
unsigned Threads::SystemLimit() { return std::numeric_limits<unsigned>::max(); }

unsigned Threads::Cores() {
  // The affinity mask, not the machine: "taskset -c 0,1" leaves two.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return unsigned(count);
  }
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace engine
