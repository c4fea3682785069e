/*
 * Builds the parts that library rows have in common, placing them from the row's content size. The
 * content node therefore needs its size set before either drawing function is called.
 */
#include "library/RowParts.h"

#include "app/core/Layout.h"

namespace library {

void addRowBackground(platform::Node& content, platform::Resources& res, float s) {
    const platform::Size size = content.contentSize();
    app::addFrame(content, res, "itemBg.png", {{size.width / 2, size.height / 2}, s});
}

float addCategoryIcon(platform::Node& content, platform::Resources& res, int category, float s) {
    const platform::Size size = content.contentSize();
    const float x = 0.02f * size.width;
    platform::Sprite* icon = app::addFrame(content, res, categoryFrame("itemIcon", category),
                                           {{x, size.height / 2}, s, 0, {0, 0.5f}});
    // The icon's drawn width plus 15% is the step to the text: a 40 wide icon at scale 0.5 puts it
    // 23 units after x.
    return x + 1.15f * icon->contentSize().width * s;
}

std::string categoryFrame(std::string_view prefix, int category) {
    return std::string(prefix) + std::to_string(category) + ".png";
}

}  // namespace library
