/*
 * Tests the built-in opening table itself, the weighted draw from it and the program's book
 * command. Positions are found by the lock, the key2 half of the position key, and a position
 * missing from the table is looked up once more as its left-right mirror image. Several tests need
 * a table generated from master games and skip themselves when _bookorigin counts none. The replay
 * test walks the games through the engine's shared position, making and unmaking moves as it goes.
 */
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/book.h"
#include "tests/engine/CoreFixture.h"
#include "tests/engine/EngineProgram.h"

// The built-in table as generated from the master games, and the lookup's weighted choice.
namespace {

using namespace engine;
using enginetest::mv;
using enginetest::set_fen;

const char* const kGames = TAVLON_DATA_DIR "/games/ccpd_master_iccs.txt";

// Computes the lock the position would have with left and right swapped, without touching the
// board. It starts from the side-to-move key when black is to move, then folds in the piece keys
// at their mirrored squares. Square 0 marks a captured piece and is passed over.
std::uint32_t mirrored_lock() {
    std::uint32_t lock = _turn == BLACK ? _zobplayer.key2 : 0;
    for (int n = 1; n <= 32; ++n)
        if (const EngineSquare sq = _arypeacepos[n]; sq != 0)
            lock ^= zob_piece(_arypq[n], mirror_pos(sq)).key2;
    return lock;
}

// Index range of the table's entries for one lock.
std::pair<std::size_t, std::size_t> group_of(std::uint32_t lock) {
    // Binary search needs the table sorted by lock, which SortedAndWithinTheLookupLimits checks.
    // Entries sharing a lock are then neighbours.
    const auto lower =
        std::lower_bound(_arybook.begin(), _arybook.end(), lock,
                         [](const tagBOOK& e, std::uint32_t l) { return e.lock < l; });
    auto upper = lower;
    while (upper != _arybook.end() && upper->lock == lock) ++upper;
    // The range is half-open, so a lock without entries gives two equal indexes.
    return {static_cast<std::size_t>(lower - _arybook.begin()),
            static_cast<std::size_t>(upper - _arybook.begin())};
}

// The lookup depends on these properties: locks in ascending order for the search, weights from 1
// to MAX_BOOK_WEIGHT, and groups small enough for its limits on group size and candidates.
TEST(BookTable, SortedAndWithinTheLookupLimits) {
    for (std::size_t i = 1; i < _arybook.size(); ++i) {
        const tagBOOK& a = _arybook[i - 1];
        const tagBOOK& b = _arybook[i];
        ASSERT_LE(a.lock, b.lock) << i;
        // One move once per position, or the weights would silently add up.
        if (a.lock == b.lock) {
            ASSERT_NE(a.move, b.move) << i;
        }
    }
    for (const tagBOOK& e : _arybook) {
        EXPECT_GE(e.weight, 1);
        EXPECT_LE(e.weight, MAX_BOOK_WEIGHT);
    }
    const BookStats stats = book_stats(_arybook);
    EXPECT_LE(stats.largest_group, MAX_BOOK_GROUP);
    EXPECT_LE(stats.largest_group, MAX_BOOK_CANDIDATES);
    // Without master games the table holds just the entries of start_book, so its exact size is
    // known. With games only a rough lower bound on positions is asked for.
    if (_bookorigin.games == 0) {
        EXPECT_EQ(stats.entries, static_cast<int>(start_book().size()));
    } else {
        EXPECT_GT(stats.locks, 1000);
        EXPECT_GT(_bookorigin.plies, 0);
    }
}

// Replays the master games as far as the book collected them: every entry must be met in some
// game position, under its own lock or its mirror's, and its move must be legal there.
TEST(BookTable, EveryEntryIsLegalWhereTheGamesReachIt) {
    if (_bookorigin.games == 0) GTEST_SKIP() << "the book was built without master games";
    std::ifstream in(kGames);
    if (!in) GTEST_SKIP() << "master games not found at " << kGames;
    set_fen(_startfen);
    std::vector<bool> met(_arybook.size(), false);
    std::size_t met_count = 0;
    // Ticks off the entries that belong to the current position. The mirror is consulted only when
    // the position's own lock has no entries.
    const auto check_position = [&] {
        bool mirrored = false;
        auto [first, last] = group_of(_zobcurrent.key2);
        if (first == last) {
            std::tie(first, last) = group_of(mirrored_lock());
            mirrored = true;
        }
        for (std::size_t i = first; i < last; ++i) {
            if (met[i]) continue;
            // A move found through the mirror was stored for the reflected board, so it must be
            // reflected back before its legality is tested here.
            EngineMove m = book_move(_arybook[i].move);
            if (mirrored) m = mirror_move(m);
            EXPECT_TRUE(legal_move(m) && !leaves_king_attacked(m))
                << move_text(m) << " at lock " << std::hex << _arybook[i].lock;
            // An entry is marked even when its move fails, so one bad entry is reported once and
            // not again in later games.
            met[i] = true;
            ++met_count;
        }
    };
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream words(line);
        std::string word;
        words >> word;  // the result
        std::vector<std::pair<EngineMove, int>> played;
        // The position is checked before the next move is played, so those after 0 to plies - 1
        // moves are covered. With a limit of 20, the position after the 20th move is not looked
        // up.
        while (static_cast<int>(played.size()) < _bookorigin.plies && words >> word) {
            check_position();
            const EngineMove m = uccimove_move(word);
            // An unreadable or illegal move ends this game, but the moves already played still
            // have to be taken back below.
            if (m == 0 || !legal_move(m) || leaves_king_attacked(m)) break;
            played.emplace_back(m, make_move(m));
        }
        // Moves are undone newest first, each with the captured piece that make_move returned.
        // This brings back the start position, which is loaded just once before the loop.
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            unmake_move(it->first, it->second);
    }
    // Equality proves that no entry is left whose position the games never reach.
    EXPECT_EQ(met_count, _arybook.size());
}

