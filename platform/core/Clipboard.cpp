/*
 * Passes text to and from SDL's clipboard, freeing SDL's buffer once copied; reading gives an
 * empty string if SDL returns null.
 */
#include "platform/core/Clipboard.h"

#include <SDL.h>

namespace platform {

bool setClipboardText(std::string_view text) {
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::string clipboardText() {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return {};
    std::string copy(text);
    SDL_free(text);
    return copy;
}

}  // namespace platform
