/*
 * Maps a picture name to a sprite, returning null for an empty name before touching the resources,
 * so optional pictures need no check by callers.
 */
#include "platform/controls/Pictures.h"

#include "platform/core/Sprite.h"

namespace platform {

std::unique_ptr<Node> makePicture(Resources& res, std::string_view name, PictureSource source) {
    if (name.empty()) return nullptr;
    return source == PictureSource::File ? Sprite::create(res, name)
                                         : Sprite::createWithSpriteFrameName(res, name);
}

}  // namespace platform
