#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/PositionText.h"

namespace server {

class Database;

// The opening explorer's index: for every position the library's games passed through in
// their first plies, the moves played from it with the games behind each and how they ended.
// A position and its left-right mirror image are one entry, as the engine's book keeps them:
// the index stores the orientation with the smaller key and turns the moves round for the
// other. In a position that is its own mirror image a move and its mirror are one move, and
// the entry remembers which of the two was played more often, so that it is shown that way.

// Games are indexed up to this ply; past it nearly every position belongs to one game only.
inline constexpr int kOpeningPlies = 60;

// The index key of a position: the same for a position and its mirror image.
struct OpeningKey {
    std::int64_t key = 0;
    bool mirrored = false;   // the position is the mirror image of the stored orientation
    bool symmetric = false;  // the position is its own mirror image
};
OpeningKey openingKey(const board::Position& position);

// The same move with the files turned left to right.
board::Move mirrorFiles(const board::Move& move);

// One move from a position, in that position's orientation.
struct OpeningMove {
    board::Move move;
    std::int64_t games = 0;
    std::int64_t redWins = 0;
    std::int64_t draws = 0;
    std::int64_t blackWins = 0;
};

// Collects the main lines of games and writes the index.
class OpeningIndexBuilder {
  public:
    explicit OpeningIndexBuilder(int maxPlies = kOpeningPlies) : maxPlies_(maxPlies) {}

    // One game from `start`: its moves (applied with the board rules; the game counts up to
    // the first one they refuse) and its result (1 red won, 2 black won, 3 draw, else
    // unknown). A game that comes back to a position and plays the same move counts once.
    void addGame(const board::Position& start, std::span<const board::Move> moves, int result);
    // Takes over what another builder collected (builders of several threads, joined).
    void merge(OpeningIndexBuilder&& other);

    int games() const { return games_; }

    // One move of one position, summed over the games.
    struct Row {
        std::int64_t key = 0;
        std::uint16_t move = 0;  // in the stored orientation, as a Move90 code
        std::int32_t games = 0;
        std::int32_t redWins = 0;
        std::int32_t draws = 0;
        std::int32_t blackWins = 0;
        std::int32_t mirrored = 0;  // games that played the mirror image of `move`
    };
    // Every row, in key and move order.
    std::vector<Row> rows() const;

    // Replaces the whole index in `db` with `rows` (inside the caller's transaction) and
    // stamps it with the ply limit, so that a server with another limit builds it again.
    bool write(Database& db, const std::vector<Row>& rows) const;

  private:
    // One game's move from one position; summed into rows at the end, which is far cheaper
    // than a table of positions kept up to date game by game.
    struct Sample {
        std::int64_t key;
        std::uint16_t move;
        std::uint8_t result;
        bool mirrored;
    };

    int maxPlies_;
    int games_ = 0;
    std::vector<Sample> samples_;
};

// What building the index from the stored games took.
struct OpeningIndexReport {
    int games = 0;  // games from the standard start, indexed
    std::size_t positions = 0;
    std::size_t rows = 0;
    double seconds = 0;
};

// Builds the index again from every game stored in `db` that starts from the standard
// position (inside the caller's transaction); nothing when a read or write fails.
std::optional<OpeningIndexReport> rebuildOpeningIndex(Database& db, int maxPlies = kOpeningPlies);

// Whether `db` holds an index built with the current ply limit.
bool openingIndexCurrent(Database& db);

// The moves played from a position, in its own orientation, most played first; empty when
// no indexed game passed through it. Nothing when the read fails.
std::optional<std::vector<OpeningMove>> readOpeningMoves(Database& db,
                                                         const board::Position& position);

}  // namespace server
