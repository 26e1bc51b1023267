// The page's WebGL driver, asked of the browser on a canvas of its own (cheap: no process).
#include <emscripten.h>

#include <cstdlib>

#include "engine/render/GlProbe.h"

namespace engine::GlProbe {
namespace {

// clang-format off
// The driver behind WebGL where the browser tells it (WEBGL_debug_renderer_info), else its
// masked name; 0 without WebGL.
EM_JS(char*, wimbly_webgl_renderer, (), {
  try {
    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) return 0;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
  } catch (e) { return 0; }
  var size = lengthBytesUTF8(name) + 1, out = _malloc(size);
  stringToUTF8(name, out, size);
  return out;
});
// clang-format on

}  // namespace

std::optional<std::string> AskDriver() {
  char* name = wimbly_webgl_renderer();
  if (!name) return std::nullopt;
  std::string out = name;
  std::free(name);
  return out;
}

// The page's cache folder is memory, gone with the page: one answer a visit.
std::string Identity() { return "webgl"; }

}  // namespace engine::GlProbe
