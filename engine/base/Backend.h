#pragma once
// What each platform back-end (engine/base/<platform>/) supplies to the portable code of this
// folder beside the facades it implements whole (Files, Clock, Threads, Display, FrameLoop).
// Not for other folders: they use the facades.
#include <string>

#include "engine/base/Files.h"

namespace engine::backend {

// Files::WhenDurable without the tests' stand-in.
void WhenDurable(Files::DurableCallback done);

// Where data and the cache live when nothing overrides them; "" when the system names no
// place (the data folder then falls back to a temporary one, logged).
std::string DefaultDataDir();
std::string DefaultCacheDir();
// The folder of the running program, "" when unknown: assets are looked for beside it.
std::string ExecutableDir();
// Used when DefaultDataDir is "": a folder of this user's that lasts at least the session.
std::string FallbackDataDir();

int ProcessId();
// Large blocks go back to the system when freed (pictures come and go with scenes).
void TuneAllocator();

}  // namespace engine::backend
