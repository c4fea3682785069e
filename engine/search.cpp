#include "engine/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/book.h"
#include "engine/evaluate.h"
#include "engine/hashtable.h"
#include "engine/helpers.h"
#include "engine/movegen.h"
#include "engine/picker.h"
#include "engine/position.h"
#include "engine/repetition.h"

namespace engine {

thread_local constinit int _searchmode = MODE_NODES;
thread_local constinit int _depthdest = MAX_LINE;
thread_local constinit std::int64_t _nodesdest = 0;
thread_local constinit std::int64_t _nodeson = 0;
thread_local constinit std::int64_t _mainnodeson = 0;
thread_local constinit int _depthon = 0;
thread_local constinit std::int64_t _timestart = 0;
thread_local constinit std::int64_t _timedest = 0;
thread_local constinit std::array<EngineMove, MAX_ROOT_MOVES> _moves{};
thread_local constinit int _movescount = 0;
thread_local constinit int _rootval = 0;
thread_local constinit int _searchthreads = 1;
thread_local constinit int _selective = 0;
int _openbook = 1;
int _quickmove = 1;
int _random = 1;
int _quiesfilter = 0;
MoveBans _arybanmoves{};
thread_local constinit const MoveBans* _threadbans = &_arybanmoves;
std::atomic<int> _stopping{0};
thread_local constinit std::atomic<int>* _threadstop = &_stopping;

namespace {

enum Bound : int { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// Scores of the repetition rulings: a plain repetition costs the root side a little; a
// forbidden perpetual is a loss just short of a mate.
constexpr int kRepetitionCost = 7;
constexpr int kNullMoveMaterial = 200;
constexpr int kNullNoVerifyMaterial = 400;
constexpr int kTimeCheckMask = 8191;

// The selective search's margins, in evaluation points (a rook is about 200, a pawn at home
// 10 to 20, a crossed one 40 to 80). Below kPruneDepth a node whose static score clears beta
// by the margin of its depth is cut, and a quiet move that cannot lift the score to alpha by
// the futility margin is not searched; beyond a few moves per depth the late quiet moves are
// not searched at all.
constexpr int kPruneDepth = 3;
constexpr std::array<int, kPruneDepth + 1> kReverseMargin = {0, 50, 100, 160};
constexpr std::array<int, kPruneDepth + 1> kFutilityMargin = {0, 70, 130, 200};
constexpr std::array<int, kPruneDepth + 1> kLateMoveCount = {0, 6, 10, 16};

// Late-move reductions by depth and by the number of moves searched before: the later and
// deeper a quiet move, the less likely it is the best, so it is first searched shallower.
struct ReductionTable {
    std::array<std::array<std::int8_t, 64>, 64> plies{};
    ReductionTable() {
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m)
                plies[d][m] = static_cast<std::int8_t>(0.75 + std::log(d) * std::log(m) / 2.25);
    }
};
const ReductionTable kReductions;

int late_move_reduction(int depth, int searched, bool pvnode) {
    const int r = kReductions.plies[std::min(depth, 63)][std::min(searched, 63)];
    return pvnode ? std::max(r - 1, 0) : r;
}

InfoWriter g_writer = write_info_default;
// Root noise for the calling thread's search: only the facade's own deepening asks for it.
thread_local constinit bool t_rootnoise = false;
void* g_writercontext = nullptr;

bool stopped() {
    return _threadstop->load(std::memory_order_relaxed) != 0;
}

void stop_search() {
    _threadstop->store(1, std::memory_order_relaxed);
}

// The child's table entry is fetched while the move's status is computed; the probe at the
// child is then no longer a cache miss.
void prefetch_entry(std::uint32_t key0 = _zobcurrent.key0) {
    prefetch_hash(key0);
}

int own_material() {
    return get_turn() == RED ? _redvl : _blackvl;
}

int repetition_score(int code) {
    switch (code) {
        case REP_DRAW:
            return (_distance & 1) != 0 ? kRepetitionCost : -kRepetitionCost;
        case REP_LOSS:
            return _distance - BAN_VALUE;
        case REP_WIN:
            return BAN_VALUE - _distance;
        default:
            return 0;
    }
}

void set_line(tagLINE& line, EngineMove first, const tagLINE& rest) {
    line.moves[0] = first;
    const int tail = std::min(rest.count, MAX_LINE - 1);
    std::copy_n(rest.moves.begin(), tail, line.moves.begin() + 1);
    line.count = tail + 1;
}

void single_move_line(tagLINE& line, EngineMove m) {
    line.count = 1;
    line.moves[0] = m;
}

// The node budget is read at every full-width node; the clock only every 8192 of them.
void test_budget() {
    if (_depthon < 2) return;
    if (_searchmode == MODE_NODES) {
        if (_nodeson >= _nodesdest) stop_search();
    } else if ((_mainnodeson & kTimeCheckMask) == 0 && get_clock() - _timestart > _timedest) {
        stop_search();
    }
}

// Legal moves at the root, counted up to two; `first` gets the first one.
int count_legal_upto_two(EngineMove& first) {
    tagSORT sort;
    sort_init(sort, 0);
    sort.killer1 = sort.killer2 = 0;
    const int mover = get_turn();
    int legal = 0;
    EngineMove m;
    while (legal < 2 && (m = sort_next(sort)) != 0) {
        const int captured = make_move(m);
        const bool ok = check_(mover) == 0;
        unmake_move(m, captured);
        if (!ok) continue;
        if (legal == 0) first = m;
        ++legal;
    }
    return legal;
}

// An iteration of the selective search starts with a window around the last score and widens
// it on the side it fails: most iterations then cut far more than a full window could.
constexpr int kAspirationDepth = 4;
constexpr int kAspirationWindow = 24;

int search_aspirated(int depth, tagLINE& line, int previous) {
    if (previous <= -WIN_VALUE || previous >= WIN_VALUE) return search_root(depth, line);
    int delta = kAspirationWindow;
    int alpha = previous - delta;
    int beta = previous + delta;
    for (;;) {
        line.count = 0;
        const int result = search_root_window(depth, line, alpha, beta);
        if (stopped()) return result;
        if (result <= alpha && alpha > -INFINITYA) {
            alpha = std::max(alpha - delta, -INFINITYA);
        } else if (result >= beta && beta < INFINITYA) {
            beta = std::min(beta + delta, INFINITYA);
        } else {
            return result;
        }
        delta *= 2;
        if (delta > 400) {
            alpha = -INFINITYA;
            beta = INFINITYA;
        }
    }
}

void report(InfoKind kind, int depth, int score, const tagLINE& line) {
    const SearchInfo info{kind, depth, score, _nodeson, get_clock() - _timestart, line};
    g_writer(info, g_writercontext);
}

// The deepening: clear the ordering tables, rank no root move yet, and search one ply deeper
// at a time until a budget, the depth limit or a mate ends it.
int deepen(int maxdepth, tagLINE& line, bool noise, InfoWriter writer, void* context) {
    t_rootnoise = noise;
    history_table().fill(0);
    for (auto& killers : _killertable) killers = {0, 0};
    _mainnodeson = 0;
    _movescount = generate_moves(_moves.data(), GEN_ALL);
    _rootval = 0;
    if (maxdepth <= 0) return 0;

    // Helpers only feed the shared table; the line and the score are this thread's.
    std::optional<SearchHelpers> helpers;
    if (_searchthreads > 1) helpers.emplace(_searchthreads - 1);
    const auto iteration = [&](int depth, int score, const tagLINE& work) {
        const std::int64_t nodes = _nodeson + (helpers ? helpers->nodes() : 0);
        const SearchInfo info{InfoKind::Iteration,      depth, score, nodes,
                              get_clock() - _timestart, work};
        writer(info, context);
    };

    tagLINE work;
    int depth = 1;
    _depthon = 1;
    int result = search_root(1, work);
    int previous = 0;
    for (;;) {
        if (stopped()) {
            if (work.count > 0) line = work;
            return previous;
        }
        if (work.count == 0) {
            line = work;
            return result;
        }
        iteration(depth, result, work);
        line = work;
        if (result < -WIN_VALUE || result > WIN_VALUE || depth >= _depthdest || depth >= maxdepth) {
            return result;
        }
        ++depth;
        _depthon = depth;
        work.count = 0;
        previous = result;
        result = _selective != 0 && depth >= kAspirationDepth
                     ? search_aspirated(depth, work, previous)
                     : search_root(depth, work);
    }
}

}  // namespace

std::int64_t get_clock() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point origin = clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - origin).count();
}

