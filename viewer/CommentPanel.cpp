/*
 * Builds a hidden panel that shows one text in a scroll view. The frame is added first because its
 * size sets the scroll area and the label's wrap width. Each new text then resizes the inner
 * container, moves the label to its top and scrolls back there. The frame's size is kept unscaled
 * and multiplied by the scene scale where it is used.
 */
#include "viewer/CommentPanel.h"

#include <algorithm>

#include "app/core/Layout.h"
#include "platform/controls/ScrollView.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"

namespace viewer {
namespace {

constexpr const char* kNotesFrame = "notesPanel.png";
constexpr float kFontSize = 7;
constexpr float kLineHeight = 9;

}  // namespace

float commentHeight(std::size_t bytes) {
    // The division drops the remainder: 1000 bytes give 25 lines and a height of 25 * 9 + 9 = 234,
    // while an empty text gets 18 lines and 171.
    const std::size_t lines = std::max<std::size_t>(18, bytes / 39);
    return kLineHeight * static_cast<float>(lines) + kLineHeight;
}

std::unique_ptr<CommentPanel> CommentPanel::create(platform::Resources& res,
                                                   platform::Vec2 leftCentre, float s) {
    std::unique_ptr<CommentPanel> panel(new CommentPanel(res, s));
    panel->setName("notes");
    panel->build(leftCentre);
    panel->setVisible(false);
    return panel;
}

void CommentPanel::build(platform::Vec2 leftCentre) {
    setPosition(leftCentre);
    const platform::Sprite* bg =
        app::addFrame(*this, res_, kNotesFrame, {{0, 0}, s_, 0, {0, 0.5f}});
    panel_ = bg->contentSize();
    auto scroll = platform::ScrollView::create();
    scroll->setScrollBarEnabled(false);
    scroll->setAnchorPoint({0, 0});
    // The frame is centred on y = 0, so running from -0.4 to 0.4 of its height leaves a tenth free
    // above and below.
    scroll->setPosition(0, -0.4f * panel_.height * s_);
    scroll->setContentSize({panel_.width * s_, 0.8f * panel_.height * s_});
    scroll->setName("scroll");
    scroll_ = addChild(std::move(scroll), 1);
    auto label =
        platform::Label::createWithSystemFont(res_, " ", "", kFontSize, 0.8f * panel_.width);
    label->setAnchorPoint({0, 1});
    label->setScale(s_);
    label->setName("comment");
    label_ = scroll_->addContent(std::move(label));
    setComment(" ");
}

void CommentPanel::setComment(std::string_view text) {
    label_->setString(text);
    // The text's own height wins over the estimate, so no line is ever cut off at the end.
    const float textHeight = label_->contentSize().height + kLineHeight;
    const float height = std::max(commentHeight(text.size()), textHeight) * s_;
    scroll_->setInnerContainerSize({panel_.width * s_, height});
    // Read back instead of reusing the height asked for, so the label hangs from the top of the
    // size the scroll view really has.
    const float inner = scroll_->innerContainerSize().height;
    label_->setPosition(0.1f * panel_.width * s_, inner - 0.5f * kLineHeight * s_);
    scroll_->jumpToTop();
}

const std::string& CommentPanel::comment() const {
    return label_->getString();
}

float CommentPanel::rightEdge() const {
    return position().x + panel_.width * s_;
}

}  // namespace viewer
