/*
 * Logs once a run's parts are all built, and again before they end.
 */
#include "app/run/RunContext.h"

#include "engine/base/Log.h"

namespace app {

RunContext::RunContext() { engine::Log::Debug("Run context: services, ads, save queue and probe ready"); }

// This body runs before the members' destructors, so the line precedes their teardown.
RunContext::~RunContext() { engine::Log::Debug("Run context: ending (ads, probe, save queue, ad client, services)"); }

}  // namespace app