void set_info_writer(InfoWriter writer, void* context) {
    g_writer = writer != nullptr ? writer : write_info_default;
    g_writercontext = writer != nullptr ? context : nullptr;
}

void write_info_default(const SearchInfo& info, void* /*context*/) {
    char text[MAX_LINE * 5 + 1];
    line_string(info.line, text);
    switch (info.kind) {
        case InfoKind::Book:
            std::printf("info depth 0 score 0 pv%s\n", text);
            break;
        case InfoKind::Single:
            std::printf("info time 0 nodes 0\n");
            std::fflush(stdout);
            std::printf("info depth 1 score 0 pv%s\n", text);
            break;
        case InfoKind::Iteration: {
            const std::int64_t time = info.timems < 2 ? 1 : info.timems;
            std::printf("info time %lld nodes %lld nps %lld\n", static_cast<long long>(time),
                        static_cast<long long>(info.nodes),
                        static_cast<long long>(info.nodes * 1000 / time));
            std::fflush(stdout);
            std::printf("info depth %d score %d pv%s\n", info.depth, info.score, text);
            break;
        }
    }
    std::fflush(stdout);
}

int is_ban(EngineMove m) {
    for (const EngineMove banned : *_threadbans) {
        if (banned == 0) return 0;
        if (banned == m) return 1;
    }
    return 0;
}

