#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/hashtable.h"
#include "engine/types.h"

// Iterative-deepening alpha-beta over the engine's one position: principal-variation window,
// transposition table, null move with verification, check and single-reply extensions, the
// staged picker, a capture search with check evasions, and the repetition rulings. It stops
// at a node budget, a time budget, at depth 64, on a mate, or when another thread raises
// `_stopping`.
namespace engine {

inline constexpr int MAX_LINE = 64;
inline constexpr int MAX_ROOT_MOVES = 128;

// Stop modes of the deepening loop.
inline constexpr int MODE_TIME = 0;
inline constexpr int MODE_NODES = 2;

// A principal variation. Only the first `count` moves are ever read or copied: every search
// node holds one, and clearing all 64 slots each time cost more than the node's own work on
// the line.
struct tagLINE {
    int count = 0;
    std::array<EngineMove, MAX_LINE> moves;

    tagLINE() = default;
    tagLINE(const tagLINE& other) : count(other.count) { copy_moves(other); }
    tagLINE& operator=(const tagLINE& other) {
        count = other.count;
        copy_moves(other);
        return *this;
    }

  private:
    void copy_moves(const tagLINE& other) {
        const int n = count < 0 ? 0 : count > MAX_LINE ? MAX_LINE : count;
        for (int i = 0; i < n; ++i)
            moves[static_cast<std::size_t>(i)] = other.moves[static_cast<std::size_t>(i)];
    }
};

extern int _searchmode;
extern int _depthdest;
extern std::int64_t _nodesdest;
extern std::int64_t _nodeson;      // full-width nodes of depth 1 or more and capture-search nodes
extern std::int64_t _mainnodeson;  // full-width nodes only
extern int _depthon;
extern std::atomic<int> _stopping;  // the one flag another thread may set
extern std::int64_t _timestart;
extern std::int64_t _timedest;  // milliseconds, for MODE_TIME
extern std::array<EngineMove, MAX_ROOT_MOVES> _moves;
extern int _movescount;
extern int _rootval;
extern std::array<EngineMove, MAX_ROOT_MOVES> _arybanmoves;  // ends at the first 0
extern int _openbook;
extern int _quickmove;
extern int _random;
extern int _quiesfilter;

// Milliseconds on a steady clock, counted from the first call.
std::int64_t get_clock();

// Progress of a search, handed to the info writer.
enum class InfoKind { Book, Single, Iteration };
struct SearchInfo {
    InfoKind kind;
    int depth;
    int score;
    std::int64_t nodes;
    std::int64_t timems;
    const tagLINE& line;
};
using InfoWriter = void (*)(const SearchInfo& info, void* context);
// Replaces where progress lines go (the context is handed back to the writer); nullptr
// restores the engine's own lines on standard output.
void set_info_writer(InfoWriter writer, void* context = nullptr);
// The engine's own progress lines on standard output.
void write_info_default(const SearchInfo& info, void* context);

// Searches the current position; the out line holds the best move first (count 0 when the
// side to move has no move). Returns the score of the result.
int search_main(int maxdepth, tagLINE& line);
// One iteration over the root moves; 0 when the search was stopped.
int search_root(int depth, tagLINE& line);
int search_full(int depth, tagLINE& line, int alpha, int beta, int nonull);
int search_quies(int alpha, int beta);

int is_ban(EngineMove m);
// The line's moves, each as a blank and four characters; `text` needs 5 * count + 1 chars.
void line_string(const tagLINE& line, char* text);

// Status word of a move just made: 1 when the side now to move is in check, else minus the
// slot of the piece the move chases (quiet moves only), else 0.
int move_status(EngineMove m, int captured);
// The same, with the chase left as STATUS_CHASE_UNKNOWN for the repetition walk to settle.
int move_status_lazy(EngineMove m, int captured);

}  // namespace engine
