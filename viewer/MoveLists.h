#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/core/Node.h"

namespace platform {
class ListView;
class Resources;
}  // namespace platform

namespace viewer {

class RecordCursor;

// The list panel: the rows of the line on show (the trunk list) above the alternatives to the
// move on show (the variation list). A row is a highlight, its text and a clear button.
//
// Rows are made only while the panel shows: a change of the line while it is closed costs
// nothing, and opening it makes the rows in one pass, each row's text only once it scrolls near
// the view. So a record of any length opens without building one list per move, and stepping
// changes two highlights.
class MoveLists : public platform::Node {
  public:
    using RowHandler = std::function<void(std::size_t row)>;

    // The panel's right edge at `rightCentre`, in the parent's coordinates; s the scene scale.
    static std::unique_ptr<MoveLists> create(platform::Resources& res, platform::Vec2 rightCentre,
                                             float s);

    void setHandlers(RowHandler trunkRow, RowHandler variationRow);
    // The record on show (null: none); every row is made afresh.
    void setCursor(const RecordCursor* cursor);

    void setOpen(bool open);
    bool isOpen() const { return isVisible(); }

    // The trunk changed from `row` on (an alternative was put on show).
    void trunkChangedFrom(std::size_t row);
    // Highlights the trunk row of the position on show and scrolls it to the middle.
    void showPosition(std::size_t row);
    // The alternatives were listed afresh, or the chosen one changed.
    void variationsChanged();
    void showChosenVariation(std::size_t index);

    platform::ListView* trunkList() const { return trunk_; }
    platform::ListView* variationList() const { return variations_; }

  private:
    MoveLists(platform::Resources& res, float s) : res_(res), s_(s) {}
    void build(platform::Vec2 rightCentre);
    std::unique_ptr<platform::Node> makeRow(std::string_view text, bool highlighted,
                                            bool refused) const;
    void addText(platform::Node& row, std::string_view text, bool highlighted, bool refused) const;
    // Gives the trunk rows near what shows their text (rows are made without it).
    void labelTrunkNearView();
    void highlight(platform::ListView& list, std::size_t row, bool on) const;
    void syncTrunk();
    void syncVariations();

    platform::Resources& res_;
    float s_;
    platform::ListView* trunk_ = nullptr;
    platform::ListView* variations_ = nullptr;
    const RecordCursor* cursor_ = nullptr;
    RowHandler onTrunkRow_;
    RowHandler onVariationRow_;
    // Trunk rows made and still true to the line; the highlighted rows.
    std::size_t trunkMade_ = 0;
    std::size_t trunkHighlight_ = 0;
    bool variationsMade_ = false;
    std::size_t chosenHighlight_ = 0;
};

}  // namespace viewer
