/*
 * Runs the level play on the engine's global state. initAIModel builds the tables and sets the
 * start position, and position keeps the text it read together with its serial. golevel and isend
 * call holdPosition first, so a worker thread gets the position that the main thread set. The
 * search takes its limits from globals, which golevel fills just before search_main.
 */
#include "engine/AIModel.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/hashtable.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/pregen.h"
#include "engine/repetition.h"
#include "engine/search.h"
#include "engine/zobrist.h"

namespace engine {

namespace {

// Powers of six from level 3 on: each level looks about one ply further.
constexpr std::array<long long, MAX_LEVEL + 1> kLevelNodes = {
    0, 216, 677, 7776, 46656, 279936, 1679616, 10077696, 60466176};

bool no_attackers() {
    return (_bitpeace & bit_both(_bitattack)) == 0;
}

// True when the history holds at least `plies` moves and the last `plies` captured nothing.
bool quiet_for(int plies) {
    // With _mvcc at 101 and plies at 100, entries 100 down to 1 are read; at 100 the history is
    // one move too short.
    if (_mvcc - 1 < plies) return false;
    for (int i = _mvcc - 1; i >= _mvcc - plies; --i) {
        if (_aryhispath[i].captured != 0) return false;
    }
    return true;
}

}  // namespace

long long level_nodes(int level) {
    return level >= MIN_LEVEL && level <= MAX_LEVEL ? kLevelNodes[level] : 0;
}

std::unique_ptr<AIModel> AIModel::initAIModel(std::string_view /*text*/) {
    pregen_all();  // both build their tables on the first call only
    init_zobtable();
    _random = 1;
    _openbook = 1;
    _quiesfilter = 0;
    _quickmove = 1;
    init_hashtable();
    auto model = std::unique_ptr<AIModel>(new AIModel());
    model->position(_startfen);
    return model;
}

int AIModel::getMyLevel() const {
    return level_;
}

// Stored unchecked; golevel returns no move for a level outside the range.
void AIModel::setMyLevel(int level) {
    level_ = level;
}

int AIModel::position(std::string_view text) {
    if (from_fen(text) == 0) return 0;
    // Reached only after a good read, so on a failure the bans, text and serial stay with the old
    // position.
    _arybanmoves.fill(0);
    position_ = text;
    serial_ = position_serial();
    return 1;
}

void AIModel::holdPosition() {
    if (position_serial() == serial_ || position_.empty()) return;
    if (from_fen(position_) == 0) return;  // read once already, so it cannot fail
    serial_ = position_serial();
}

Move90 AIModel::golevel(int* score) {
    holdPosition();
    _searchthreads = 1;
    _selective = 0;
    _searchmode = MODE_NODES;
    _depthdest = MAX_LINE;
    if (level_ < MIN_LEVEL || level_ > MAX_LEVEL) return NO_MOVE90;
    _nodesdest = kLevelNodes[level_];
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The flag may still be set from an earlier stop_, which would end this search at once.
    _stopping.store(0);
    tagLINE line;
    const int result = search_main(MAX_LINE, line);
    if (score != nullptr) *score = result;
    return line.count == 0 ? NO_MOVE90 : move_move90(line.moves[0]);
}

int AIModel::isend() {
    holdPosition();
    MoveList moves;
    const int count = generate_moves(moves.data(), GEN_ALL);
    const int mover = get_turn();
    for (int i = 0; i < count; ++i) {
        const EngineMove m = move_getmove(moves[i]);
        const int captured = make_move(m);
        // Generated moves can leave the mover's own king attacked, so each is tried on the board.
        // The move is taken back before the return, which leaves the position as it was.
        const bool safe = check_(mover) == 0;
        unmake_move(m, captured);
        if (safe) return 0;
    }
    return 1;
}

int AIModel::CheckResult() {
    if (isend() != 0) return 1;  // isend gives this thread the position first
    const int rule = isrule();
    // A ruling other than these three gives 0, and play goes on.
    return rule == RULE_QUIET_MOVES || rule == RULE_NO_ATTACKERS || rule == REP_EX_EQUAL ? -1 : 0;
}

Move90 AIModel::move_move90(EngineMove m) {
    // The engine's board has a margin of 3 before the grid: row 12, column 7 is index 9 * 9 + 4 =
    // 85. A move from there to row 11, column 7 (index 76) gives 85 * 256 + 76 = 21836.
    const auto index = [](EngineSquare sq) { return (row_(sq) - 3) * 9 + (col_(sq) - 3); };
    return index(last_(m)) * 256 + index(on_(m));
}

int isrule() {
    if (quiet_for(QUIET_MOVE_LIMIT)) return RULE_QUIET_MOVES;
    if (no_attackers()) return RULE_NO_ATTACKERS;
    return rep_status_ex(5);
}

void stop_() {
    _stopping.store(1);
}

}  // namespace engine
