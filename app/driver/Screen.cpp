/*
 * Answers what a person could read or press right now, and where to tap for it. Screen-wide
 * searches flatten the scene into draw order and walk it backwards, so what was drawn last, on
 * top, is met first. showsOnScreen and isTouchable are separate tests, and pointForText needs
 * both. Nothing is cached: each call reads the tree afresh, and the node pointers handed back are
 * borrowed from it.
 */
#include "app/driver/Screen.h"

#include <algorithm>

#include "platform/controls/ListView.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/WebView.h"
#include "platform/controls/Widget.h"
#include "platform/core/Label.h"

namespace app::driver {
namespace {

std::vector<platform::Node*> drawOrder(platform::Node& root) {
    std::vector<platform::Node*> nodes;
    root.forEachInDrawOrder([&nodes](platform::Node& n) { nodes.push_back(&n); });
    return nodes;
}

// Runs of a block are joined with nothing between them, so a search can match across a change of
// style. The newline after each block keeps words of neighbouring blocks apart.
std::string pageText(const platform::WebView& view) {
    std::string text;
    for (const auto& block : view.document().blocks) {
        for (const auto& run : block.runs) text += run.text;
        text += '\n';
    }
    return text;
}

// Edges count, so boxes that merely touch intersect.
bool intersects(const platform::Rect& a, const platform::Rect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() &&
           b.minY() <= a.maxY();
}

}  // namespace

platform::Rect worldBox(const platform::Node& node) {
    const platform::Affine world = node.nodeToWorldTransform();
    const platform::Size size = node.contentSize();
    // All four corners are needed because a turned node can have any of them outermost. A 100 by
    // 50 node given a quarter turn yields a box 50 wide and 100 high.
    const platform::Vec2 corners[] = {world.apply({0, 0}), world.apply({size.width, 0}),
                                      world.apply({0, size.height}),
                                      world.apply({size.width, size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

platform::Vec2 worldCentre(const platform::Node& node) {
    const platform::Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

bool showsOnScreen(const platform::Node& node, const VisibleArea& area) {
    if (!node.isVisibleInTree() || node.displayedOpacity() == 0) return false;
    if (!intersects(worldBox(node), {area.origin, area.size})) return false;
    // Clipping is judged by the centre alone, so a row partly scrolled away still counts while its
    // middle shows. Against the visible area, any overlap of the box is enough.
    return platform::insideClippingAncestors(node, worldCentre(node));
}

// Says nothing about visibility, so callers that care must ask showsOnScreen as well. An item
// whose parent is not a Menu depends only on its own state and size.
bool isTouchable(const platform::Node& node) {
    if (const auto* item = dynamic_cast<const platform::MenuItem*>(&node)) {
        const auto* menu = dynamic_cast<const platform::Menu*>(node.parent());
        const platform::Size size = node.contentSize();
        return item->isEnabled() && (menu == nullptr || menu->isEnabled()) && size.width > 0 &&
               size.height > 0;
    }
    if (const auto* widget = dynamic_cast<const platform::Widget*>(&node)) {
        return widget->isTouchEnabled() && widget->isEnabled();
    }
    return false;
}

std::vector<std::string> textsOnScreen(platform::Node& root, const VisibleArea& area) {
    std::vector<std::string> texts;
    const auto nodes = drawOrder(root);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        platform::Node& node = **it;
        if (!showsOnScreen(node, area)) continue;
        if (const auto* label = dynamic_cast<const platform::Label*>(&node)) {
            if (!label->getString().empty()) texts.push_back(label->getString());
        } else if (const auto* page = dynamic_cast<const platform::WebView*>(&node)) {
            texts.push_back(pageText(*page));
        }
    }
    return texts;
}

// The text must lie within a single label or page; words spread over two labels are not found.
bool showsText(platform::Node& root, const VisibleArea& area, std::string_view text) {
    const auto texts = textsOnScreen(root, area);
    return std::any_of(texts.begin(), texts.end(), [text](const std::string& shown) {
        return shown.find(text) != std::string::npos;
    });
}

// `test` runs during the walk over a list of plain pointers, so it must not remove nodes from the
// tree.
platform::Node* topmost(platform::Node& root, const VisibleArea& area,
                        const std::function<bool(platform::Node&)>& test) {
    const auto nodes = drawOrder(root);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (showsOnScreen(**it, area) && test(**it)) return *it;
    }
    return nullptr;
}

std::optional<platform::Vec2> pointForText(platform::Node& root, const VisibleArea& area,
                                           std::string_view text) {
    // Searching for "Play" finds a label "Play" even when "Play again" is drawn above it, as the
    // exact pass covers the whole screen first. An exact label with nothing to press is passed
    // over, so "Play again" can still win in the second pass.
    const auto nodes = drawOrder(root);
    // A label whose whole text is TEXT wins over one that only contains it.
    for (const bool exact : {true, false}) {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            const auto* label = dynamic_cast<const platform::Label*>(*it);
            if (label == nullptr || !showsOnScreen(*label, area)) continue;
            const std::string& shown = label->getString();
            if (exact ? shown != text : shown.find(text) == std::string::npos) continue;
            // Usually the label sits inside its button, perhaps several levels down, so one
            // touchable ancestor at any height is enough.
            for (const platform::Node* up = label->parent(); up != nullptr; up = up->parent()) {
                if (isTouchable(*up)) return worldCentre(*label);
            }
            // A caption drawn over a control rather than inside it.
            const platform::Vec2 at = worldCentre(*label);
            // With no such ancestor, the label counts if its centre falls in the box of a
            // touchable node that is itself on screen.
            for (auto below = nodes.rbegin(); below != nodes.rend(); ++below) {
                if (isTouchable(**below) && showsOnScreen(**below, area) &&
                    worldBox(**below).contains(at)) {
                    return at;
                }
            }
        }
    }
    return std::nullopt;
}

// Gives the first touchable node in draw order, or null if there is none. The callback cannot stop
// the walk, so the null check keeps later matches from replacing the first.
platform::Node* touchablePart(platform::Node& row) {
    platform::Node* found = nullptr;
    row.forEachInDrawOrder([&found](platform::Node& n) {
        if (found == nullptr && isTouchable(n)) found = &n;
    });
    return found;
}

// Rows scrolled out of view are included, as only touchability is asked. Positions here are not
// list indexes: if item 0 is a plain heading, the first entry is item 1.
std::vector<platform::Node*> selectableRows(platform::ListView& list) {
    std::vector<platform::Node*> rows;
    for (std::size_t i = 0; i < list.itemCount(); ++i) {
        platform::Node* item = list.getItem(i);
        if (item != nullptr && touchablePart(*item) != nullptr) rows.push_back(item);
    }
    return rows;
}

}  // namespace app::driver