// The two lines of a pair are reflections across the e file: h becomes b, c becomes g. Both sides
// read the same stored group, so candidates can be compared index by index.
TEST(BookTable, MirrorImagesGetMirroredMovesAndEqualWeights) {
    if (_bookorigin.games == 0) GTEST_SKIP() << "the book was built without master games";
    const std::pair<const char*, const char*> pairs[] = {
        {"h2e2", "b2e2"}, {"c3c4", "g3g4"}, {"h2e2 h9g7", "b2e2 b9c7"}, {"h0g2", "b0c2"}};
    for (const auto& [left, right] : pairs) {
        set_fen(std::string(_startfen) + " moves " + left);
        const BookChoice a = book_candidates(_arybook);
        set_fen(std::string(_startfen) + " moves " + right);
        const BookChoice b = book_candidates(_arybook);
        ASSERT_FALSE(a.candidates.empty()) << left;
        ASSERT_EQ(a.candidates.size(), b.candidates.size()) << left;
        // One orientation is stored; the other is found through the mirror.
        EXPECT_NE(a.mirrored, b.mirrored) << left;
        for (std::size_t i = 0; i < a.candidates.size(); ++i) {
            EXPECT_EQ(mirror_move(a.candidates[i].move), b.candidates[i].move) << left;
            EXPECT_EQ(a.candidates[i].weight, b.candidates[i].weight) << left;
        }
    }
}

