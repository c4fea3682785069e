#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/book.h"
#include "engine/zobrist.h"

// Collects (position, move) statistics from master games and turns them into a sorted book
// table. Positions are replayed with the engine's own position code, so every lock is exactly
// the key the lookup will compute. A position and its mirror image share one group: the lookup
// tries the mirror, so one orientation suffices.
namespace bookgen {

struct Options {
    int max_plies = 30;         // collect the positions before plies 1..max_plies
    int min_games = 5;          // a move needs this many games behind it
    double score_margin = 0.2;  // and may score at most this far below its side's average
};

struct Summary {
    int games = 0;           // games replayed
    int bad_lines = 0;       // lines without a readable result or first move
    int cut_short = 0;       // games stopped at an unreadable or illegal move
    int positions = 0;       // distinct positions collected
    double red_score = 0;    // average result of red's collected moves, 0..1
    double black_score = 0;  // the same for black
    int lock_clashes = 0;    // kept positions dropped because another one had their lock
};

class BookBuilder {
  public:
    explicit BookBuilder(Options options = {});

    // Adds one game: a result ("1-0", "0-1", "1/2-1/2") and the moves from the start position
    // in coordinate text. Returns false for a line that holds no game; a game with a bad move
    // counts up to that move.
    bool add_game(std::string_view line);

    // The book: the start position's fixed entries and every kept move of the other
    // positions, sorted by lock, then by move, within the lookup's limits.
    std::vector<engine::tagBOOK> build();

    const Summary& summary() const { return summary_; }
    const Options& options() const { return options_; }

  private:
    struct Key96 {
        std::uint32_t lock, key1, key0;
        bool operator==(const Key96&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key96& k) const {
            return (std::size_t{k.key0} << 32) ^ k.key1 ^ (std::size_t{k.lock} << 7);
        }
    };
    struct MoveStats {
        std::uint16_t word = 0;  // the move as seen in the stored orientation
        int games = 0;
        double points = 0;  // 1 per win, 0.5 per draw, for the side that played it
    };
    struct PositionStats {
        std::uint32_t lock = 0;
        bool symmetric = false;  // left-right symmetric: a move and its mirror are one move
        bool red_to_move = false;
        std::vector<MoveStats> moves;
    };

    void record(double points_for_mover, engine::EngineMove m);
    std::vector<engine::tagBOOK> entries_of(const PositionStats& pos, double side_average) const;

    Options options_;
    Summary summary_;
    std::unordered_map<Key96, PositionStats, KeyHash> positions_;
    std::vector<std::pair<Key96, std::uint16_t>> seen_in_game_;
    std::optional<engine::tagZOBRIST> start_key_;
};

}  // namespace bookgen
