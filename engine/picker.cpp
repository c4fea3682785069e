#include "engine/picker.h"

#include <algorithm>
#include <utility>

#include "engine/hashtable.h"
#include "engine/movegen.h"
#include "engine/position.h"

namespace engine {

HistoryTable _historytable{};
thread_local constinit HistoryTable* _threadhistory = &_historytable;
thread_local constinit std::array<std::array<EngineMove, 2>, MAX_DISTANCE> _killertable{};

namespace {

int history_of(EngineMove m) {
    return history_table()[move_getmove(m)];
}

// Placing the legal evasions: the first three slots are reserved for the hash move and the
// killers, so they come out first without a second pass.
int place_evasions(tagSORT& sort) {
    std::array<EngineMove, MAX_MOVES> generated;
    const int n = generate_moves(generated.data(), GEN_ALL);
    sort.list[0] = sort.list[1] = sort.list[2] = 0;
    sort.count = 3;
    int placed = 0;
    EngineMove only = 0;
    for (int i = 0; i < n; ++i) {
        const EngineMove m = move_getmove(generated[i]);
        if (m == sort.hashmove) {
            sort.list[0] = m;
        } else {
            if (may_answer_check(m) == 0 || leaves_king_attacked(m) != 0) continue;
            if (m == sort.killer1) {
                sort.list[1] = m;
            } else if (m == sort.killer2) {
                sort.list[2] = m;
            } else {
                sort.list[sort.count++] = m;
            }
        }
        ++placed;
        only = m;
    }
    for (int i = 3; i < sort.count; ++i) sort.historyscores[i] = history_of(sort.list[i]);
    sort.historyfrom = 3;
    return placed == 1 ? only : 0;
}

}  // namespace

bool history_pick(EngineMove* list, int* scores, int i, int count) {
    if (i >= count) return false;
    // The highest score first (a loop the compiler runs several lanes wide), then the first
    // place holding it: the same pick as one scan keeping the first maximum.
    int top = scores[i];
    for (int j = i + 1; j < count; ++j) top = std::max(top, scores[j]);
    if (top == 0) return false;
    int best = i;
    while (scores[best] != top) ++best;
    std::swap(list[i], list[best]);
    std::swap(scores[i], scores[best]);
    return true;
}

int sort_by_score(EngineMove* list, int from, int count, int floor) {
    for (int i = from; i < count; ++i) {
        // As in history_pick: the top score, then the first place holding it.
        int top = move_getval(list[i]);
        for (int j = i + 1; j < count; ++j) top = std::max(top, move_getval(list[j]));
        if (top < floor) return i;
        int best = i;
        while (move_getval(list[best]) != top) ++best;
        std::swap(list[i], list[best]);
    }
    return count;
}

void sort_by_history(EngineMove* list, int from, int count) {
    // The scores are read once: the table is large and each lookup is a likely cache miss.
    std::array<int, MAX_MOVES> scores;
    for (int i = from; i < count; ++i) scores[i] = history_of(list[i]);
    for (int i = from; i < count; ++i) {
        int best = i;
        for (int j = i + 1; j < count; ++j) {
            if (scores[j] > scores[best]) best = j;
        }
        if (scores[best] == 0) return;
        std::swap(list[i], list[best]);
        std::swap(scores[i], scores[best]);
    }
}

int sort_init(tagSORT& sort, EngineMove hashmove) {
    const int distance = _distance < MAX_DISTANCE ? _distance : MAX_DISTANCE - 1;
    sort.killer1 = _killertable[distance][0];
    sort.killer2 = _killertable[distance][1];
    sort.index = 0;
    sort.count = 0;
    sort.goodcount = 0;
    sort.killer1seen = sort.killer2seen = 0;
    sort.historyfrom = MAX_MOVES;
    sort.held = false;
    if (!in_check_by_history()) {
        sort.phase = PHASE_HASH;
        // A table move comes from another position when the key words collide; playing it
        // unchecked could move a piece that is not there.
        sort.hashmove = (hashmove != 0 && legal_move(hashmove)) ? hashmove : 0;
        return 0;
    }
    sort.hashmove = hashmove;
    const int only = place_evasions(sort);
    sort.hashmove = sort.killer1 = sort.killer2 = 0;
    sort.phase = PHASE_REST;
    return only;
}

namespace {

EngineMove pick(tagSORT& sort) {
    switch (sort.phase) {
        case PHASE_HASH:
            sort.phase = PHASE_GEN_CAPTURES;
            if (sort.hashmove != 0) return sort.hashmove;
            [[fallthrough]];
        case PHASE_GEN_CAPTURES:
            sort.phase = PHASE_GOOD_CAPTURES;
            sort.count = generate_moves(sort.list.data(), GEN_CAPTURES);
            set_mvvlva(sort.list.data(), sort.count);
            sort.goodcount = sort_by_score(sort.list.data(), 0, sort.count, 2);
            sort.index = 0;
            [[fallthrough]];
        case PHASE_GOOD_CAPTURES:
            while (sort.index < sort.goodcount) {
                const EngineMove m = move_getmove(sort.list[sort.index++]);
                if (m == sort.hashmove) continue;
                if (m == sort.killer1) sort.killer1seen = 1;
                if (m == sort.killer2) sort.killer2seen = 1;
                return m;
            }
            sort.phase = PHASE_KILLER1;
            [[fallthrough]];
        case PHASE_KILLER1:
            sort.phase = PHASE_KILLER2;
            if (!sort.killer1seen && sort.killer1 != 0 && sort.killer1 != sort.hashmove &&
                legal_move(sort.killer1)) {
                return sort.killer1;
            }
            [[fallthrough]];
        case PHASE_KILLER2:
            sort.phase = PHASE_GEN_QUIETS;
            if (!sort.killer2seen && sort.killer2 != 0 && sort.killer2 != sort.hashmove &&
                legal_move(sort.killer2)) {
                return sort.killer2;
            }
            [[fallthrough]];
        case PHASE_GEN_QUIETS: {
            sort.phase = PHASE_REST;
            const int captures = sort.count;
            sort.count += generate_moves(sort.list.data() + captures, GEN_QUIET);
            const int scored = sort_by_score(sort.list.data(), sort.goodcount, captures, 1);
            for (int i = scored; i < captures; ++i) sort.list[i] = move_getmove(sort.list[i]);
            for (int i = scored; i < sort.count; ++i)
                sort.historyscores[i] = history_of(sort.list[i]);
            sort.historyfrom = scored;
        }
            [[fallthrough]];
        case PHASE_REST:
            while (sort.index < sort.count) {
                if (sort.index >= sort.historyfrom) {
                    // One selection step at a time: the order of a full sort by history, paid
                    // only for the moves actually returned.
                    sort.historyfrom = history_pick(sort.list.data(), sort.historyscores.data(),
                                                    sort.index, sort.count)
                                           ? sort.index + 1
                                           : sort.count;
                }
                const EngineMove m = move_getmove(sort.list[sort.index++]);
                if (m == 0 || m == sort.hashmove || m == sort.killer1 || m == sort.killer2) {
                    continue;
                }
                return m;
            }
            return 0;
        default:
            return 0;
    }
}

// True when the next pick only walks lists already ordered or scored.
bool picks_from_lists(const tagSORT& sort) {
    if (sort.phase == PHASE_REST) return true;
    if (sort.phase != PHASE_GOOD_CAPTURES) return false;
    for (int i = sort.index; i < sort.goodcount; ++i)
        if (move_getmove(sort.list[i]) != sort.hashmove) return true;
    return false;
}

}  // namespace

EngineMove sort_next(tagSORT& sort) {
    if (sort.held) {
        sort.held = false;
        sort.movephase = sort.heldphase;
        return sort.heldmove;
    }
    const EngineMove m = pick(sort);
    sort.movephase = sort.phase;
    return m;
}

bool sort_peek(tagSORT& sort, EngineMove& next) {
    if (!sort.held) {
        if (!picks_from_lists(sort)) return false;
        sort.heldmove = pick(sort);
        sort.heldphase = sort.phase;
        sort.held = true;
    }
    next = sort.heldmove;
    return true;
}

}  // namespace engine
