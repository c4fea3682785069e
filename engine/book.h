#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/types.h"
#include "engine/zobrist.h"

// The opening book: entries sorted by lock (key word 2), several moves per position, chosen at
// random by weight. A position found only as its mirror image gets the mirrored move.
namespace engine {

struct tagBOOK {
    std::uint32_t lock;    // key word 2 of the position
    std::uint16_t move;    // origin in the low byte, destination in the high byte
    std::uint16_t weight;  // relative frequency
};

// Limits every book table keeps: the lookup takes at most this many candidates, and no
// position carries more moves than MAX_BOOK_GROUP.
inline constexpr int MAX_BOOK_CANDIDATES = 128;
inline constexpr int MAX_BOOK_GROUP = 16;
inline constexpr int MAX_BOOK_WEIGHT = 1473;

// The book table, ascending by unsigned lock. It is generated when the engine is built.
extern const std::span<const tagBOOK> _arybook;

// Where the built-in table came from: the number of master games read (0 when it holds only
// the start position) and the deepest ply collected.
struct BookOrigin {
    int games;
    int plies;
};
extern const BookOrigin _bookorigin;

// The start position's entries, with their frequencies from master play; every table starts
// from these.
std::span<const tagBOOK> start_book();

int compare_book(const tagBOOK& a, const tagBOOK& b);
// The full key of the current position turned left to right.
tagZOBRIST mirrored_key();
EngineMove mirror_move(EngineMove m);

// A book word holds the origin in the low byte, the reverse of an EngineMove.
constexpr EngineMove book_move(std::uint16_t word) {
    return make_move_word(word & 255, word >> 8);
}
constexpr std::uint16_t book_word(EngineMove m) {
    return static_cast<std::uint16_t>(last_(m) | on_(m) << 8);
}

struct BookCandidate {
    EngineMove move;
    int weight;
};
struct BookChoice {
    std::vector<BookCandidate> candidates;  // in book order, legal in the current position
    bool mirrored = false;                  // found under the mirror image's lock
    int total = 0;                          // sum of the candidates' weights
};
// The moves the lookup chooses from in the current position.
BookChoice book_candidates(std::span<const tagBOOK> book);

// A book move for the current position, or 0.
EngineMove search_book();
// The same lookup over any sorted table (tests and tools use their own).
EngineMove search_book(std::span<const tagBOOK> book);

struct BookStats {
    int entries = 0;
    int locks = 0;
    int largest_group = 0;
};
BookStats book_stats(std::span<const tagBOOK> book);

}  // namespace engine
