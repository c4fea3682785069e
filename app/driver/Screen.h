#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Layout.h"
#include "platform/core/Node.h"

namespace platform {
class ListView;
}

// What a person sees on the screen and can press, read from the scene graph the way the
// scripted driver needs it. Only what shows counts: shown through every ancestor, not faded
// out, inside the visible area and inside every scroll view around it.
namespace app::driver {

// Where a node's content is on screen (design coordinates), as an axis-aligned box.
platform::Rect worldBox(const platform::Node& node);
platform::Vec2 worldCentre(const platform::Node& node);
bool showsOnScreen(const platform::Node& node, const VisibleArea& area);
// Whether a person can press it now: an enabled menu item of an enabled menu, or an
// enabled widget that takes touches.
bool isTouchable(const platform::Node& node);

// The texts on screen, top-most first: labels, and the text of web views' pages.
std::vector<std::string> textsOnScreen(platform::Node& root, const VisibleArea& area);
bool showsText(platform::Node& root, const VisibleArea& area, std::string_view text);

// The top-most node on screen that passes `test`.
platform::Node* topmost(platform::Node& root, const VisibleArea& area,
                        const std::function<bool(platform::Node&)>& test);
// Where to tap to press the control that shows `text` (its label or its own text): the
// text's centre on the top-most such control. None when no touchable control shows it.
std::optional<platform::Vec2> pointForText(platform::Node& root, const VisibleArea& area,
                                           std::string_view text);

// Rows of a list that can be selected (those holding something touchable), in order.
std::vector<platform::Node*> selectableRows(platform::ListView& list);
// The touchable part of a row to tap.
platform::Node* touchablePart(platform::Node& row);

}  // namespace app::driver
