/*
 * Offers the puzzle collections as a column of buttons, each with the number of its puzzles solved
 * on this device. init builds one button per entry of kCollections and gives it that entry's tag.
 * A tap comes back with the tag, which is looked up in the same table, and the choice is stored
 * before the level list opens, since that scene reads its title and collection from the store.
 */
#include "endgame/EndMenu.h"

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "endgame/Collections.h"
#include "endgame/Progress.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace endgame {
namespace {

constexpr platform::Color4B kCaptionColour{255, 243, 91, 255};
constexpr platform::Color4B kSolvedColour{255, 226, 170, 255};
// Heights of the six buttons above the background's centre, in background heights.
constexpr float kButtonRows[] = {0.3f, 0.18f, 0.06f, -0.06f, -0.18f, -0.3f};

}  // namespace

std::unique_ptr<app::SceneBase> EndMenu::createScene(app::AppContext& ctx) {
    return build<EndMenu>(ctx);
}

std::string_view EndMenu::className() const {
    return app::scenes::kEndMenu;
}

void EndMenu::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-3.plist");
    const app::Backdrop bg = app::addBackdrop(*this, r, visible(), "background/mainMenu.png",
                                              "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bw = bg.size.width, bh = bg.size.height;
    setScale(s);

    auto* menu = addChild(platform::Menu::create(), 1);
    menu->setName("menu");
    addButton(*menu, "btnback.png", kBackTag, app::offset(c, -0.4f * bw * s, 0.4f * bh * s), s)
        ->setName("back");
    const Progress progress = Progress::parse(store().getString(app::keys::kGameStr));
    // Each collection takes the height at its own index, so kButtonRows needs at least as many
    // entries as kCollections.
    for (std::size_t i = 0; i < std::size(kCollections); ++i) {
        const Collection& col = kCollections[i];
        platform::MenuItemSprite* item = addButton(*menu, "menuBtnBg.png", col.tag,
                                                   app::offset(c, 0, kButtonRows[i] * bh * s), s);
        item->setName("collection" + std::to_string(col.id));
        // Children of the item: scaled with it, and a tap on them is a tap on it.
        const platform::Size size = item->contentSize();
        // From the device's progress alone; solves known just to the server are added when
        // EndLevel::reconcile runs.
        const int solved = progress.count(col.id);
        // Centred when alone, raised to 0.64 to make room for the count at 0.27.
        const float captionY = solved > 0 ? 0.64f : 0.5f;
        app::addLabel(*item, r, col.caption, {11, kCaptionColour},
                      {{size.width / 2, size.height * captionY}, 1, 1});
        if (solved > 0)
            app::addLabel(*item, r, "已过 " + std::to_string(solved) + " 关", {8, kSolvedColour},
                          {{size.width / 2, size.height * 0.27f}, 1, 1})
                ->setName("solved");
    }
}

void EndMenu::onEnter() {
    SceneBase::onEnter();
    sync_.sendUnsent();
}

void EndMenu::buttonCallBack(platform::MenuItem& sender) {
    if (sender.tag() == kBackTag) {
        onBack();
        return;
    }
    // Reached after the back tag is ruled out, so no collection may use 7 as its tag. An unknown
    // tag does nothing.
    for (const Collection& col : kCollections) {
        if (col.tag != sender.tag()) continue;
        store().setString(app::keys::kEndGameName, col.caption);
        platform::setInt(store(), app::keys::kEndGamePid, col.id);
        go(app::scenes::kEndLevel);
        return;
    }
}

void EndMenu::onBack() {
    go(app::scenes::kMainMenu);
}

}  // namespace endgame
