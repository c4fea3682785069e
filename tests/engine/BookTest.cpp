/*
 * Checks the opening book at close range: the exact start position entries, the weighted pick, the
 * mirror lookup and the skipping of moves that cannot be played. Small books built in the tests
 * are handed to search_book in place of the built-in table. Their locks are read from the engine's
 * current key, so the position must be set before the lock is taken.
 */
#include <cstdlib>
#include <map>

#include "engine/book.h"
#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::mv;
using enginetest::set_fen;

// A book word: origin in the low byte, destination in the high byte.
std::uint16_t book_word(const char* text) {
    const EngineMove m = mv(text);
    return static_cast<std::uint16_t>(last_(m) | on_(m) << 8);
}

// Reads the table directly, without the lookup. The start position is its own mirror image, so a
// move and its reflection carry equal weight, such as h2d2 and b2f2 with 42.
TEST(Book, StartPositionEntries) {
    set_fen(_startfen);
    const std::map<std::string, int> expected = {
        {"c3c4", 546}, {"g3g4", 546},  {"b0a2", 18},   {"h2c2", 2},   {"b0c2", 89},  {"b2d2", 37},
        {"h2d2", 42},  {"b2e2", 1473}, {"h2e2", 1473}, {"c0e2", 311}, {"g0e2", 311}, {"b2f2", 42},
        {"h2f2", 37},  {"b2g2", 2},    {"h0g2", 89},   {"h0i2", 18}};
    std::map<std::string, int> found;
    for (const tagBOOK& e : _arybook) {
        if (e.lock != _zobcurrent.key2) continue;
        found[move_text(make_move_word(e.move & 255, e.move >> 8))] = e.weight;
    }
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(
        std::is_sorted(_arybook.begin(), _arybook.end(),
                       [](const tagBOOK& a, const tagBOOK& b) { return compare_book(a, b) < 0; }));
}

TEST(Book, PicksOnlyBookMovesRoughlyByWeight) {
    set_fen(_startfen);
    std::srand(1);
    std::map<std::string, int> picks;
    for (int i = 0; i < 2000; ++i) ++picks[move_text(search_book())];
    for (const auto& [move, count] : picks) EXPECT_TRUE(legal_move(mv(move.c_str()))) << move;
    // The two central cannon openings carry about half of the weight.
    EXPECT_GT(picks["h2e2"] + picks["b2e2"], 700);
    // Together these two weigh 4 of 5036, about 1.6 picks in 2000, so 40 leaves ample room for
    // chance.
    EXPECT_LT(picks["h2c2"] + picks["b2g2"], 40);
}

TEST(Book, PositionOutsideTheBook) {
    set_fen(std::string(_startfen) + " moves h2e2");
    EXPECT_EQ(search_book(), 0);
}

TEST(Book, MirroredPositionGetsTheMirroredMove) {
    // The book knows the position after h2e2 only as its mirror image (b2e2 played).
    set_fen(std::string(_startfen) + " moves b2e2");
    const std::uint32_t mirrored_lock = _zobcurrent.key2;
    // The one entry belongs to the b2e2 position. After h2e2 the direct lookup misses, the
    // mirrored one hits, and h9g7 comes back as b9c7.
    const tagBOOK book[] = {{mirrored_lock, book_word("h9g7"), 10}};
    set_fen(std::string(_startfen) + " moves h2e2");
    EXPECT_EQ(search_book(book), mv("b9c7"));
}

TEST(Book, IllegalEntriesAreSkipped) {
    set_fen(_startfen);
    const std::uint32_t lock = _zobcurrent.key2;
    // The general cannot step two squares, and the cannon cannot jump over h7 to the empty h8.
    const tagBOOK only_bad[] = {{lock, book_word("e0e2"), 100}, {lock, book_word("h2h8"), 100}};
    EXPECT_EQ(search_book(only_bad), 0);
    // The weights make one draw telling: if the illegal entry kept its 100 of 101 shares, c3c4
    // would hardly ever come out.
    const tagBOOK mixed[] = {{lock, book_word("e0e2"), 100}, {lock, book_word("c3c4"), 1}};
    EXPECT_EQ(search_book(mixed), mv("c3c4"));

    // The red rook is pinned to its general: moving it off the file is pseudo-legal only.
    set_fen("4k4/9/9/9/4r4/9/9/9/4R4/4K4 w");
    const std::uint32_t pinned = _zobcurrent.key2;
    const tagBOOK exposing[] = {{pinned, book_word("e1d1"), 100}, {pinned, book_word("e1e3"), 1}};
    EXPECT_EQ(search_book(exposing), mv("e1e3"));
}

TEST(Book, MirrorMove) {
    EXPECT_EQ(mirror_move(mv("h2e2")), mv("b2e2"));
    EXPECT_EQ(mirror_move(mv("a0a1")), mv("i0i1"));
    EXPECT_EQ(mirror_move(mirror_move(mv("c3c4"))), mv("c3c4"));
}

}  // namespace
