/*
 * Builds the login background, two logo pictures and a status label, all placed from the
 * backdrop's centre and scale. init() keeps the label in status_, so that setStatus() can change
 * the line without rebuilding the screen.
 */
#include "app/SplashScene.h"

#include "app/core/SceneNames.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

// Dark on the light part of the login background.
constexpr platform::Color4B kStatusColour{74, 58, 40, 255};

}  // namespace

std::unique_ptr<SceneBase> SplashScene::createScene(AppContext& ctx) {
    return build<SplashScene>(ctx);
}

std::string_view SplashScene::className() const {
    return scenes::kSplash;
}

void SplashScene::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    const Backdrop bg =
        addBackdrop(*this, r, visible(), "background/bgLogin.jpg", "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bgH = bg.size.height;
    setScale(s);
    addFrame(*this, r, "logoImg.png", {offset(c, 0, bgH * s * 0.25f), s, 1});
    addFrame(*this, r, "logoFont.png", {offset(c, 0, bgH * s * 0.01f), s, 1});
    status_ = addLabel(*this, r, "正在登录…", {11, kStatusColour},
                       {offset(c, 0, -bgH * s * 0.12f), s, 1});
    status_->setName("status");
}

// Works only after init(), which sets status_; until then the pointer is null. The new text keeps
// the label's place and style.
void SplashScene::setStatus(std::string_view text) {
    status_->setString(text);
}

}  // namespace app
