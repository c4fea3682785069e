/*
 * Builds the menu from a table and turns button tags into scene changes or the exit dialog. The
 * menu's buttons and the dialog's share one callback, which tells them apart by tag alone.
 * exitDlgOpen_ and exitDlg_ must change together: createExitDlg sets both, closeExitDlg clears
 * both, and while the dialog is open the menu's own tags are ignored. The back key opens the same
 * dialog as the exit button.
 */
#include "app/MainMenu.h"

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace app {
namespace {

constexpr platform::Color4B kCaptionColour{255, 243, 91, 255};
constexpr platform::Color4B kDialogCaptionColour{255, 212, 132, 255};
constexpr platform::Color4B kDialogShade{166, 166, 166, 68};

struct MenuButton {
    int tag;
    const char* caption;
    float f;  // height above the centre, in background heights
    const char* name;
};
// The heights fall in equal steps of 0.14. With a background 480 high and s 1 the first button is
// 57.6 above the centre, the last 144 below it, and neighbours are 67.2 apart.
constexpr MenuButton kButtons[] = {
    {MainMenu::kLibraryTag, "中国象棋棋谱", 0.12f, "library"},
    {MainMenu::kRobotTag, "AI辅助学习", -0.02f, "robot"},
    {MainMenu::kEndgameTag, "残局过关", -0.16f, "endgame"},
    {MainMenu::kExitTag, "退出应用", -0.30f, "exit"},
};

}  // namespace

std::unique_ptr<SceneBase> MainMenu::createScene(AppContext& ctx) {
    return build<MainMenu>(ctx);
}

std::string_view MainMenu::className() const {
    return scenes::kMainMenu;
}

void MainMenu::init() {
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-3.plist");
    const Backdrop bg =
        addBackdrop(*this, r, visible(), "background/mainMenu.png", "background/bigbackground.png");
    const platform::Vec2 c = bg.centre;
    const float s = bg.scale, bgH = bg.size.height;
    // createExitDlg sizes the dialog with scale(), so the scene must hold the background's scale
    // by then.
    setScale(s);
    platform::setFloat(store(), keys::kScaleX, s);
    exitDlgOpen_ = 0;

    addFrame(*this, r, "mainTitle.png", {offset(c, 0, bgH * 0.28f * s), s});
    auto* menu = addChild(platform::Menu::create(), 1);
    menu->setName("menu");
    for (const MenuButton& b : kButtons) {
        addCaptionedButton(*menu, "menuBtnBg.png", b.tag, offset(c, 0, s * bgH * b.f), s, b.caption,
                           11, kCaptionColour);
        // addCaptionedButton returns nothing, so the new button is found again by its tag.
        menu->getChildByTag(b.tag)->setName(b.name);
    }
}

void MainMenu::addCaptionedButton(platform::Menu& menu, std::string_view frame, int tag,
                                  platform::Vec2 at, float s, std::string_view caption,
                                  float fontSize, platform::Color4B colour) {
    // Only the item gets s. The caption keeps scale 1 and inherits it: size 11 at s 0.5 is drawn
    // as 5.5.
    platform::MenuItemSprite* item = addButton(menu, frame, tag, at, s);
    const platform::Size size = item->contentSize();
    // A child of the item, so it is scaled with it and a tap on the caption is a tap on it.
    addLabel(*item, res(), caption, {fontSize, colour}, {{size.width / 2, size.height / 2}, 1, 1});
}

void MainMenu::buttonCallBack(platform::MenuItem& sender) {
    const int tag = sender.tag();
    // Relies on the four menu tags being consecutive, 2 to 5, with the dialog's 6 and 7 outside. A
    // menu button with a tag beyond this range would still work under the open dialog.
    if (exitDlgOpen_ == 1 && tag >= kLibraryTag && tag <= kExitTag) return;
    switch (tag) {
        case kLibraryTag:
            // MainTab::init opens the page stored here; without the reset it would open the tab
            // used last.
            store().setString(keys::kCurLayerPos, "0");
            go(scenes::kMainTab);
            break;
        case kRobotTag:
            go(scenes::kRobotGame);
            break;
        case kEndgameTag:
            go(scenes::kEndMenu);
            break;
        case kExitTag:
            createExitDlg();
            break;
        case kExitYesTag:
            exitApp();
            break;
        case kExitNoTag:
            closeExitDlg();
            break;
        default:
            break;
    }
}

void MainMenu::createExitDlg() {
    // A second dialog would overwrite exitDlg_, and closeExitDlg could then remove only the newer
    // one.
    if (exitDlgOpen_ == 1) return;
    exitDlgOpen_ = 1;
    platform::Resources& r = res();
    const VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    const float s = scale();
    exitDlg_ = addChild(modalLayer(area, kDialogShade), kExitDialogZ);
    exitDlg_->setName("exitdialog");
    const platform::Sprite* bg = addFrame(*exitDlg_, r, "dlgBg.png", {c, s});
    // The parts are placed in fractions of the dialog picture. With dW 200, dH 150 and s 1 the
    // title is 22.5 above the centre, and the buttons are 30 below it and 40 to either side.
    const float dW = bg->contentSize().width, dH = bg->contentSize().height;
    addFrame(*exitDlg_, r, "dlgTtl0.png", {offset(c, 0, dH * s * 0.15f), s});
    auto* menu = exitDlg_->addChild(platform::Menu::create(), 1);
    addCaptionedButton(*menu, "btnBgGreen.png", kExitYesTag,
                       offset(c, -dW * s * 0.2f, -dH * s * 0.2f), s, "退出", 8,
                       kDialogCaptionColour);
    addCaptionedButton(*menu, "btnBgBrown.png", kExitNoTag,
                       offset(c, dW * s * 0.2f, -dH * s * 0.2f), s, "取消", 8,
                       kDialogCaptionColour);
}

void MainMenu::closeExitDlg() {
    // Clearing the flag is what makes the menu's own buttons answer again.
    exitDlgOpen_ = 0;
    if (exitDlg_ != nullptr) {
        removeChild(exitDlg_);
        exitDlg_ = nullptr;
    }
}

// With the dialog already open the key does nothing: it neither closes the dialog nor leaves the
// app.
void MainMenu::onBack() {
    if (exitDlgOpen_ == 0) createExitDlg();
}

}  // namespace app
