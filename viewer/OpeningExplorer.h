#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "board/PositionText.h"

namespace viewer {

// One move of the server's answer: what master players chose from a position, the games
// behind it and how they ended.
struct ExplorerMove {
    board::Move move;
    int games = 0;
    int redWins = 0;
    int draws = 0;
    int blackWins = 0;
};

// One row of the explorer's list.
struct ExplorerRow {
    board::Move move;
    int games = 0;
    std::string moveText;   // "炮二平五"
    std::string countText;  // "1234局"
    std::string shareText;  // "红45% 和30% 黑25%"
    // The three shares of the games, 0..1, for the row's bar.
    float red = 0;
    float draw = 0;
    float black = 0;
};

// The rows of a position's moves, in the order given; a move the rules refuse in the position
// (an answer about another position) is left out.
std::vector<ExplorerRow> explorerRows(const board::Position& position,
                                      std::span<const ExplorerMove> moves);

// What the explorer knows of the position on show, and which positions it has asked about.
// Answers are kept by position, so stepping back and forth asks the server once per position;
// an answer that comes after the user moved on is kept for later and changes nothing on show.
class OpeningExplorer {
  public:
    enum class State { Idle, Waiting, Shown, NoGames, Failed };

    // The position on show is now `position`; true when it must be asked for (no answer kept
    // and no question out for it; one that went unanswered is asked again).
    bool show(const board::Position& position);
    // The server's moves for a position, or nothing when it could not answer.
    void answered(const board::Position& position, std::optional<std::vector<ExplorerMove>> moves);
    // Forgets the position on show (the explorer closed); kept answers stay.
    void hide();

    State state() const;
    const std::vector<ExplorerRow>& rows() const;
    // The games behind the position on show (the sum over its moves).
    int games() const;
    const std::optional<board::Position>& position() const { return position_; }

  private:
    struct Known {
        std::vector<ExplorerRow> rows;
        int games = 0;
    };
    const Known* known() const;
    std::string fenOnShow() const;

    std::optional<board::Position> position_;
    std::map<std::string, Known> answers_;  // by FEN
    std::set<std::string> asked_;           // questions out
    std::set<std::string> failed_;          // the last question about them went unanswered
};

}  // namespace viewer
