#include "viewer/PositionAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "board/Rules.h"
#include "records/Notation.h"

namespace viewer {
namespace {

// Scores are in the engine's points (a soldier across the river is worth about 20, a chariot
// about 200); the bar reaches three quarters at about a knight up.
constexpr double kBarScale = 110.0;
constexpr int kEvenBelow = 15;
constexpr int kSlightlyBelow = 60;
constexpr int kClearlyBelow = 200;

int defaultThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 4);
}

}  // namespace

PositionAnalysis::PositionAnalysis(int threads)
    : threads_(threads > 0 ? threads : defaultThreads()) {}

bool PositionAnalysis::analyse(const board::Position& position, std::string input) {
    if (input.empty()) input = board::formatFen(position);
    // Under analysis still, or analysed to the end: nothing to do. The engine's text says the
    // position too.
    if (position_ && input_ == input) return true;
    // start() stops and joins the search before; the position is handed over as text, so the
    // worker never reads the board the viewer changes.
    position_ = position;
    input_ = std::move(input);
    if (analysis_.start(input_, threads_)) return true;
    position_.reset();
    input_.clear();
    return false;
}

void PositionAnalysis::stop() {
    analysis_.stop();
    position_.reset();
    input_.clear();
}

std::string analysisInput(const board::Position& start, std::span<const board::Move> moves,
                          const board::Position& position) {
    // The engine keeps a bounded history; a longer quiet stretch keeps its latest moves.
    constexpr std::size_t kMostMoves = 300;
    board::Position p = start;
    board::Position from = start;  // the position before moves[first]
    std::size_t first = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const board::Move& m = moves[i];
        const bool capture = p.grid[m.toRow][m.toCol] != board::kEmpty;
        if (!board::Rules(p.grid, p.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow))
            return board::formatFen(position);
        if (capture) {
            from = p;
            first = i + 1;
        }
    }
    if (p != position) return board::formatFen(position);
    for (; moves.size() - first > kMostMoves; ++first) {
        const board::Move& m = moves[first];
        board::Rules(from.grid, from.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
    }
    std::string text = board::formatFen(from);
    if (first < moves.size()) text += " moves";
    for (const board::Move& m : moves.subspan(first)) {
        text += ' ';
        text += board::formatMove(m);
    }
    return text;
}

bool PositionAnalysis::settled() const {
    return !running() || latest().depth >= kSettledDepth;
}

std::string analysisScoreText(const engine::AnalysisReport& report) {
    if (report.depth == 0) return {};
    std::string text = "深度 " + std::to_string(report.depth) + "  ";
    if (report.mate != 0) {
        const int moves = (std::abs(report.mate) + 1) / 2;
        return text + (report.mate > 0 ? "红方" : "黑方") + std::to_string(moves) + "步杀";
    }
    // The loser could go on only by checking or chasing for ever (长打), which the rules forbid.
    if (report.ruling != 0)
        return text + (report.ruling > 0 ? "红方胜（黑方长打）" : "黑方胜（红方长打）");
    const int score = report.score;
    const int size = std::abs(score);
    const char* side = score > 0 ? "红方" : "黑方";
    if (size < kEvenBelow) {
        text += "均势";
    } else {
        text += side;
        text += size < kSlightlyBelow ? "稍好" : size < kClearlyBelow ? "优势" : "大优";
    }
    return text + " " + (score > 0 ? "+" : "") + std::to_string(score);
}

std::optional<board::Move> move90ToBoard(engine::Move90 code) {
    if (code < 0) return std::nullopt;
    const int from = code / 256;
    const int to = code % 256;
    const board::Move m{from % board::kCols, from / board::kCols, to % board::kCols,
                        to / board::kCols};
    if (from >= board::kRows * board::kCols || !board::onBoard(m)) return std::nullopt;
    return m;
}

std::string analysisLineText(const board::Position& position, std::span<const engine::Move90> line,
                             std::size_t maxMoves) {
    board::Position p = position;
    board::Rules rules(p.grid, p.turn);
    std::string text;
    for (std::size_t i = 0; i < line.size() && i < maxMoves; ++i) {
        const auto m = move90ToBoard(line[i]);
        if (!m) break;
        const board::BoardGrid before = p.grid;
        if (!rules.move(m->fromCol, m->fromRow, m->toCol, m->toRow)) break;
        if (!text.empty()) text += ' ';
        text += records::chineseMoveText(before, *m);
    }
    return text;
}

double redShare(const engine::AnalysisReport& report) {
    if (report.mate != 0) return report.mate > 0 ? 1.0 : 0.0;
    if (report.ruling != 0) return report.ruling > 0 ? 1.0 : 0.0;
    return 1.0 / (1.0 + std::exp(-report.score / kBarScale));
}

}  // namespace viewer
