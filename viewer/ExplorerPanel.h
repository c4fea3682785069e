#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/core/Node.h"
#include "viewer/OpeningExplorer.h"

namespace platform {
class Label;
class ListView;
class Resources;
}  // namespace platform

namespace viewer {

// The opening explorer's panel, where the list panel stands: the moves master players chose
// from the position on show, most played first, each with its games and a bar of red wins,
// draws and black wins; a tap on a move plays it. While the answer is on its way, or when no
// master game reached the position, it says so.
class ExplorerPanel : public platform::Node {
  public:
    using RowHandler = std::function<void(std::size_t row)>;

    // The panel's right edge at `rightCentre`, in the parent's coordinates; s the scene scale.
    static std::unique_ptr<ExplorerPanel> create(platform::Resources& res,
                                                 platform::Vec2 rightCentre, float s);

    void setHandler(RowHandler onRow) { onRow_ = std::move(onRow); }
    void setOpen(bool open) { setVisible(open); }
    bool isOpen() const { return isVisible(); }

    // Shows what the explorer knows of the position on show; the rows are made afresh only
    // when that changed.
    void showState(const OpeningExplorer& explorer);

    platform::ListView* moveList() const { return list_; }

  private:
    ExplorerPanel(platform::Resources& res, float s) : res_(res), s_(s) {}
    void build(platform::Vec2 rightCentre);
    std::unique_ptr<platform::Node> makeRow(const ExplorerRow& row) const;
    void setMessage(std::string_view text);

    platform::Resources& res_;
    float s_;
    float width_ = 0;
    platform::ListView* list_ = nullptr;
    platform::Label* summary_ = nullptr;
    platform::Label* message_ = nullptr;
    RowHandler onRow_;
    // What the rows show now, so that a frame with nothing new costs nothing.
    const std::vector<ExplorerRow>* shownRows_ = nullptr;
    OpeningExplorer::State shownState_ = OpeningExplorer::State::Idle;
};

}  // namespace viewer
