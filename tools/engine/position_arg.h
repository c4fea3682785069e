#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/position.h"

namespace tools {

// Sets the engine position from a command-line argument ("startpos" or FEN text, optionally
// with " moves ..."); on failure prints the reason on stderr and returns false.
inline bool set_position_arg(std::string_view arg) {
    std::string text(arg);
    if (arg == "startpos" || arg.starts_with("startpos "))
        text = std::string(engine::_startfen) + std::string(arg.substr(8));
    std::string error;
    if (engine::from_fen(text, &error)) return true;
    std::fprintf(stderr, "tavlon-engine: bad position: %s\n", error.c_str());
    return false;
}

}  // namespace tools
