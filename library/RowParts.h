#pragma once

#include <string>
#include <string_view>

#include "platform/core/Node.h"

namespace platform {
class Resources;
}

// Pieces the rows of the library lists share.
namespace library {

// The row background picture, filling the row.
void addRowBackground(platform::Node& content, platform::Resources& res, float s);
// The category's icon at the row's left; returns where text after it may start (x).
float addCategoryIcon(platform::Node& content, platform::Resources& res, int category, float s);

// A picture of one category: categoryFrame("itemIcon", 3) is "itemIcon3.png".
std::string categoryFrame(std::string_view prefix, int category);

}  // namespace library
