#pragma once

#include <memory>
#include <string_view>

#include "platform/core/Label.h"
#include "platform/core/Node.h"
#include "platform/core/Resources.h"
#include "platform/core/Scale9Sprite.h"

namespace demo {

// The demo draws its pictures itself (rounded cards, circles) so that it needs no asset files.
std::unique_ptr<platform::Scale9Sprite> roundedBox(platform::Size size, platform::Color3B colour,
                                                   float radius = 10, std::uint8_t opacity = 255);
std::unique_ptr<platform::Node> circle(float diameter, platform::Color3B colour);
std::unique_ptr<platform::Label> text(platform::Resources& res, std::string_view text, float size,
                                      platform::Color3B colour, float wrapWidth = 0);

}  // namespace demo
