#pragma once
// A frame's rows split between this thread and one helper: each band is drawn by exactly one
// of them with the same items in the same order, so the picture does not depend on who drew
// which band. The helper starts on first use and only where there is a second core.
#include <functional>

namespace engine::FrameBands {

// Calls job(band) once for every band in [0, count) and returns when all are done.
void Run(int count, const std::function<void(int band)>& job);

}  // namespace engine::FrameBands
