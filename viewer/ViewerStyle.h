#pragma once

#include "platform/core/Geometry.h"

// What the viewer's panels and dialogs share in their look.
namespace viewer::style {

// Behind the rows of the move lists and the more panel.
inline constexpr platform::Color3B kListColour{186, 210, 186};
// The faint grey over the screen under a dialog or the more panel.
inline constexpr platform::Color4B kShade{166, 166, 166, 28};

}  // namespace viewer::style
