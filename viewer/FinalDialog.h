#pragma once

#include <functional>
#include <memory>

#include "app/core/Layout.h"
#include "platform/controls/Menu.h"
#include "platform/core/Node.h"

namespace platform {
class Label;
class Resources;
class Sprite;
}  // namespace platform

namespace viewer {

// The dialog at the end of a record: who won, and the previous game, OK and the next game.
// A button that cannot be used (no previous game before the first) is not shown at all. While
// it shows it takes every touch.
class FinalDialog : public platform::Node {
  public:
    static constexpr int kPreviousTag = 120;
    static constexpr int kOkTag = 121;
    static constexpr int kNextTag = 122;
    using Handler = std::function<void(int tag)>;

    static std::unique_ptr<FinalDialog> create(platform::Resources& res,
                                               const app::VisibleArea& area, float s,
                                               Handler onButton);

    // result: the record's (1 red won, 2 black won, 3 draw, other unknown).
    void show(int result, bool previousGame, bool nextGame);
    void hide();
    bool isShown() const { return isVisible(); }

  private:
    FinalDialog(platform::Resources& res, float s, Handler onButton)
        : res_(res), s_(s), onButton_(std::move(onButton)) {}
    void build(const app::VisibleArea& area);
    // A button's pictures and the clear item over them that takes the tap.
    struct Button {
        platform::Node* look = nullptr;
        platform::Node* item = nullptr;
        void setShown(bool shown) const;
    };
    Button addButton(platform::Node& layer, platform::Menu& menu, const char* base,
                     const char* label, int tag, platform::Vec2 at);

    platform::Resources& res_;
    float s_;
    Handler onButton_;
    platform::Sprite* verdict_ = nullptr;
    platform::Label* verdictText_ = nullptr;
    Button previous_;
    Button next_;
};

}  // namespace viewer
