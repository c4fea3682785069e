#include "app/SplashScene.h"

#include "app/core/SceneNames.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color4B kStatusColour{255, 243, 210, 255};

}  // namespace

std::unique_ptr<SceneBase> SplashScene::createScene(AppContext& ctx) {
    std::unique_ptr<SplashScene> scene(new SplashScene(ctx));
    scene->init();
    return scene;
}

std::string_view SplashScene::className() const {
    return scenes::kSplash;
}

void SplashScene::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    const VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    platform::Sprite* bg = addFile(*this, r, "background/bgLogin.jpg", {c, 1, 0});
    const float s = widthScale(area, *bg);
    const float bgH = bg->contentSize().height;
    setScale(s);
    bg->setScale(s);
    addFile(*this, r, "background/bigbackground.png", {c, s, -1});
    addFrame(*this, r, "logoImg.png", {offset(c, 0, bgH * s * 0.25f), s, 1});
    addFrame(*this, r, "logoFont.png", {offset(c, 0, bgH * s * 0.01f), s, 1});
    status_ = addLabel(*this, r, "正在登录…", {11, kStatusColour},
                       {offset(c, 0, -bgH * s * 0.12f), s, 1});
    status_->setName("status");
}

void SplashScene::setStatus(std::string_view text) {
    status_->setString(text);
}

}  // namespace app