void line_string(const tagLINE& line, char* text) {
    char* out = text;
    *out = '\0';
    for (int i = 0; i < line.count && i < MAX_LINE; ++i) {
        *out++ = ' ';
        move_uccimove(line.moves[i], out);
        out += 4;
    }
    *out = '\0';
}

int move_status(EngineMove m, int captured) {
    const int status = move_status_lazy(m, captured);
    return status == STATUS_CHASE_UNKNOWN ? -chased_(m) : status;
}

int move_status_lazy(EngineMove m, int captured) {
    if (gives_check(m) != 0) return 1;
    return captured == 0 ? STATUS_CHASE_UNKNOWN : 0;
}

int search_main(int maxdepth, tagLINE& line) {
    _timestart = get_clock();
    line.count = 0;
    _distance = 0;
    _nodeson = 0;
    if (_openbook != 0) {
        const EngineMove m = search_book();
        if (m != 0) {
            single_move_line(line, m);
            report(InfoKind::Book, 0, 0, line);
            return 0;
        }
    }
    if (_quickmove != 0) {
        EngineMove only = 0;
        if (count_legal_upto_two(only) == 1) {
            single_move_line(line, only);
            report(InfoKind::Single, 1, 0, line);
            return 0;
        }
    }
    return deepen(maxdepth, line, _random != 0, g_writer, g_writercontext);
}

int search_deepen(int maxdepth, tagLINE& line, InfoWriter writer, void* context) {
    _timestart = get_clock();
    line.count = 0;
    _distance = 0;
    _nodeson = 0;
    return deepen(maxdepth, line, false, writer != nullptr ? writer : write_info_default, context);
}

int search_root(int depth, tagLINE& line) {
    return search_root_window(depth, line, -INFINITYA, INFINITYA);
}

