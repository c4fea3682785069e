#pragma once

#include <string>
#include <string_view>

namespace platform {

// The desktop's clipboard (the window system's; without one, a clipboard of this process
// that reads back what was put there). The director must exist.
bool setClipboardText(std::string_view text);
std::string clipboardText();

}  // namespace platform
