#include "engine/book.h"

#include <algorithm>
#include <cstdlib>

#include "engine/movegen.h"
#include "engine/position.h"

namespace engine {
namespace {

std::span<const tagBOOK> entries_of(std::span<const tagBOOK> book, std::uint32_t lock) {
    auto lower = std::lower_bound(book.begin(), book.end(), lock,
                                  [](const tagBOOK& e, std::uint32_t l) { return e.lock < l; });
    auto upper = lower;
    while (upper != book.end() && upper->lock == lock) ++upper;
    return {lower, upper};
}

}  // namespace

tagZOBRIST mirrored_key() {
    tagZOBRIST key;
    if (_turn == BLACK) key = _zobplayer;
    for (int n = 1; n <= 32; ++n)
        if (const EngineSquare sq = _arypeacepos[n]; sq != 0)
            zob_xor(key, zob_piece(_arypq[n], mirror_pos(sq)));
    return key;
}

int compare_book(const tagBOOK& a, const tagBOOK& b) {
    if (a.lock < b.lock) return -1;
    return a.lock > b.lock ? 1 : 0;
}

EngineMove mirror_move(EngineMove m) {
    return make_move_word(mirror_pos(last_(m)), mirror_pos(on_(m)));
}

BookChoice book_candidates(std::span<const tagBOOK> book) {
    BookChoice choice;
    std::span<const tagBOOK> found = entries_of(book, _zobcurrent.key2);
    if (found.empty()) {
        found = entries_of(book, mirrored_key().key2);
        if (found.empty()) return choice;
        choice.mirrored = true;
    }
    for (const tagBOOK& e : found) {
        if (static_cast<int>(choice.candidates.size()) == MAX_BOOK_CANDIDATES) break;
        EngineMove m = book_move(e.move);
        if (choice.mirrored) m = mirror_move(m);
        // A key collision or a corrupt entry must never make the engine play an illegal move.
        if (!legal_move(m) || leaves_king_attacked(m)) continue;
        choice.candidates.push_back({m, e.weight});
        choice.total += e.weight;
    }
    return choice;
}

EngineMove search_book(std::span<const tagBOOK> book) {
    const BookChoice choice = book_candidates(book);
    if (choice.total == 0) return 0;
    std::rand();  // the first draw after seeding follows the clock too closely
    int r = std::rand() % choice.total;
    for (const BookCandidate& c : choice.candidates) {
        r -= c.weight;
        if (r < 0) return c.move;
    }
    return choice.candidates.back().move;
}

BookStats book_stats(std::span<const tagBOOK> book) {
    BookStats stats;
    stats.entries = static_cast<int>(book.size());
    for (std::size_t i = 0; i < book.size();) {
        std::size_t j = i;
        while (j < book.size() && book[j].lock == book[i].lock) ++j;
        ++stats.locks;
        stats.largest_group = std::max(stats.largest_group, static_cast<int>(j - i));
        i = j;
    }
    return stats;
}

}  // namespace engine
