#pragma once

#include <string>
#include <string_view>

#include "platform/core/Node.h"

namespace platform {
class Resources;
}

// Pieces the rows of the library lists share.
namespace library {

// Where a row's texts end, as a fraction of its width: left of the arrow its picture draws.
inline constexpr float kTextEnd = 0.88f;
// Text sizes in points before the scene scale: a row's name, its second line, small marks.
inline constexpr float kNameSize = 10;
inline constexpr float kLineSize = 8.5f;
inline constexpr float kMarkSize = 7;

// The row background picture, filling the row.
void addRowBackground(platform::Node& content, platform::Resources& res, float s);
// The category's icon at the row's left; returns where text after it may start (x).
float addCategoryIcon(platform::Node& content, platform::Resources& res, int category, float s);

// A picture of one category: categoryFrame("itemIcon", 3) is "itemIcon3.png".
std::string categoryFrame(std::string_view prefix, int category);

}  // namespace library
