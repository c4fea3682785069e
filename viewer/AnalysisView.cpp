/*
 * Draws an evaluation bar beside the board and two text lines under it, and keeps them in step
 * with the engine's reports. create() builds the nodes once; after that show() turns a report into
 * a score text, a line of moves and a share for red. The share ends in setShare(), which resizes
 * and places red's part and remembers the value, so setTurned() can lay the bar out again without
 * a new report.
 */
#include "viewer/AnalysisView.h"

#include "app/core/Layout.h"
#include "platform/core/Label.h"
#include "platform/core/Layers.h"
#include "viewer/PositionAnalysis.h"

namespace viewer {
namespace {

constexpr platform::Color4B kBarBlack{34, 30, 28, 235};
constexpr platform::Color4B kBarRed{200, 36, 30, 255};
constexpr platform::Color4B kBarFrame{253, 188, 37, 255};
constexpr platform::Color4B kMidMark{253, 188, 37, 255};
constexpr platform::Color4B kScoreColour{255, 241, 0, 255};
constexpr platform::Color4B kLineColour{255, 255, 255, 255};
constexpr float kBarWidth = 9;  // before the scene scale
constexpr float kBarGap = 7;
// Moves of the best line shown: more would be drawn too small to read on a phone.
constexpr std::size_t kLineMoves = 6;
constexpr float kAnalysisFontSize = 7;
constexpr const char* kSearching = "引擎分析中…";

}  // namespace

std::unique_ptr<AnalysisView> AnalysisView::create(platform::Resources& res, platform::Rect board,
                                                   float textWidth, float s) {
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<AnalysisView> view(new AnalysisView(res, s));
    view->setName("analysis");
    view->build(board, textWidth);
    return view;
}

void AnalysisView::build(platform::Rect board, float textWidth) {
    textWidth_ = textWidth;
    const float w = kBarWidth * s_;
    const float border = 1.5f * s_;
    barHeight_ = board.size.height - 2 * border;
    // With s = 2 the bar is 18 wide and ends 14 left of the board; its border of 3 reaches into
    // that gap and leaves 11 clear.
    const float left = board.minX() - kBarGap * s_ - w;
    auto frame = platform::LayerColor::create(kBarFrame, {w + 2 * border, board.size.height});
    frame->setPosition(left - border, board.minY());
    frame->setName("bar");
    platform::Node& bar = *addChild(std::move(frame));
    auto black = platform::LayerColor::create(kBarBlack, {w, barHeight_});
    black->setPosition(border, border);
    bar.addChild(std::move(black));
    auto red = platform::LayerColor::create(kBarRed, {w, barHeight_ / 2});
    red->setPosition(border, border);
    red->setName("red");
    red_ = bar.addChild(std::move(red), 1);
    auto mid = platform::LayerColor::create(kMidMark, {w + 2 * border, border});
    mid->setPosition(0, board.size.height / 2 - border / 2);
    bar.addChild(std::move(mid), 2);

    const float cx = board.minX() + board.size.width / 2;
    const float top = board.minY() - 2 * s_;
    score_ = app::addLabel(*this, res_, kSearching, {kAnalysisFontSize, kScoreColour},
                           {{cx, top}, s_, 1, {0.5f, 1}});
    score_->setName("score");
    // Placed by the height the score label has while it shows kSearching; later score texts do not
    // move this line.
    line_ = app::addLabel(*this, res_, " ", {kAnalysisFontSize, kLineColour},
                          {{cx, top - score_->contentSize().height * s_}, s_, 1, {0.5f, 1}});
    line_->setName("line");
}

void AnalysisView::setText(platform::Label& label, std::string_view text) {
    label.setString(text.empty() ? std::string_view(" ") : text);
    // A long line is drawn smaller rather than cut off.
    const float shown = label.contentSize().width * s_;
    // Starts from s_ again for each text, so a short text after a long one gets its full size
    // back.
    label.setScale(shown > textWidth_ && shown > 0 ? s_ * textWidth_ / shown : s_);
}

void AnalysisView::show(const engine::AnalysisReport& report, const board::Position& position) {
    if (report.depth == 0 && !report.finished) {
        setText(*score_, kSearching);
        setText(*line_, " ");
        setShare(0.5);
        return;
    }
    if (report.line.empty() && report.finished && report.depth == 0) {
        // The side to move has no move: the game is over on the board.
        setText(*score_, position.turn == board::kRed ? "红方无子可走" : "黑方无子可走");
        setText(*line_, " ");
        // The side without a move has lost: share 0 empties red's part when red is to move, and 1
        // fills the bar when black is.
        setShare(position.turn == board::kRed ? 0 : 1);
        return;
    }
    setText(*score_, analysisScoreText(report));
    setText(*line_, analysisLineText(position, report.line, kLineMoves));
    setShare(redShare(report));
}

void AnalysisView::setShare(double red) {
    share_ = red;
    const float h = static_cast<float>(red) * barHeight_;
    red_->setContentSize({red_->contentSize().width, h});
    // Red's part grows from red's side: the bottom, or the top of a turned board.
    const float border = 1.5f * s_;
    // With barHeight_ 200 and share 0.75, h is 150: upright it starts at the border, turned it
    // starts 50 higher and ends at the top.
    red_->setPosition(border, turned_ ? border + barHeight_ - h : border);
}

void AnalysisView::setTurned(bool turned) {
    turned_ = turned;
    setShare(share_);
}

}  // namespace viewer