int search_root_window(int depth, tagLINE& line, int alpha, int beta) {
    sort_by_score(_moves.data(), 0, _movescount, 1);
    int best = -INFINITYA;
    tagLINE child;
    for (int i = 0; i < _movescount; ++i) {
        const EngineMove m = move_getmove(_moves[i]);
        if (is_ban(m) != 0) continue;
        const int mover = get_turn();
        const std::uint32_t key = _zobcurrent.key0;
        const int captured = make_move(m);
        if (check_(mover) != 0) {
            unmake_move(m, captured);
            continue;
        }
        const int status = move_status(m, captured);
        push_history(m, captured, status, key);
        // Never walk into a repetition that the rulings count as our own perpetual offence.
        if (rep_status() == REP_WIN) {
            unmake_move(m, captured);
            --_mvcc;
            continue;
        }
        ++_distance;
        const int newdepth = status == 1 ? depth : depth - 1;
        int v;
        child.count = 0;
        if (best == -INFINITYA) {
            v = -search_full(newdepth, child, -beta, -alpha, 1);
        } else {
            const int floor = std::max(alpha, best);
            v = -search_full(newdepth, child, -floor - 1, -floor, 0);
            if (v > floor && v < beta) v = -search_full(newdepth, child, -beta, -floor, 1);
        }
        unmake_move(m, captured);
        --_mvcc;
        --_distance;
        if (stopped()) return 0;
        if (v > best) {
            if (v >= -(WIN_VALUE - 1) && v <= WIN_VALUE - 1 && t_rootnoise) {
                v += (std::rand() & 7) - (std::rand() & 7);
            }
            best = v;
            set_line(line, m, child);
            _moves[i] = m | ((INFINITYA + _rootval) << 16);
            ++_rootval;
            if (v >= beta) break;
        }
    }
    return best;
}

