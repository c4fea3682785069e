#pragma once

#include <memory>
#include <string_view>

#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/core/Director.h"
#include "platform/core/Label.h"
#include "platform/core/Node.h"
#include "platform/core/Sprite.h"

// Placement against the visible area, so a scene reads like the layout it draws and follows
// any window shape: the area's anchors, offsets scaled by the scene scale s, and adders that
// put a picture, label or button at a point in one line. A missing picture is logged by the
// loader and placed as an empty node, so a scene never fails for want of one.
namespace app {

// The part of the design space on screen.
struct VisibleArea {
    platform::Vec2 origin;
    platform::Size size;

    static VisibleArea of(const platform::Director& director) {
        return {director.visibleOrigin(), director.visibleSize()};
    }
    float width() const { return size.width; }
    float height() const { return size.height; }
    platform::Vec2 centre() const { return anchor(0.5f, 0.5f); }
    // A point by fractions of the area: (0, 0) bottom-left, (1, 1) top-right.
    platform::Vec2 anchor(float fx, float fy) const {
        return {origin.x + size.width * fx, origin.y + size.height * fy};
    }
};

inline platform::Vec2 offset(platform::Vec2 p, float dx, float dy) {
    return {p.x + dx, p.y + dy};
}

// The scene scale of a full-screen picture: visible width / its width (1 when it has none).
float widthScale(const VisibleArea& area, const platform::Node& picture);

// Where a node goes: its position, scale, z-order and anchor (the middle unless said).
struct Place {
    Place(platform::Vec2 at_, float scale_ = 1, int z_ = 0, platform::Vec2 anchor_ = {0.5f, 0.5f})
        : at(at_), scale(scale_), z(z_), anchor(anchor_) {}
    platform::Vec2 at;
    float scale;
    int z;
    platform::Vec2 anchor;
};

// A picture from an image file ("background/bgLogin.jpg") or a loaded sheet's frame.
platform::Sprite* addFile(platform::Node& parent, platform::Resources& res, std::string_view file,
                          const Place& place);
platform::Sprite* addFrame(platform::Node& parent, platform::Resources& res, std::string_view frame,
                           const Place& place);

// A label in the system font (empty `font`) or a font file of the resources.
struct TextStyle {
    TextStyle(float size_, platform::Color4B color_ = {255, 255, 255, 255},
              std::string_view font_ = {})
        : size(size_), color(color_), font(font_) {}
    float size;
    platform::Color4B color;
    std::string_view font;
};
platform::Label* addLabel(platform::Node& parent, platform::Resources& res, std::string_view text,
                          const TextStyle& style, const Place& place);

// A menu item of a sheet frame (the same picture pressed, darkened), with its tag.
platform::MenuItemSprite* addFrameItem(platform::Menu& menu, platform::Resources& res,
                                       std::string_view frame, int tag, const Place& place,
                                       platform::MenuItem::Callback callback);

// A full-screen background at the centre, scaled to the visible width, over its tall filler
// (z-order -1) for screens taller than the picture. Its scale is the scene scale s.
struct Backdrop {
    platform::Sprite* picture;
    platform::Vec2 centre;
    float scale;
    platform::Size size;  // the picture's own size
};
Backdrop addBackdrop(platform::Node& parent, platform::Resources& res, const VisibleArea& area,
                     std::string_view picture, std::string_view filler);

// A colour layer that covers the visible area and takes every touch that reaches it, so
// nothing under it can be pressed while it is shown. Its children are placed in scene
// coordinates.
std::unique_ptr<platform::Node> modalLayer(const VisibleArea& area, platform::Color4B color);

}  // namespace app
