// The page's WebGL driver, asked of the browser on a canvas of its own (cheap: no process, and
// nothing to remember between starts).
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

std::string RendererName(bool& remembered) {
  remembered = false;
  char* name = wimbly_webgl_renderer();
  std::string out = name ? name : "";
  std::free(name);
  return out;
}

std::string Identity() { return "webgl"; }

std::optional<std::string> Remembered(const std::string&, const std::string&) { return std::nullopt; }

bool Remember(const std::string&, const std::string&, const std::string&) { return false; }

std::string CacheFile() { return ""; }

}  // namespace engine::GlProbe
