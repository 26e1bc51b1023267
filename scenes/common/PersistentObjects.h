#pragma once
// Every scene builds the app's persistent objects (game master, sound manager and screen cadence) first, so
// the app can start in any scene; the copies a later scene builds destroy themselves.
namespace scenes {
void BuildPersistentObjects();
}  // namespace scenes
