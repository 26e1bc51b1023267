#pragma once
// The name of the display's GL driver (GL_RENDERER), which decides whether a window draws on
// the GPU or with our own rasteriser. Asking costs a process start and a GL context (tens of
// milliseconds, before any window can show), so the answer is kept in the cache folder with
// what it depends on: the video driver and display, the environment GL reads, the GL
// libraries and drivers as installed, and the GPUs. Any change there asks again. Stateless.
#include <optional>
#include <string>

namespace engine::GlProbe {

// The driver's name, "" when there is no GL. Needs SDL video started. remembered says
// whether it came from an earlier start.
std::string RendererName(bool& remembered);

// The parts, for tests. What the answer depends on here, as text (the back-end's).
std::string Identity();
// The name kept in file for that identity; nothing when the file is missing, damaged or
// written for another identity.
std::optional<std::string> Remembered(const std::string& file, const std::string& identity);
// Keeps name for identity in file (replaced whole); false when it cannot be written.
bool Remember(const std::string& file, const std::string& identity, const std::string& name);
// Where the answer is kept ("" without a cache folder).
std::string CacheFile();

// The platform back-end's part (engine/render/<platform>/): Identity above, and the asking
// itself. Nothing when no answer came (a driver that hung or crashed): not worth remembering.
std::optional<std::string> AskDriver();

}  // namespace engine::GlProbe
