// The computer game's two dialogs: the settings dialog (who plays red, the engine's level)
// and the result dialog (the outcome's picture and why the game ended).
#include "app/core/Layout.h"
#include "match/GameEndText.h"
#include "match/RobotGame.h"
#include "platform/core/Resources.h"

namespace match {
namespace {

constexpr platform::Color4B kShade{128, 128, 128, 116};
// Dark enough to read on the parchment of the dialog's picture.
constexpr platform::Color4B kGold{150, 100, 30, 255};
constexpr platform::Color4B kInk{51, 51, 51, 255};
constexpr platform::Color4B kButtonCaption{255, 212, 132, 255};
constexpr std::string_view kUserCaption = "棋手";
constexpr std::string_view kEngineCaption = "电脑";

// Heights of the level captions in the level popup, top to bottom.
constexpr float kLevelRows[] = {0.915f, 0.75f, 0.585f, 0.42f, 0.255f, 0.09f};

platform::Label* caption(platform::Node& parent, platform::Resources& res, std::string_view text,
                         platform::Color4B colour, platform::Vec2 at, float size = 9) {
    return app::addLabel(parent, res, text, {size, colour}, {at, 1, 1});
}

// A caption on a button, as its child: scaled with it, and a tap on it is a tap on the button.
void captionOn(platform::Node& item, platform::Resources& res, std::string_view text,
               platform::Color4B colour, float size) {
    const platform::Size box = item.contentSize();
    caption(item, res, text, colour, {box.width / 2, box.height / 2}, size);
}

std::string_view resultPicture(const GameEnd& end, int userSide) {
    if (!end.winner) return "aiDlgDraw.png";
    return *end.winner == userSide ? "aiDlgWin.png" : "aiDlgLose.png";
}

}  // namespace

void RobotGame::createAiDlg() {
    if (settings_ != nullptr) return;
    controller().setState(GameState::Settings);
    // What the dialog offers first: the stored side and the usual level.
    dialogSide_ = userSide_;
    dialogLevel_ = kDefaultLevel;

    platform::Resources& r = res();
    const app::VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    const float s = scale();
    settings_ = addChild(app::modalLayer(area, kShade), kDialogZ);
    settings_->setName("settings");
    const platform::Sprite* bg = app::addFrame(*settings_, r, "aiSettingBg.png", {c, s});
    const float dw = bg->contentSize().width, dh = bg->contentSize().height;
    app::addLabel(*settings_, r, "棋局设置", {10, kGold},
                  {app::offset(c, 0, 0.41f * dh * s), s, 1});

    auto* menu = settings_->addChild(platform::Menu::create(), 1);
    addButton(*menu, "dlgClose.png", kSettingsCloseTag,
              app::offset(c, 0.48f * dw * s, 0.48f * dh * s), s)
        ->setName("close");

    // The three rows: who plays red (a button), who plays black (follows it), the level.
    struct Row {
        std::optional<int> tag;
        float y;
        std::string_view title;
        platform::Label** value;
    };
    const Row rows[] = {{kRedRowTag, 0.2f, "红方", &redValue_},
                        {std::nullopt, 0.0f, "黑方", &blackValue_},
                        {kLevelRowTag, -0.2f, "水平", &levelValue_}};
    for (const Row& row : rows) {
        const platform::Vec2 at = app::offset(c, 0, row.y * dh * s);
        platform::Node* box = nullptr;
        if (row.tag) {
            box = addButton(*menu, "aiItemBg.png", *row.tag, at, s);
        } else {
            box = app::addFrame(*settings_, r, "aiItemBg.png", {at, s});
        }
        const platform::Size size = box->contentSize();
        caption(*box, r, row.title, kGold, {0.2f * size.width, size.height / 2});
        *row.value = caption(*box, r, "", kInk, {0.7f * size.width, size.height / 2});
    }
    platform::MenuItemSprite* ok = addButton(*menu, "aiSettingOkBg.png", kSettingsOkTag,
                                             app::offset(c, 0, -0.38f * dh * s), s);
    ok->setName("ok");
    captionOn(*ok, r, "确定", kButtonCaption, 9);

    // The popups, hidden until their row is pressed; each choice is a button under its text.
    auto popup = [&](std::string_view frame, platform::Vec2 at, std::string_view name) {
        platform::Sprite* p = app::addFrame(*settings_, r, frame, {at, s, 2});
        p->setName(std::string(name));
        p->setVisible(false);
        return p;
    };
    auto choice = [&](platform::Node& p, platform::Menu& choices, std::string_view text, int tag,
                      platform::Vec2 fraction) {
        const platform::Size size = p.contentSize();
        const platform::Vec2 at{fraction.x * size.width, fraction.y * size.height};
        addButton(choices, "aiItemPopBtn.png", tag, at, 1);
        caption(p, r, text, kInk, at)->setLocalZOrder(2);
    };
    sidePopup_ =
        popup("aiItemPopA.png", app::offset(c, 0.16f * dw * s, 0.2f * dh * s), "sidepopup");
    auto* sideChoices = sidePopup_->addChild(platform::Menu::create(), 1);
    choice(*sidePopup_, *sideChoices, kUserCaption, kPickUserTag, {0.5f, 0.75f});
    choice(*sidePopup_, *sideChoices, kEngineCaption, kPickEngineTag, {0.5f, 0.25f});
    levelPopup_ =
        popup("aiItemPopB.png", app::offset(c, 0.16f * dw * s, -0.1f * dh * s), "levelpopup");
    auto* levelChoices = levelPopup_->addChild(platform::Menu::create(), 1);
    for (int i = 0; i < 6; ++i)
        choice(*levelPopup_, *levelChoices, kLevels[i].caption, kFirstLevelTag + i,
               {0.5f, kLevelRows[i]});
    showDialogValues();
}

void RobotGame::showDialogValues() {
    const bool userRed = dialogSide_ == board::kRed;
    redValue_->setString(userRed ? kUserCaption : kEngineCaption);
    blackValue_->setString(userRed ? kEngineCaption : kUserCaption);
    levelValue_->setString(levelCaption(dialogLevel_));
}

void RobotGame::showPopup(platform::Node* popup) {
    controller().setState(GameState::Choosing);
    popup->setVisible(true);
}

void RobotGame::pickSide(int userSide) {
    dialogSide_ = userSide;
    sidePopup_->setVisible(false);
    controller().setState(GameState::Settings);
    showDialogValues();
}

void RobotGame::pickLevel(int index) {
    dialogLevel_ = kLevels[index].level;
    levelPopup_->setVisible(false);
    controller().setState(GameState::Settings);
    showDialogValues();
}

void RobotGame::closeAiDlg() {
    // Closed without OK, the game in progress goes on as it was.
    controller().setState(GameState::Playing);
    if (settings_ != nullptr) removeChild(settings_);
    settings_ = sidePopup_ = levelPopup_ = nullptr;
    redValue_ = blackValue_ = levelValue_ = nullptr;
}

void RobotGame::createFinalDlg(const GameEnd& end) {
    if (result_ != nullptr) removeChild(result_);
    platform::Resources& r = res();
    const app::VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    const float s = scale();
    result_ = addChild(app::modalLayer(area, kShade), kDialogZ);
    result_->setName("result");
    const platform::Sprite* bg = app::addFrame(*result_, r, "aiDlgBg.png", {c, s});
    const float bh = bg->contentSize().height;
    app::addFrame(*result_, r, resultPicture(end, userSide_), {c, s, 1})
        ->setName(end.winner ? (*end.winner == userSide_ ? "win" : "lose") : "draw");
    app::addLabel(*result_, r, endMessage(end, userSide_), {10, kInk},
                  {app::offset(c, 0, -0.06f * bh * s), s, 2})
        ->setName("why");
    auto* menu = result_->addChild(platform::Menu::create(), 3);
    platform::MenuItemSprite* ok =
        addButton(*menu, "aiDlgOk.png", kResultOkTag, app::offset(c, 0, -0.2f * bh * s), s);
    ok->setName("ok");
    captionOn(*ok, r, "确定", kButtonCaption, 8);
}

void RobotGame::closeFinalDlg() {
    // The finished board stays on show and takes no moves; undo or a new game go on.
    controller().setState(GameState::Playing);
    if (result_ != nullptr) removeChild(result_);
    result_ = nullptr;
}

}  // namespace match
