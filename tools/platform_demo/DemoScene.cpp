/*
 * Builds a small scene that exercises the platform layer: a board, three moving pieces, text,
 * touch and key input, a timer and fading messages. createScene builds the object and calls init,
 * which registers the pictures, adds the nodes and installs the listeners. Later taps and key
 * releases come back through those listeners and use the director_ and piece_ that init stored.
 */
#include "DemoScene.h"

#include <string>

#include "DemoPictures.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scale9Sprite.h"
#include "platform/core/Sprite.h"

namespace demo {

using namespace platform;

// A scene whose init fails is destroyed here, so the caller gets either a complete scene or null.
std::unique_ptr<DemoScene> DemoScene::createScene(Director& director) {
    auto scene = std::make_unique<DemoScene>();
    if (!scene->init(director)) return nullptr;
    return scene;
}

bool DemoScene::init(Director& director) {
    director_ = &director;
    Resources& res = director.resources();
    // Must come before the sprites, which look these pictures up by name.
    addDemoPictures(res);
    const Size visible = director.visibleSize();
    const Vec2 origin = director.visibleOrigin();
    const Vec2 centre = origin + Vec2{visible.width / 2, visible.height / 2};

    addChild(LayerColor::create({40, 30, 30, 255}, visible))->setPosition(origin);

    auto board = Sprite::create(res, "demo/board.png");
    if (!board) return false;
    board->setPosition(centre.x, centre.y + 20);
    addChild(std::move(board));

    auto title = Label::createWithSystemFont(res, "象棋 · Tavlon", "", 24);
    title->setPosition(centre.x, origin.y + visible.height - 40);
    title->setTextColor({255, 230, 160, 255});
    addChild(std::move(title));

    // Three pieces walk round the board for ever, one after another.
    for (int i = 0; i < 3; ++i) {
        auto piece = Sprite::create(res, "demo/piece.png");
        if (!piece) return false;
        // The pieces start 80 apart, at -80, 0 and +80 from the centre.
        const Vec2 start{centre.x - 80 + 80.0f * i, centre.y - 70};
        piece->setPosition(start);
        auto label = Label::createWithSystemFont(res, i == 0 ? "車" : i == 1 ? "馬" : "炮", "", 18);
        label->setPosition(piece->contentSize().width / 2, piece->contentSize().height / 2);
        piece->addChild(std::move(label));
        // Ownership passes to the scene, so the raw pointer is what remains for starting actions.
        Node* p = addChild(std::move(piece), 2);
        // The delays before and after add up to 0.6 s for each piece, so every round lasts 2.6 s
        // and the pieces stay 0.3 s apart. The moves of +140 and -140 cancel, so nothing drifts.
        p->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.3f * i), MoveBy::create(0.8f, {0, 140}),
                             ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f),
                             MoveBy::create(0.8f, {0, -140}), DelayTime::create(0.6f - 0.3f * i))));
        if (i == 0) piece_ = p;
    }

    auto hint = Label::createWithSystemFont(res, "点击移动车 · Esc 退出", "", 12, 200,
                                            TextAlignment::Center);
    hint->setPosition(centre.x, origin.y + 30);
    addChild(std::move(hint));

    TouchListener touch;
    touch.swallowTouches = true;
    touch.onBegan = [](const Touch&) { return true; };
    touch.onEnded = [this](const Touch& t) {
        ++taps_;
        // Without this the endless walk would go on shifting the piece during and after the move
        // to the tap. The walk is not started again.
        piece_->stopAllActions();
        piece_->runAction(MoveTo::create(0.3f, t.location));
        showToast(("第 " + std::to_string(taps_) + " 次点击").c_str());
    };
    addTouchListener(std::move(touch));
    KeyListener keys;
    keys.onReleased = [this](int code) { onKeyReleased(code); };
    addKeyListener(std::move(keys));

    schedule([](float) { logDebug("demo", "tick"); }, 5.0f, "heartbeat");
    showToast("欢迎使用 Tavlon");
    return true;
}

void DemoScene::showToast(const char* text) {
    Resources& res = director_->resources();
    const Size visible = director_->visibleSize();
    const Vec2 origin = director_->visibleOrigin();
    auto label = Label::createWithSystemFont(res, text, "", 14);
    // The insets match the corner radius of 10 with which the box is drawn, so only the straight
    // parts stretch.
    auto box = Scale9Sprite::create(res, "demo/box.png", {10, 10, 10, 10});
    if (!box) return;
    // The label comes first because its size sets the box: 15 wider and 10 higher than the text.
    box->setContentSize({label->contentSize().width + 15, label->contentSize().height + 10});
    const Vec2 at{origin.x + visible.width / 2, origin.y + visible.height / 3};
    box->setPosition(at);
    label->setPosition(at);
    // Levels 10 and 11 put the text over its box and both over the pieces at level 2.
    Node* boxNode = addChild(std::move(box), 10);
    Node* labelNode = addChild(std::move(label), 11);
    // Box and label are siblings, so each one fades and removes itself, 3 s after it was added.
    // Removal has to be the last step, and n is captured by value because the loop variable is
    // gone by then. A new toast does not remove an earlier one.
    for (Node* n : {boxNode, labelNode}) {
        n->setOpacity(0);
        n->runAction(Sequence::create(FadeIn::create(0.5f), DelayTime::create(2.0f),
                                      FadeOut::create(0.5f),
                                      CallFunc::create([n] { n->removeFromParent(); })));
    }
}

// Other keys are ignored; a back key ends the director and with it the demo.
void DemoScene::onKeyReleased(int keyCode) {
    if (isBackKey(keyCode)) director_->end();
}

}  // namespace demo
