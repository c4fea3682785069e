/*
 * Builds a message as two siblings under the parent: a box sized from the measured text, and the
 * text itself. Both get the same place, scale and timed action, so they fade as one although
 * neither holds the other. Nothing here removes them when the fade ends; the next call finds them
 * by name and takes them off.
 */
#include "app/core/Toast.h"

#include "platform/core/Action.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "platform/core/Scale9Sprite.h"

namespace app {
namespace {

constexpr float kTextSize = 10;
constexpr platform::Size kPadding{15, 10};
constexpr platform::CapInsets kInsets{10, 10, 10, 10};

platform::ActionPtr fadeInStayOut() {
    return platform::Sequence::create(platform::FadeIn::create(kToastFadeIn),
                                      platform::DelayTime::create(kToastStay),
                                      platform::FadeOut::create(kToastFadeOut));
}

}  // namespace

void showToast(platform::Node& parent, platform::Resources& res, std::string_view text,
               platform::Vec2 at, float scale, int z) {
    // A new message replaces the one still showing rather than printing over it.
    for (platform::Node* child : parent.children()) {
        if (child->name() == "toast" || child->name() == "toast/text") parent.removeChild(child);
    }
    auto label = platform::Label::createWithSystemFont(res, text, "", kTextSize);
    label->setTextColor({255, 255, 255, 255});
    label->setName("toast/text");
    const platform::Size textSize = label->contentSize();

    std::unique_ptr<platform::Node> box =
        platform::Scale9Sprite::createWithSpriteFrameName(res, "btn_green.9.png", kInsets);
    if (!box) box = platform::Node::create();  // the loader said which picture is missing
    box->setName("toast");
    box->setAnchorPoint({0.5f, 0.5f});
    // The padding is the total per axis, not per side: text of 60 by 12 gives a box of 75 by 22
    // before scaling.
    box->setContentSize({textSize.width + kPadding.width, textSize.height + kPadding.height});

    for (platform::Node* node : {box.get(), static_cast<platform::Node*>(label.get())}) {
        node->setPosition(at);
        node->setScale(scale);
        // Starts transparent, so the message cannot flash at full strength before the fade-in
        // begins.
        node->setOpacity(0);
        node->runAction(fadeInStayOut());
    }
    parent.addChild(std::move(box), z);
    parent.addChild(std::move(label), z + 1);
}

}  // namespace app
