#pragma once

#include <string_view>

#include "platform/core/Geometry.h"
#include "platform/core/Node.h"

namespace platform {
class Resources;
}

namespace app {

// Over everything a scene or its dialogs draw.
inline constexpr int kToastZ = 10000;
inline constexpr float kToastFadeIn = 0.5f;
inline constexpr float kToastStay = 2.0f;
inline constexpr float kToastFadeOut = 0.5f;

// A short message: the white text on the green nine-slice box, both scaled by s, at `at`.
// It fades in, stays and fades out, then stays transparent. A new toast on the same parent
// takes the place of the one before (the nodes are named "toast" and "toast/text").
void showToast(platform::Node& parent, platform::Resources& res, std::string_view text,
               platform::Vec2 at, float scale, int z = kToastZ);

}  // namespace app
