// The play scene's two dialogs: the end of a game (won or lost) and a draw (claimed with the
// button, or reached on the board), each with a replay or close button and "下一关".
#include "app/core/Layout.h"
#include "endgame/EndGame.h"
#include "platform/core/Resources.h"

namespace endgame {
namespace {

constexpr platform::Color4B kShade{128, 128, 128, 116};
constexpr platform::Color4B kButtonCaption{248, 213, 131, 255};
// Dark enough to read on the parchment of the dialog's picture.
constexpr platform::Color4B kInk{51, 51, 51, 255};

}  // namespace

struct EndGame::DialogLook {
    std::string_view picture;
    std::string_view name;  // of the dialog's node, for scripts
    struct Button {
        std::string_view frame;
        std::string_view caption;
        int tag;
    };
    Button left;
    Button right;
};

void EndGame::createFinalDlg(bool won, std::string_view why) {
    static constexpr DialogLook kWon{"endDlgWin.png",
                                     "won",
                                     {"aiDlgOk.png", "确定", kWinOkTag},
                                     {"aiDlgNext.png", "下一关", kWinNextTag}};
    static constexpr DialogLook kLost{"endDlgLose.png",
                                      "lost",
                                      {"aiDlgNext.png", "重玩", kLossReplayTag},
                                      {"aiDlgOk.png", "下一关", kLossNextTag}};
    openDialog(won ? kWon : kLost, why);
}

void EndGame::createDrawDlg(bool success, std::string_view why) {
    static constexpr DialogLook kSolved{"endDrawWin.png",
                                        "drawsolved",
                                        {"aiDlgOk.png", "重玩", kDrawSolvedReplayTag},
                                        {"aiDlgNext.png", "下一关", kDrawSolvedNextTag}};
    static constexpr DialogLook kFailed{"endDrawLose.png",
                                        "drawfailed",
                                        {"aiDlgNext.png", "重玩", kDrawFailedReplayTag},
                                        {"aiDlgOk.png", "下一关", kDrawFailedNextTag}};
    openDialog(success ? kSolved : kFailed, why);
}

void EndGame::openDialog(const DialogLook& look, std::string_view why) {
    closeDialog();
    controller().setState(match::GameState::Over);
    platform::Resources& r = res();
    const app::VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    const float s = scale();
    // A layer that takes every touch: the board under it takes none.
    dialog_ = addChild(app::modalLayer(area, kShade), kDialogZ);
    dialog_->setName("result");
    const platform::Sprite* bg = app::addFrame(*dialog_, r, "aiDlgBg.png", {c, s});
    const float aw = bg->contentSize().width, ah = bg->contentSize().height;
    app::addFrame(*dialog_, r, look.picture, {c, s, 1})->setName(std::string(look.name));
    if (!why.empty())
        app::addLabel(*dialog_, r, why, {9, kInk}, {app::offset(c, 0, -0.06f * ah * s), s, 2})
            ->setName("why");
    auto* menu = dialog_->addChild(platform::Menu::create(), 3);
    for (const auto& [button, dx] : {std::pair{&look.left, -0.2f}, {&look.right, 0.2f}}) {
        platform::MenuItemSprite* item = addButton(*menu, button->frame, button->tag,
                                                   app::offset(c, dx * aw * s, -0.2f * ah * s), s);
        const platform::Size box = item->contentSize();
        // A child of the item: scaled with it, and a tap on it is a tap on the item.
        app::addLabel(*item, r, button->caption, {8, kButtonCaption},
                      {{box.width / 2, box.height / 2}, 1, 1});
    }
}

void EndGame::closeDialog() {
    if (dialog_ != nullptr) removeChild(dialog_);
    dialog_ = nullptr;
    thinking().setVisible(false);
    controller().setState(match::GameState::Playing);
}

}  // namespace endgame
