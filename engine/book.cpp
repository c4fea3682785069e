#include "engine/book.h"

#include <algorithm>
#include <cstdlib>

#include "engine/movegen.h"
#include "engine/position.h"

namespace engine {
namespace {

constexpr int MAX_CANDIDATES = 128;

struct Candidate {
    EngineMove move;
    int weight;
};

// Key word 2 of the position turned left to right.
std::uint32_t mirrored_lock() {
    std::uint32_t lock = _turn == BLACK ? _zobplayer.key2 : 0;
    for (EngineSquare sq = 51; sq <= 203; ++sq)
        if (const int k = _aryposqiz[sq]; k != 0) lock ^= zob_piece(k, mirror_pos(sq)).key2;
    return lock;
}

std::span<const tagBOOK> entries_of(std::span<const tagBOOK> book, std::uint32_t lock) {
    auto lower = std::lower_bound(book.begin(), book.end(), lock,
                                  [](const tagBOOK& e, std::uint32_t l) { return e.lock < l; });
    auto upper = lower;
    while (upper != book.end() && upper->lock == lock) ++upper;
    return {lower, upper};
}

}  // namespace

int compare_book(const tagBOOK& a, const tagBOOK& b) {
    if (a.lock < b.lock) return -1;
    return a.lock > b.lock ? 1 : 0;
}

EngineMove mirror_move(EngineMove m) {
    return make_move_word(mirror_pos(last_(m)), mirror_pos(on_(m)));
}

EngineMove search_book() {
    return search_book(_arybook);
}

EngineMove search_book(std::span<const tagBOOK> book) {
    bool mirrored = false;
    std::span<const tagBOOK> found = entries_of(book, _zobcurrent.key2);
    if (found.empty()) {
        found = entries_of(book, mirrored_lock());
        if (found.empty()) return 0;
        mirrored = true;
    }
    std::array<Candidate, MAX_CANDIDATES> candidates{};
    int count = 0;
    int total = 0;
    for (const tagBOOK& e : found) {
        if (count == MAX_CANDIDATES) break;
        // Book words hold the origin in the low byte, the reverse of an EngineMove.
        EngineMove m = make_move_word(e.move & 255, e.move >> 8);
        if (mirrored) m = mirror_move(m);
        // A key collision or a corrupt entry must never make the engine play an illegal move.
        if (!legal_move(m) || leaves_king_attacked(m)) continue;
        candidates[count++] = {m, e.weight};
        total += e.weight;
    }
    if (total == 0) return 0;
    std::rand();  // the first draw after seeding follows the clock too closely
    int r = std::rand() % total;
    for (int i = 0; i < count; ++i) {
        r -= candidates[i].weight;
        if (r < 0) return candidates[i].move;
    }
    return candidates[count - 1].move;
}

}  // namespace engine
