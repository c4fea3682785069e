#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/Layout.h"
#include "platform/core/Node.h"

namespace platform {
class ListView;
class Resources;
class Sprite;
}  // namespace platform

namespace viewer {

// The drop-down list under the viewer's more button: one row per action, each a picture
// with a clear button over it. Rows are added by whoever owns an action, so a new feature
// plugs in with one addRow(); a list longer than the panel scrolls. While it shows it takes
// every touch: one on a row runs that row's action, one anywhere else closes it.
class MorePanel : public platform::Node {
  public:
    using Action = std::function<void()>;

    // The panel's top-right corner at `topRight`; s the scene scale.
    static std::unique_ptr<MorePanel> create(platform::Resources& res, const app::VisibleArea& area,
                                             platform::Vec2 topRight, float s);

    // Appends a row; answers its index.
    std::size_t addRow(std::string_view picture, Action action);
    // Shows another picture in a row (a switch that changed state).
    void setPicture(std::size_t row, std::string_view picture);
    std::size_t rowCount() const { return actions_.size(); }

    void show();
    void hide();
    bool isShown() const { return isVisible(); }
    // Told when a touch outside the rows closes the panel.
    void setOnClose(Action onClose) { onClose_ = std::move(onClose); }

  private:
    MorePanel(platform::Resources& res, float s) : res_(res), s_(s) {}
    void build(const app::VisibleArea& area, platform::Vec2 topRight);
    void select(std::size_t row);

    platform::Resources& res_;
    float s_;
    platform::ListView* list_ = nullptr;
    std::vector<platform::Sprite*> pictures_;
    std::vector<Action> actions_;
    Action onClose_;
};

}  // namespace viewer
