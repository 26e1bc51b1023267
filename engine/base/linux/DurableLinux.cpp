#include "engine/base/Backend.h"

namespace engine {

void backend::WhenDurable(Files::DurableCallback done) {
  // Every commit synced the file and its folder already.
  if (done) done(true, "");
}

}  // namespace engine