int search_full(int depth, tagLINE& line, int alpha, int beta, int nonull) {
    line.count = 0;
    if (depth < 1) return search_quies(alpha, beta);
    if (stopped()) return 0;
    ++_mainnodeson;
    test_budget();
    ++_nodeson;
    if (stopped()) return 0;

    if (_distance - INFINITYA >= beta) return _distance - INFINITYA;
    if ((_bitpeace & bit_both(_bitattack)) == 0) return 0;
    if (const int code = rep_status(); code != REP_NONE) return repetition_score(code);
    if (_distance > MAX_LINE - 1) return evaluate_(alpha, beta);

    EngineMove hashmove = 0;
    if (const int v = probe_hash(alpha, beta, depth, hashmove); v > -INFINITYA) return v;
    // The table move is searched first, mostly after the null move's subtree: its child's
    // entry has time to arrive. (A move from a colliding key only costs a wasted fetch.)
    if (hashmove != 0 && depth >= 2) prefetch_entry(key0_after(hashmove));

    tagLINE child;
    const bool inCheck = in_check_by_history();
    const bool selective = _selective != 0;
    const bool pvnode = beta - alpha > 1;
    // Pruning by the static score only where no mate is at stake and no line is being built.
    const bool prunable = selective && !inCheck && !pvnode && beta < WIN_VALUE &&
                          alpha > -WIN_VALUE && depth <= kPruneDepth;
    const int staticeval = prunable ? evaluate_(-INFINITYA, INFINITYA) : 0;
    if (prunable && staticeval - kReverseMargin[depth] >= beta)
        return staticeval - kReverseMargin[depth];

    if (nonull == 0 && !inCheck && own_material() > kNullMoveMaterial) {
        const std::uint32_t key = _zobcurrent.key0;
        change_side();
        if (depth >= 4) prefetch_entry();  // the reply search probes from depth 1 on
        ++_distance;
        push_history(0, 0, 0, key);
        // The selective search passes deeper the deeper the node: a pass that still holds
        // beta a few plies shallower rarely misleads.
        const int nulldepth = selective ? depth - 3 - depth / 4 : depth - 3;
        const int v = -search_full(nulldepth, child, -beta, 1 - beta, 1);
        change_side();
        --_mvcc;
        --_distance;
        if (stopped()) return 0;
        if (v >= beta) {
            if (own_material() > kNullNoVerifyMaterial) {
                record_hash(BOUND_LOWER, v, std::max(depth, 3), 0);
                return v;
            }
            // With little material a pass can be the best move (zugzwang), so confirm the
            // cut-off with a shallower search of our own moves.
            const int verified = search_full(depth - 2, child, beta - 1, beta, 1);
            if (stopped()) return 0;
            if (verified >= beta) {
                record_hash(BOUND_LOWER, v, std::max(depth, 2), 0);
                return v;
            }
        }
    }

    // Without a table move the ordering is poor: a selective search spends one ply less here
    // and leaves the table move for the next iteration.
    if (selective && hashmove == 0 && depth >= 4 && !inCheck) --depth;

    tagSORT sort;
    const int single = sort_init(sort, hashmove);
    int searched = 0;
    // The quiet moves searched here, which a quiet cut-off of the selective search marks down.
    std::array<EngineMove, 64> quiets;
    int quietcount = 0;
    int best = -INFINITYA;
    int bound = BOUND_UPPER;
    EngineMove bestmove = 0;
    bool pvfound = false;
    const int mover = get_turn();
    EngineMove m;
    while ((m = sort_next(sort)) != 0) {
        const std::uint32_t key = _zobcurrent.key0;
        // The next sibling's entry is fetched while this move's subtree is searched, which
        // hides the memory latency of its probe entirely.
        if (EngineMove next = 0; depth >= 2 && sort_peek(sort, next) && next != 0)
            prefetch_entry(key0_after(next));
        const int captured = make_move(m);
        // A child below depth 1 goes straight to the quiescence search, which never probes.
        if (depth >= 2 || single != 0) prefetch_entry();
        if (sort.movephase != PHASE_GEN_CAPTURES && !inCheck && exposes_king(m, mover) != 0) {
            unmake_move(m, captured);
            continue;
        }
        const int status = move_status_lazy(m, captured);
        const bool late = selective && captured == 0 && status != 1 && !inCheck &&
                          sort.movephase == PHASE_REST && searched > 0;
        if (late && prunable &&
            (searched >= kLateMoveCount[depth] || staticeval + kFutilityMargin[depth] <= alpha)) {
            unmake_move(m, captured);
            best = std::max(best, std::min(staticeval + kFutilityMargin[depth], alpha));
            continue;
        }
        push_history(m, captured, status, key);
        ++_distance;
        ++searched;
        if (selective && captured == 0 && quietcount < static_cast<int>(quiets.size()))
            quiets[static_cast<std::size_t>(quietcount++)] = m;
        const int newdepth = (status == 1 || single != 0) ? depth : depth - 1;
        int v = 0;
        // A late move that fails low at a reduced depth stays refuted; one that does not is
        // searched again at the full depth.
        bool refuted = false;
        if (late && depth >= 3 && searched > (pvnode ? 4 : 2)) {
            const int r = std::min(late_move_reduction(depth, searched, pvnode), newdepth - 1);
            if (r > 0) {
                v = -search_full(newdepth - r, child, -alpha - 1, -alpha, 0);
                refuted = v <= alpha;
            }
        }
        if (!refuted && pvfound) {
            v = -search_full(newdepth, child, -alpha - 1, -alpha, 0);
            if (v > alpha && v < beta) v = -search_full(newdepth, child, -beta, -alpha, 0);
        } else if (!refuted) {
            v = -search_full(newdepth, child, -beta, -alpha, 0);
        }
        unmake_move(m, captured);
        --_distance;
        --_mvcc;
        if (stopped()) return 0;
        if (v > best) {
            best = v;
            if (v >= beta) {
                bound = BOUND_LOWER;
                bestmove = m;
                break;
            }
            if (v > alpha) {
                set_line(line, m, child);
                alpha = v;
                bound = BOUND_EXACT;
                bestmove = m;
                pvfound = true;
            }
        }
    }

    if (best == -INFINITYA) {
        line.count = 0;
        return _distance - INFINITYA;
    }
    if (bound == BOUND_UPPER) {
        record_hash(BOUND_UPPER, best, depth, single != 0 ? single : hashmove);
    } else {
        record_hash(bound, best, depth, bestmove);
    }
    // Captures are ordered by their victims already; only quiet best moves teach the tables.
    if (bestmove != 0 && sort.movephase != PHASE_GOOD_CAPTURES &&
        !(sort.movephase == PHASE_GEN_CAPTURES && good_cap(bestmove) != 0)) {
        history_table()[bestmove] += depth * depth;
        if (bound == BOUND_LOWER) {
            for (int i = 0; i < quietcount; ++i)
                if (quiets[static_cast<std::size_t>(i)] != bestmove)
                    history_table()[quiets[static_cast<std::size_t>(i)]] -= depth * depth;
        }
        auto& killers = _killertable[_distance];
        if (killers[0] != bestmove) {
            killers[1] = killers[0];
            killers[0] = bestmove;
        }
    }
    return best;
}

