#include "engine/app/PageHooks.h"

namespace engine {

// A desktop program has no page; tests and tools use --dump-objects and the log instead.
void AttachPageHooks(World&) {}

}  // namespace engine
