// The puzzle hint: the move the engine would play in the user's place, at the puzzle's own
// level, shown on the board as two rings and an arrow (never played for the user) and named
// above the board. Each hint given counts for the puzzle; the level list shows the count
// beside the solved mark. Any change of the position (a move, undo, replay, the next puzzle)
// takes the hint away, and stops its search when it is still looking.
#include "app/board/BoardView.h"
#include "app/core/Layout.h"
#include "app/core/SettingsKeys.h"
#include "board/Rules.h"
#include "endgame/EndGame.h"
#include "endgame/Progress.h"
#include "match/AIModelEngine.h"
#include "platform/core/Label.h"
#include "records/Notation.h"

namespace endgame {
namespace {

constexpr platform::Color4B kHintColour{120, 240, 150, 255};
constexpr std::string_view kHintKey = "hint";
constexpr std::string_view kThinkingText = "提示：引擎思考中…";
constexpr std::string_view kNoHintText = "引擎没有找到着法";
constexpr int kHintZ = 3;

std::optional<board::Move> moveOf(engine::Move90 code) {
    if (code <= 0) return std::nullopt;
    const int from = code / 256, to = code % 256;
    const board::Move m{from % board::kCols, from / board::kCols, to % board::kCols,
                        to / board::kCols};
    if (from >= board::kRows * board::kCols || !board::onBoard(m)) return std::nullopt;
    return m;
}

}  // namespace

bool EndGame::isBusy() const {
    return EngineGameScene::isBusy() || (hint_ && hint_->pending());
}

void EndGame::buildHint(platform::Vec2 bgAt, float boardHeight) {
    const float s = scale();
    hint_ = std::make_unique<HintSearch>(std::make_unique<match::AIModelEngine>());
    hintMarks_ = addChild(HintMarks::create(res()), kHintZ);
    // On the line of the back button, clear of the title under it.
    hintLabel_ = app::addLabel(*this, res(), " ", {8, kHintColour},
                               {{bgAt.x, bgAt.y + 0.66f * boardHeight * s}, s, 202});
    hintLabel_->setName("hintText");
    schedule([this](float) { pollHint(); }, 0, std::string(kHintKey));
}

void EndGame::askHint() {
    const std::string position = game().GetFen();
    // The hint on show is still the one for this position: nothing new to count.
    if (position == hintFor_ && (hintMarks_->shown() || hint_->pending())) return;
    if (!game().acceptsTaps()) return;
    hintFor_ = position;
    hintMarks_->clear();
    hintLabel_->setString(kThinkingText);
    hint_->start(position, kLevel);
}

void EndGame::pollHint() {
    if (hintFor_.empty()) return;
    if (game().GetFen() != hintFor_) {
        // The user moved on: the hint belongs to a position that is gone.
        cancelHint();
        return;
    }
    const auto answer = hint_->take();
    if (!answer) return;
    const auto move = moveOf(*answer);
    board::BoardGrid grid = game().grid();
    int turn = game().sideToMove();
    if (!move || turn != game().userSide() ||
        !board::Rules(grid, turn).move(move->fromCol, move->fromRow, move->toCol, move->toRow)) {
        hintFor_.clear();
        hintLabel_->setString(" ");
        showToast(kNoHintText);
        return;
    }
    showHint(*move);
}

void EndGame::showHint(const board::Move& move) {
    hintMarks_->show(move, board().geometry());
    hintLabel_->setString("提示：" + records::chineseMoveText(game().grid(), move));
    if (!puzzle_) return;
    HintCounts counts = HintCounts::parse(store().getString(app::keys::kEndHints));
    counts.add(puzzleCollection(), puzzle_->level);
    store().setString(app::keys::kEndHints, counts.text());
}

void EndGame::cancelHint() {
    if (hint_) hint_->cancel();
    hintFor_.clear();
    if (hintMarks_) hintMarks_->clear();
    if (hintLabel_) hintLabel_->setString(" ");
}

}  // namespace endgame
