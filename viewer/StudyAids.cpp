// The record viewer's study aids: the engine's analysis of the position on show, with its
// evaluation bar and best line, and the opening explorer's list of the moves master players
// chose from it. Both follow every change of the board: stepping, jumps, research moves and
// another record.
#include "app/board/BoardView.h"
#include "app/core/SettingsKeys.h"
#include "net/Answer.h"
#include "platform/core/Sprite.h"
#include "viewer/AnalysisView.h"
#include "viewer/CbrGame.h"
#include "viewer/ExplorerPanel.h"
#include "viewer/MorePanel.h"
#include "viewer/MoveLists.h"
#include "viewer/PositionAnalysis.h"

namespace viewer {
namespace {

constexpr const char* kPollKey = "analysis";
// The scene looks for a deeper report every frame (a report is a few numbers and a short
// line, read under the search's lock for a moment); the search never waits for it.
constexpr float kPollInterval = 0;
constexpr int kStudyZ = 3;
constexpr int kExplorerZ = 100;

const char* analysisPicture(bool on) {
    return on ? "moreItem11.png" : "moreItem10.png";
}

const char* explorerPicture(bool open) {
    return open ? "moreItem13.png" : "moreItem12.png";
}

// The moves of an explorer answer; nothing when the server did not answer with a list.
std::optional<std::vector<ExplorerMove>> movesOf(const net::Answer& answer) {
    if (!answer.accepted()) return std::nullopt;
    const net::JsonView list = answer["moves"];
    std::vector<ExplorerMove> moves;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const net::JsonView item = list.at(i);
        const auto move = board::parseMove(item.getString("move"));
        if (!move) continue;
        moves.push_back({move.value(), item.getInt("games"), item.getInt("red"),
                         item.getInt("draw"), item.getInt("black")});
    }
    return moves;
}

}  // namespace

void CbrGame::buildStudyAids() {
    const app::VisibleArea area = visible();
    const float s = scale();
    auto view = AnalysisView::create(res(), board_->geometry().pictureRect(), lineWidth_, s);
    analysisView_ = addChild(std::move(view), kStudyZ);

    const auto boardBg = platform::Sprite::create(res(), "background/bgBoard.jpg");
    const float bgW = boardBg ? boardBg->contentSize().width : area.width() / s;
    auto panel =
        ExplorerPanel::create(res(), {area.centre().x + 0.5f * bgW * s, area.centre().y}, s);
    panel->setHandler([this](std::size_t row) { playExplorerMove(row); });
    explorerPanel_ = addChild(std::move(panel), kExplorerZ);

    analysisOn_ = store().getString(app::keys::kAnalysisOn) == "1";
    analysisView_->setVisible(analysisOn_);
    if (analysisOn_) analysis_ = std::make_unique<PositionAnalysis>();
    if (store().getString(app::keys::kExplorerOn) == "1") setExplorerOpen(true);
    schedule([this](float) { pollAnalysis(); }, kPollInterval, kPollKey);
}

void CbrGame::addStudyRows() {
    analysisRow_ =
        more_->addRow(analysisPicture(analysisOn_), moreRow([this] { toggleAnalysis(); }));
    explorerRow_ = more_->addRow(explorerPicture(explorerPanel_->isOpen()),
                                 moreRow([this] { setExplorerOpen(!explorerPanel_->isOpen()); }));
}

bool CbrGame::isBusy() const {
    return analysisOn_ && analysis_ && analysis_->position() && !analysis_->settled();
}

// --- the engine's analysis ---------------------------------------------------------------------

void CbrGame::studyPositionChanged() {
    if (!doc_ || !doc_->hasPlayableBoard()) return;
    const board::Position position{doc_->getMap(), doc_->getTurn()};
    if (analysisOn_ && analysis_) {
        // The moves that led here go with the position: a repetition is judged by the rules.
        std::string input = cursor_
                                ? analysisInput(cursor_->start(), cursor_->movesOnShow(), position)
                                : board::formatFen(position);
        if (analysis_->input() != input) {
            // One search at a time: the old one is stopped and joined inside.
            analysis_->analyse(position, std::move(input));
            shownDepth_ = -1;
            shownLine_.clear();
        }
        pollAnalysis();
    }
    if (explorerPanel_->isOpen()) {
        if (explorer_.show(position)) askOpenings(position);
        explorerPanel_->showState(explorer_);
    }
}

void CbrGame::pollAnalysis() {
    if (!analysisOn_ || !analysis_ || !analysis_->position()) return;
    const engine::AnalysisReport report = analysis_->latest();
    if (report.depth == shownDepth_ && report.line == shownLine_ && shownDepth_ >= 0) return;
    shownDepth_ = report.depth;
    shownLine_ = report.line;
    analysisView_->show(report, *analysis_->position());
}

void CbrGame::toggleAnalysis() {
    analysisOn_ = !analysisOn_;
    store().setString(app::keys::kAnalysisOn, analysisOn_ ? "1" : "0");
    more_->setPicture(analysisRow_, analysisPicture(analysisOn_));
    analysisView_->setVisible(analysisOn_);
    if (!analysisOn_) {
        if (analysis_) analysis_->stop();
        return;
    }
    if (!analysis_) analysis_ = std::make_unique<PositionAnalysis>();
    shownDepth_ = -1;
    studyPositionChanged();
}

void CbrGame::stopStudyAids() {
    unschedule(kPollKey);
    if (analysis_) analysis_->stop();
}

// --- the opening explorer ----------------------------------------------------------------------

void CbrGame::setExplorerOpen(bool open) {
    if (open && lists_->isOpen()) setListsOpen(false);
    explorerPanel_->setOpen(open);
    store().setString(app::keys::kExplorerOn, open ? "1" : "0");
    if (more_) more_->setPicture(explorerRow_, explorerPicture(open));
    if (!open) {
        explorer_.hide();
        return;
    }
    studyPositionChanged();
    explorerPanel_->showState(explorer_);
}

void CbrGame::askOpenings(const board::Position& position) {
    send(api().getOpeningStats(board::formatFen(position)),
         [this, position](const platform::HttpResponse& response) {
             explorer_.answered(position, movesOf(net::Answer::read(response)));
             if (explorerPanel_->isOpen()) explorerPanel_->showState(explorer_);
         });
}

void CbrGame::playExplorerMove(std::size_t row) {
    if (isLeaving() || !cursor_ || row >= explorer_.rows().size()) return;
    if (mode_ != Mode::Browsing && mode_ != Mode::Research) return;
    // The rows belong to the position before the move; keep the move, not the row.
    const board::Move move = explorer_.rows()[row].move;
    if (mode_ == Mode::Browsing) enterResearch();
    const Input result = cursor_->researchMove(move);
    if (!isMove(result)) return;
    ReDrawChesses();
    reDrawCurrentPos();
    playSound(result);
}

}  // namespace viewer