int search_quies(int alpha, int beta) {
    ++_nodeson;
    if (_distance - INFINITYA >= beta) return _distance - INFINITYA;
    if (const int code = rep_status(); code != REP_NONE) return repetition_score(code);
    if (_distance >= MAX_LINE) return evaluate_(alpha, beta);

    int best = -INFINITYA;
    std::array<EngineMove, MAX_MOVES> list;
    std::array<int, MAX_MOVES> scores;
    int historyfrom = MAX_MOVES;  // evasions from here on are ordered by history as they go
    int count;
    const bool inCheck = in_check_by_history();
    if (inCheck) {
        // Every evasion is searched: standing pat is no option in check.
        const int captures = generate_moves(list.data(), GEN_CAPTURES);
        set_mvvlva(list.data(), captures);
        const int scored = sort_by_score(list.data(), 0, captures, 1);
        for (int i = scored; i < captures; ++i) list[i] = move_getmove(list[i]);
        count = captures + generate_moves(list.data() + captures, GEN_QUIET);
        for (int i = scored; i < count; ++i) scores[i] = history_table()[move_getmove(list[i])];
        historyfrom = scored;
    } else {
        const int v = evaluate_(alpha, beta);
        if (v >= beta) return v;
        best = v;
        alpha = std::max(alpha, v);
        count = generate_moves(list.data(), GEN_CAPTURES);
        set_mvvlva(list.data(), count);
        const int worthwhile = sort_by_score(list.data(), 0, count, _quiesfilter + 1);
        if (count != 1) count = worthwhile;
    }

    const int mover = get_turn();
    for (int i = 0; i < count; ++i) {
        if (i >= historyfrom) {
            historyfrom = history_pick(list.data(), scores.data(), i, count) ? i + 1 : count;
        }
        const EngineMove m = move_getmove(list[i]);
        // Most candidate evasions leave the general attacked: they are tried on a scratch move
        // first, which skips the key and the sums.
        if (inCheck && (may_answer_check(m) == 0 || leaves_king_attacked(m) != 0)) continue;
        const std::uint32_t key = _zobcurrent.key0;
        const int captured = make_move(m);
        ++_distance;
        if (!inCheck && exposes_king(m, mover) != 0) {
            unmake_move(m, captured);
            --_distance;
            continue;
        }
        push_history(m, captured, gives_check(m), key);
        const int v = -search_quies(-beta, -alpha);
        unmake_move(m, captured);
        --_mvcc;
        --_distance;
        if (v > best) {
            if (v >= beta) return v;
            best = v;
            alpha = std::max(alpha, v);
        }
    }
    return best == -INFINITYA ? _distance - INFINITYA : best;
}

}  // namespace engine
