#pragma once

#include <memory>
#include <string_view>

#include "platform/core/Node.h"

namespace platform {
class Label;
class Resources;
class ScrollView;
}  // namespace platform

namespace viewer {

// The comment panel: the comment of the move on show on a dark panel at the board's left
// edge, in a scroll view when it is longer than the panel.
class CommentPanel : public platform::Node {
  public:
    // The panel's left edge at `leftCentre`, in the parent's coordinates; s the scene scale.
    static std::unique_ptr<CommentPanel> create(platform::Resources& res, platform::Vec2 leftCentre,
                                                float s);

    // Shows the text from its first line.
    void setComment(std::string_view text);
    const std::string& comment() const;
    // The panel's right edge, in the parent's coordinates.
    float rightEdge() const;

  private:
    CommentPanel(platform::Resources& res, float s) : res_(res), s_(s) {}
    void build(platform::Vec2 leftCentre);

    platform::Resources& res_;
    float s_;
    platform::Size panel_;
    platform::ScrollView* scroll_ = nullptr;
    platform::Label* label_ = nullptr;
};

// The height of a comment's text area in units of the scene scale: room for the comment at
// about 39 bytes a line, and never less than 18 lines.
float commentHeight(std::size_t bytes);

}  // namespace viewer
