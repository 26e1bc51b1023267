#pragma once
// What the page around the app can ask of it and hear from it (the browser back-end: the
// active scene, the objects on screen, frames drawn, input-to-frame times). Other systems have
// no page: attaching does nothing there.
namespace engine {

class World;

// Called once the world and its renderer are ready, before the first frame.
void AttachPageHooks(World& world);

}  // namespace engine