// With a fixed seed the draws are repeatable; their spread must fit the weights (chi-square
// over the start position's 16 moves, 15 degrees of freedom, 0.1% critical value 37.7).
TEST(BookTable, WeightedChoiceFollowsTheWeights) {
    set_fen(_startfen);
    const BookChoice choice = book_candidates(_arybook);
    ASSERT_EQ(choice.candidates.size(), 16u);
    std::map<EngineMove, int> drawn;
    constexpr int kDraws = 40000;
    // The draw takes its numbers from std::rand, so seeding here fixes the whole sequence.
    std::srand(20240611);
    for (int i = 0; i < kDraws; ++i) ++drawn[search_book()];
    double chi2 = 0;
    int seen = 0;
    for (const BookCandidate& c : choice.candidates) {
        // With a total weight of 5036, h2e2 at 1473 is expected about 11700 times and h2c2 at 2
        // about 16 times. Even the rarest move is thus common enough for the chi-square test to
        // hold.
        const double expected = static_cast<double>(kDraws) * c.weight / choice.total;
        const double diff = drawn[c.move] - expected;
        chi2 += diff * diff / expected;
        seen += drawn[c.move];
    }
    // The sum runs over book moves alone, so a draw of anything else would leave it short of
    // kDraws.
    EXPECT_EQ(seen, kDraws) << "a draw returned a move outside the book";
    EXPECT_LT(chi2, 37.7);
    EXPECT_GT(drawn[mv("h2c2")], 0) << "the lightest moves are still played now and then";
}


// A position without book moves is a normal answer with status 0. Unreadable positions and surplus
// arguments give status 2. The percentage is weight over total: 1473 of 5036 is 29.2%, and 2 of
// 5036 rounds to 0.0%.
TEST(BookCommand, SummaryAndPositions) {
    const BookStats stats = book_stats(_arybook);
    const ProgramRun summary = run_engine("book");
    ASSERT_EQ(summary.status, 0);
    EXPECT_TRUE(summary.out.starts_with("entries " + std::to_string(stats.entries) + "\nlocks " +
                                        std::to_string(stats.locks) + "\nlargest group " +
                                        std::to_string(stats.largest_group) + "\n"))
        << summary.out;

    const ProgramRun start = run_engine("book startpos");
    ASSERT_EQ(start.status, 0);
    EXPECT_TRUE(start.out.starts_with("16 book moves, total weight 5036\n")) << start.out;
    EXPECT_NE(start.out.find("\nh2e2 1473 29.2%\n"), std::string::npos) << start.out;
    EXPECT_NE(start.out.find("\nh2c2 2 0.0%\n"), std::string::npos) << start.out;

    const ProgramRun none = run_engine("book \"3ak4/9/9/9/9/9/9/9/4A4/4K4 w\"");
    ASSERT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "no book moves\n");

    EXPECT_EQ(run_engine("book \"xyz\"").status, 2);
    EXPECT_EQ(run_engine("book startpos startpos").status, 2);
}

TEST(BookCommand, MirroredPositionListsMirroredMoves) {
    if (_bookorigin.games == 0) GTEST_SKIP() << "the book was built without master games";
    const ProgramRun left = run_engine("book \"startpos moves h2e2\"");
    const ProgramRun right = run_engine("book \"startpos moves b2e2\"");
    ASSERT_EQ(left.status, 0);
    ASSERT_EQ(right.status, 0);
    // Exactly one of the two is read through the mirror image, and says so.
    const bool left_mirrored = left.out.find("(from the mirror image)") != std::string::npos;
    const bool right_mirrored = right.out.find("(from the mirror image)") != std::string::npos;
    EXPECT_NE(left_mirrored, right_mirrored) << left.out << right.out;
    // h9g7 answers h2e2 exactly as b9c7 answers b2e2.
    const auto line_of = [](const std::string& out, const std::string& move) {
        // The pattern is a newline, four letters of move and a space, six characters in all. What
        // follows up to the next newline is weight and share, without the move, so lines for
        // mirrored moves can be compared directly.
        const std::size_t at = out.find("\n" + move + " ");
        return at == std::string::npos ? std::string()
                                       : out.substr(at + 6, out.find('\n', at + 1) - at - 6);
    };
    // Two missing lines would both be empty and compare equal, so the first must be shown to
    // exist.
    EXPECT_FALSE(line_of(left.out, "h9g7").empty()) << left.out;
    EXPECT_EQ(line_of(left.out, "h9g7"), line_of(right.out, "b9c7"));
}

}  // namespace
