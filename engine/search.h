#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/hashtable.h"
#include "engine/types.h"

// Iterative-deepening alpha-beta over the calling thread's position: principal-variation window,
// transposition table, null move with verification, check and single-reply extensions, the
// staged picker, a capture search with check evasions, and the repetition rulings; when the
// thread asks for it (`_selective`), also late-move reductions, pruning by the static score near
// the leaves and aspiration windows. It stops at a node budget, a time budget, at depth 64, on
// a mate, or when another thread raises the thread's stop flag (`_stopping` for the facade's
// searches).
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

// Limits and counters of the calling thread's search: each searching thread has its own (the
// facade and the command line set them on the thread that searches).
extern thread_local constinit int _searchmode;
extern thread_local constinit int _depthdest;
extern thread_local constinit std::int64_t _nodesdest;
extern thread_local constinit std::int64_t
    _nodeson;  // full-width nodes of depth 1 or more and capture-search nodes
extern thread_local constinit std::int64_t _mainnodeson;  // full-width nodes only
extern thread_local constinit int _depthon;
extern thread_local constinit std::int64_t _timestart;
extern thread_local constinit std::int64_t _timedest;  // milliseconds, for MODE_TIME
extern thread_local constinit std::array<EngineMove, MAX_ROOT_MOVES> _moves;
extern thread_local constinit int _movescount;
extern thread_local constinit int _rootval;
// Threads the calling thread's searches run on, itself included; 1 (the default, and always
// for the level play) searches alone.
extern thread_local constinit int _searchthreads;
// 1: the calling thread's searches are selective (late moves reduced, hopeless quiet moves
// near the leaves pruned, deeper null moves), which reaches much deeper in the same time for
// analysis and timed play. 0 (the default, and always for the level play and `bench`): every
// move is searched to full depth, so a level's node budget buys the strength it always has.
extern thread_local constinit int _selective;

// The facade's options, for the whole process: book, single-reply shortcut, root noise and the
// capture search's floor. Only search_main reads the first three.
extern int _openbook;
extern int _quickmove;
extern int _random;
extern int _quiesfilter;
using MoveBans = std::array<EngineMove, MAX_ROOT_MOVES>;
extern MoveBans _arybanmoves;  // ends at the first 0
// The bans the calling thread's root honours: `_arybanmoves` unless the thread was given
// others (a search's helpers take a copy of their caller's, an analysis has none).
extern thread_local constinit const MoveBans* _threadbans;

// The facade's stop request, which another thread may raise at any time.
extern std::atomic<int> _stopping;
// The flag the calling thread's search stops at: `_stopping` unless the thread was given one
// of its own (a search's helper threads share theirs, an analysis has its own).
extern thread_local constinit std::atomic<int>* _threadstop;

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
// The iterative deepening of search_main alone, without the book, the single-reply shortcut
// and the root noise; each finished iteration goes to `writer`. With _searchthreads above 1, helper
// threads search the same position alongside until it returns.
int search_deepen(int maxdepth, tagLINE& line, InfoWriter writer, void* context);
// One iteration over the root moves; 0 when the search was stopped.
int search_root(int depth, tagLINE& line);
// The same within the window (alpha, beta): a score at or below alpha is an upper bound (the
// line then holds the move that came closest), one at or above beta a lower bound.
int search_root_window(int depth, tagLINE& line, int alpha, int beta);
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
