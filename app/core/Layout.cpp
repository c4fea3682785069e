/*
 * Turns picture names, texts and a Place into child nodes that are ready to show. The adders
 * create the node, set its anchor, position, scale and order, and hand it to the parent or menu,
 * which then owns it. The pointers they return do not own anything and are only for further
 * adjustment. addBackdrop also works out the scale that the rest of a scene is laid out with.
 */
#include "app/core/Layout.h"

#include "platform/core/Layers.h"

namespace app {
namespace {

template <class T>
T* put(platform::Node& parent, std::unique_ptr<T> node, const Place& place) {
    node->setAnchorPoint(place.anchor);
    node->setPosition(place.at);
    node->setScale(place.scale);
    return parent.addChild(std::move(node), place.z);
}

// Puts an empty sprite in place of a null one, so put and the callers can use the result without a
// check.
std::unique_ptr<platform::Sprite> orEmpty(std::unique_ptr<platform::Sprite> sprite) {
    return sprite ? std::move(sprite) : std::make_unique<platform::Sprite>();
}

}  // namespace

float widthScale(const VisibleArea& area, const platform::Node& picture) {
    const float w = picture.contentSize().width;
    // An empty sprite may have no width, and the test avoids dividing by zero. A visible width of
    // 960 over a picture 640 wide gives 1.5.
    return w > 0 ? area.width() / w : 1.0f;
}

platform::Sprite* addFile(platform::Node& parent, platform::Resources& res, std::string_view file,
                          const Place& place) {
    return put(parent, orEmpty(platform::Sprite::create(res, file)), place);
}

platform::Sprite* addFrame(platform::Node& parent, platform::Resources& res, std::string_view frame,
                           const Place& place) {
    return put(parent, orEmpty(platform::Sprite::createWithSpriteFrameName(res, frame)), place);
}

platform::Label* addLabel(platform::Node& parent, platform::Resources& res, std::string_view text,
                          const TextStyle& style, const Place& place) {
    auto label = style.font.empty()
                     ? platform::Label::createWithSystemFont(res, text, "", style.size)
                     : platform::Label::createWithTTF(res, text, style.font, style.size);
    label->setTextColor(style.color);
    return put(parent, std::move(label), place);
}

platform::MenuItemSprite* addFrameItem(platform::Menu& menu, platform::Resources& res,
                                       std::string_view frame, int tag, const Place& place,
                                       platform::MenuItem::Callback callback) {
    // The same frame is passed for both the normal and the pressed picture.
    auto item = platform::MenuItemImage::create(res, frame, frame, {}, std::move(callback),
                                                platform::PictureSource::SheetFrame);
    item->setTag(tag);
    item->setAnchorPoint(place.anchor);
    item->setPosition(place.at);
    item->setScale(place.scale);
    return menu.addItem(std::move(item), place.z);
}

Backdrop addBackdrop(platform::Node& parent, platform::Resources& res, const VisibleArea& area,
                     std::string_view picture, std::string_view filler) {
    const platform::Vec2 c = area.centre();
    // Added at scale 1 first, because the picture's width, which decides the scale, is known only
    // once it is loaded.
    platform::Sprite* bg = addFile(parent, res, picture, {c, 1, 0});
    const float s = widthScale(area, *bg);
    bg->setScale(s);
    // The filler shares the picture's scale and centre, and z-order -1 keeps it behind although it
    // is added later.
    addFile(parent, res, filler, {c, s, -1});
    return {bg, c, s, bg->contentSize()};
}

// The layer's size reaches from the scene origin to the area's far corner: an origin x of 40 and a
// width of 880 give 920.
std::unique_ptr<platform::Node> modalLayer(const VisibleArea& area, platform::Color4B color) {
    // At the origin, so what is put in it is placed in scene coordinates; the visible area
    // lies inside the design area, so this covers it.
    auto layer = platform::LayerColor::create(
        color, {area.origin.x + area.width(), area.origin.y + area.height()});
    platform::TouchListener swallowAll;
    // Returning true claims the touch, which is what lets swallowTouches keep it from the
    // listeners underneath.
    swallowAll.onBegan = [](const platform::Touch&) { return true; };
    swallowAll.swallowTouches = true;
    layer->addTouchListener(std::move(swallowAll));
    return layer;
}

}  // namespace app
