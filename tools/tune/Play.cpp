/*
 * Plays a game by replaying the whole move list into the engine before each search and then asking
 * it for one move. The hash tables are allocated once and reused from game to game. play points
 * the engine's thread pointers at this object and at the caller's tables, and the destructor
 * points them back, so a player belongs to the one thread that makes, uses and destroys it.
 */
#include "tools/tune/Play.h"

#include "engine/position.h"
#include "engine/search.h"
#include "tools/engine/GameRuling.h"

namespace tune {

namespace {

constexpr int kTableEntries = 1 << 17;  // 4 MB a side: enough for a few ten thousand nodes

std::string text_of(const std::vector<std::string>& moves) {
    std::string text = engine::_startfen;
    if (!moves.empty()) text += " moves";
    for (const std::string& m : moves) text += " " + m;
    return text;
}

}  // namespace

GamePlayer::GamePlayer(long long nodes, int maxPlies)
    : nodes_(nodes), maxPlies_(maxPlies), history_(std::make_unique<engine::HistoryTable>()) {
    for (engine::HashBlock& t : tables_) t.allocate(kTableEntries);
}

// After play the engine still points at members of this object and at the caller's tables, so the
// pointers return to the globals before those are gone.
GamePlayer::~GamePlayer() {
    engine::use_hashtable(nullptr);
    engine::_threadhistory = &engine::_historytable;
    engine::_threadstop = &engine::_stopping;
    engine::_threadpst = &engine::_pstables;
}

double GamePlayer::play(const engine::PieceSquareTables& red,
                        const engine::PieceSquareTables& black,
                        const std::vector<std::string>& opening) {
    // This thread's searches are its own: a budget reached here stops nobody else.
    engine::_threadstop = &stop_;
    engine::_threadhistory = history_.get();
    // The two sides may swap tables between games, so scores stored in the last game would mislead
    // this one.
    for (engine::HashBlock& t : tables_) t.clear();
    std::vector<std::string> moves = opening;
    for (;;) {
        const bool redToMove = moves.size() % 2 == 0;
        // Red moves on an even count. Tables and hash table change together, because the stored
        // scores come from one side's tables.
        engine::_threadpst = redToMove ? &red : &black;
        engine::use_hashtable(&tables_[redToMove ? 0 : 1]);
        if (engine::from_fen(text_of(moves)) == 0) return 0.5;  // cannot happen: all legal
        if (const auto ruling = tools::judge_position()) {
            return ruling->winner == tools::Winner::Red     ? 1.0
                   : ruling->winner == tools::Winner::Black ? 0.0
                                                            : 0.5;
        }
        // Tested after the ruling, so a game decided exactly at the limit keeps its result.
        if (static_cast<int>(moves.size()) >= maxPlies_) return 0.5;
        engine::_searchmode = engine::MODE_NODES;
        engine::_depthdest = engine::MAX_LINE;
        engine::_nodesdest = nodes_;
        engine::_searchthreads = 1;
        stop_.store(0);
        engine::tagLINE line;
        engine::search_main(engine::MAX_LINE, line);
        if (line.count == 0) return redToMove ? 0.0 : 1.0;
        moves.push_back(engine::move_text(line.moves[0]));
    }
}

}  // namespace tune
