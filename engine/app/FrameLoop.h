#pragma once
// Who calls the frames. The desktop loops until the app ends and paces each frame itself; the
// browser calls a frame from each of the page's animation frames and returns to the page in
// between, so nothing may sleep or wait there.
#include <functional>

namespace engine {

// Runs frame once a frame while it returns true. On the browser it never returns: the page
// keeps calling until frame says false.
void RunFrameLoop(std::function<bool()> frame);

// True where the system paces the frames (the browser): the app must not sleep between them.
bool SystemPacesFrames();

}  // namespace engine
