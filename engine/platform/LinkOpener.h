#pragma once
// The platform back-end's way to show an outside address to the user (engine/platform/
// <platform>/): the desktop's browser, a new tab of the page. Links::Open has checked it first.
#include <string>

namespace engine::LinkOpener {

// True when the system took the address; a refusal is logged once.
bool Open(const std::string& url);

}  // namespace engine::LinkOpener
