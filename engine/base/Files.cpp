#include "engine/base/Files.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/base/Backend.h"

namespace engine {
namespace {

std::mutex gStandInMutex;
std::shared_ptr<const std::function<void(Files::DurableCallback)>> gStandIn;

}  // namespace

void Files::SetDurableStandIn(std::function<void(DurableCallback)> standIn) {
  std::lock_guard lock(gStandInMutex);
  gStandIn = standIn ? std::make_shared<const std::function<void(DurableCallback)>>(std::move(standIn)) : nullptr;
}

void Files::WhenDurable(DurableCallback done) {
  std::shared_ptr<const std::function<void(DurableCallback)>> standIn;
  {
    std::lock_guard lock(gStandInMutex);
    standIn = gStandIn;
  }
  if (standIn)
    (*standIn)(std::move(done));
  else
    backend::WhenDurable(std::move(done));
}

bool Files::WaitDurable(std::string* why) {
  // Shared: the callback may come after a caller that stopped waiting is gone.
  struct Answer {
    std::mutex mutex;
    std::condition_variable came;
    bool done = false, ok = false;
    std::string why;
  };
  auto answer = std::make_shared<Answer>();
  WhenDurable([answer](bool ok, const std::string& reason) {
    std::lock_guard lock(answer->mutex);
    answer->done = true;
    answer->ok = ok;
    answer->why = reason;
    answer->came.notify_all();
  });
  std::unique_lock lock(answer->mutex);
  // The predicate also covers a callback that already ran inside WhenDurable, whose notification
  // nobody was waiting for.
  answer->came.wait(lock, [&] { return answer->done; });
  if (!answer->ok && why) *why = answer->why;
  return answer->ok;
}

}  // namespace engine
