/*
 * Feeds game lines to the opening book builder and asks the engine what the finished book offers.
 * A line holds a result and moves; add_game collects them, build turns them into sorted-out book
 * entries, and moves_after sets up a position and looks it up. The engine keeps one current
 * position for the whole program, so whatever sets a position replaces the one before, and a
 * lookup must follow its own setup. Expected weights rest on how often a move was played and how
 * the games ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/book.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "tools/bookgen/BookBuilder.h"

namespace {

using bookgen::BookBuilder;
using bookgen::Options;
using engine::tagBOOK;

// Repeats one game to reach a wanted count. The result of add_game is ignored here, so a mistyped
// line shows up only as a missing move later.
void add(BookBuilder& builder, const std::string& game, int times = 1) {
    for (int i = 0; i < times; ++i) builder.add_game(game);
}

// The book moves (and weights) the lookup offers after the given moves from the start.
std::vector<std::pair<std::string, int>> moves_after(const std::vector<tagBOOK>& book,
                                                     const std::string& moves) {
    std::string fen(engine::_startfen);
    // The moves are appended to the start position in the form from_fen understands, so an empty
    // string asks about the start itself.
    if (!moves.empty()) fen += " moves " + moves;
    EXPECT_EQ(engine::from_fen(fen), 1) << fen;
    std::vector<std::pair<std::string, int>> out;
    for (const engine::BookCandidate& c : engine::book_candidates(book).candidates)
        out.emplace_back(engine::move_text(c.move), c.weight);
    // Sorting by move text makes the result independent of the order of the book.
    std::sort(out.begin(), out.end());
    return out;
}

// Zero stands for a move that is not offered, which works because a move kept in the book weighs
// at least 1.
int weight_of(const std::vector<std::pair<std::string, int>>& moves, const std::string& move) {
    for (const auto& [m, w] : moves)
        if (m == move) return w;
    return 0;
}

TEST(BookBuilder, WithoutGamesTheBookIsTheStartPosition) {
    BookBuilder builder;
    const std::vector<tagBOOK> book = builder.build();
    const std::span<const tagBOOK> start = engine::start_book();
    // The comparison below walks the second list without knowing its end, so the sizes must match
    // first.
    ASSERT_EQ(book.size(), start.size());
    EXPECT_TRUE(std::equal(book.begin(), book.end(), start.begin(), [](auto& a, auto& b) {
        return a.lock == b.lock && a.move == b.move && a.weight == b.weight;
    }));
}

TEST(BookBuilder, StartPositionKeepsItsOwnWeights) {
    BookBuilder builder({.max_plies = 30, .min_games = 1});
    // Fifty wins for c3c4 would change its weight if games counted at the start position. All 16
    // moves keep their built-in values.
    add(builder, "1-0 c3c4 h9g7", 50);
    const auto start = moves_after(builder.build(), "");
    EXPECT_EQ(start.size(), 16u);
    EXPECT_EQ(weight_of(start, "c3c4"), 546);
    EXPECT_EQ(weight_of(start, "h2e2"), 1473);
}

TEST(BookBuilder, MoveNeedsEnoughGames) {
    struct Case {
        int games;
        bool kept;
    };
    // The limit is inclusive: with a minimum of 5, four games are too few and five are enough.
    for (const Case c : {Case{4, false}, Case{5, true}, Case{40, true}}) {
        BookBuilder builder({.max_plies = 30, .min_games = 5});
        add(builder, "1/2-1/2 h2e2 h9g7", c.games);
        EXPECT_EQ(weight_of(moves_after(builder.build(), "h2e2"), "h9g7") > 0, c.kept) << c.games;
    }
}

TEST(BookBuilder, OnlyPliesUpToTheLimitAreCollected) {
    for (const int plies : {1, 2}) {
        BookBuilder builder({.max_plies = plies, .min_games = 1});
        add(builder, "1/2-1/2 h2e2 h9g7 h0g2", 3);
        const std::vector<tagBOOK> book = builder.build();
        // A limit of 1 leaves just the start position; a limit of 2 adds the one after h2e2. The
        // third move lies beyond both.
        EXPECT_EQ(engine::book_stats(book).locks, plies) << plies;
        EXPECT_EQ(moves_after(book, "h2e2").empty(), plies < 2) << plies;
        EXPECT_TRUE(moves_after(book, "h2e2 h9g7").empty()) << plies;
    }
}

TEST(BookBuilder, MirrorImagesShareOneGroup) {
    // Neither half reaches six games alone; merged they do.
    BookBuilder builder({.max_plies = 30, .min_games = 6});
    add(builder, "1/2-1/2 h2e2 h9g7", 3);
    // This is the game above seen in a mirror: file h becomes b and g becomes c, while e stays in
    // place.
    add(builder, "1/2-1/2 b2e2 b9c7", 3);
    const std::vector<tagBOOK> book = builder.build();
    // One group is the start position and the other is shared by both openings.
    EXPECT_EQ(engine::book_stats(book).locks, 2);
    const auto after_h2e2 = moves_after(book, "h2e2");
    const auto after_b2e2 = moves_after(book, "b2e2");
    ASSERT_EQ(after_h2e2.size(), 1u);
    ASSERT_EQ(after_b2e2.size(), 1u);
    EXPECT_EQ(after_h2e2[0].first, "h9g7");
    // The lookup has to turn the stored move back to the side that was asked about, or it would
    // offer h9g7 here too.
    EXPECT_EQ(after_b2e2[0].first, "b9c7");
    EXPECT_EQ(after_h2e2[0].second, after_b2e2[0].second);
}

TEST(BookBuilder, SymmetricPositionKeepsBothHalvesOfAMirrorPair) {
    // After e3e4 the board is symmetric: h9g7 and b9c7 are one choice seen from two sides.
    BookBuilder builder({.max_plies = 30, .min_games = 6});
    // The two halves are added up, 2 + 4 = 6, which just reaches the minimum, and both moves then
    // carry the full 6.
    add(builder, "1/2-1/2 e3e4 h9g7", 2);
    add(builder, "1/2-1/2 e3e4 b9c7", 4);
    add(builder, "1/2-1/2 e3e4 e6e5", 6);
    const auto moves = moves_after(builder.build(), "e3e4");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(weight_of(moves, "h9g7"), 6);
    EXPECT_EQ(weight_of(moves, "b9c7"), 6);
    // This move is its own mirror image, so its six games must not be counted twice.
    EXPECT_EQ(weight_of(moves, "e6e5"), 6);
}

TEST(BookBuilder, ResultsDropLosingMovesAndRaiseWinningOnes) {
    {
        BookBuilder builder({.max_plies = 30, .min_games = 5});
        add(builder, "1-0 h2e2 h9g7", 10);  // black lost every game after h9g7
        // The replies are black's, so 0-1 is a win for the side that made the move.
        add(builder, "0-1 h2e2 b9c7", 10);
        const auto moves = moves_after(builder.build(), "h2e2");
        EXPECT_EQ(weight_of(moves, "h9g7"), 0);
        EXPECT_GT(weight_of(moves, "b9c7"), 0);
    }
    {
        BookBuilder builder({.max_plies = 30, .min_games = 5});
        // Both replies have ten games, so the difference in weight can come only from draws
        // against wins.
        add(builder, "1/2-1/2 h2e2 h9g7", 10);
        add(builder, "0-1 h2e2 b9c7", 10);
        const auto moves = moves_after(builder.build(), "h2e2");
        EXPECT_GT(weight_of(moves, "h9g7"), 0);
        EXPECT_GT(weight_of(moves, "b9c7"), weight_of(moves, "h9g7"));
    }
}

TEST(BookBuilder, LargeCountsAreScaledIntoTheWeightRange) {
    BookBuilder builder({.max_plies = 30, .min_games = 5});
    add(builder, "1/2-1/2 h2e2 h9g7", 6000);
    add(builder, "1/2-1/2 h2e2 b9c7", 3000);
    // Five games just meet the minimum, but against 6000 the scaled share is so small that it has
    // to be raised to 1.
    add(builder, "1/2-1/2 h2e2 h7e7", 5);
    const auto moves = moves_after(builder.build(), "h2e2");
    EXPECT_EQ(weight_of(moves, "h9g7"), engine::MAX_BOOK_WEIGHT);
    // Half the games give half the weight, with a tolerance of 1 for rounding.
    EXPECT_NEAR(weight_of(moves, "b9c7"), engine::MAX_BOOK_WEIGHT / 2, 1);
    // A rare move stays in the book with the smallest weight rather than none.
    EXPECT_EQ(weight_of(moves, "h7e7"), 1);
}

TEST(BookBuilder, GroupKeepsTheMostPlayedMovesUpToTheLimit) {
    // The move generator works on the engine's current position, so this has to come first. The
    // replies are kept as text because adding games changes that position.
    ASSERT_EQ(engine::from_fen(std::string(engine::_startfen) + " moves h2e2"), 1);
    engine::MoveList list;
    const int count = engine::generate_moves(list.data(), engine::GEN_ALL);
    // One reply more than a group can hold is needed to see one dropped.
    ASSERT_GT(count, engine::MAX_BOOK_GROUP + 1);
    std::vector<std::string> replies;
    for (int i = 0; i < engine::MAX_BOOK_GROUP + 1; ++i)
        replies.push_back(engine::move_text(engine::move_getmove(list[i])));

    BookBuilder builder({.max_plies = 30, .min_games = 1});
    // Reply i is played i + 1 times, so no two counts are equal and it is clear which one must go.
    // The position after h2e2 is not symmetric, so no replies are merged as mirror images.
    for (std::size_t i = 0; i < replies.size(); ++i)
        add(builder, "1/2-1/2 h2e2 " + replies[i], static_cast<int>(i) + 1);
    const std::vector<tagBOOK> book = builder.build();
    const auto moves = moves_after(book, "h2e2");
    EXPECT_EQ(static_cast<int>(moves.size()), engine::MAX_BOOK_GROUP);
    EXPECT_EQ(weight_of(moves, replies[0]), 0);  // the least played one is left out
    // The counts are small enough to be used as weights without scaling.
    EXPECT_EQ(weight_of(moves, replies.back()), static_cast<int>(replies.size()));
    EXPECT_LE(engine::book_stats(book).largest_group, engine::MAX_BOOK_GROUP);
}

TEST(BookBuilder, RepeatedPositionCountsOncePerGame) {
    BookBuilder builder({.max_plies = 30, .min_games = 2});
    // The first four moves lead back to the start, so h9g7 is played twice from the same position.
    // Counted once, it stays below the minimum of two.
    add(builder, "1/2-1/2 h2e2 h9g7 e2h2 g7h9 h2e2 h9g7");
    EXPECT_TRUE(moves_after(builder.build(), "h2e2").empty());
}

TEST(BookBuilder, BadLinesAndMoves) {
    BookBuilder builder({.max_plies = 30, .min_games = 1});
    struct Case {
        const char* line;
        bool game;
    };
    const Case cases[] = {
        {"", false},
        {"   \r", false},
        {"garbage", false},
        {"* h2e2 h9g7", false},  // no result to learn from
        {"1-0", false},
        {"1-0 h2e2 h9h1 h0g2", true},    // a horse cannot move like a rook
        {"0-1 h2e2 zz99", true},         // not a move
        {"1-0 h2e2 h9g7x h0g2", true},   // not four characters
        {"1-0 h2e2 e9e8 e2e5", true},    // a cannon moves through no screen
        {"1/2-1/2\th2e2 h9g7\r", true},  // tabs and a DOS line end are blanks
    };
    for (const Case& c : cases) EXPECT_EQ(builder.add_game(c.line), c.game) << c.line;
    // Of the lines refused, the two blank ones are not counted as bad, which leaves three. Four of
    // the five games stop at a move that cannot be played.
    const bookgen::Summary& s = builder.summary();
    EXPECT_EQ(s.games, 5);
    EXPECT_EQ(s.bad_lines, 3);
    EXPECT_EQ(s.cut_short, 4);
    const std::vector<tagBOOK> book = builder.build();
    // Moves before the bad one still count; nothing after it does.
    const auto after_h2e2 = moves_after(book, "h2e2");
    // Comes from the last line alone; h9g7x in an earlier one is not accepted as h9g7.
    EXPECT_EQ(weight_of(after_h2e2, "h9g7"), 1);
    // A single lost game does not remove a move, unlike the ten losses in the results test.
    EXPECT_EQ(weight_of(after_h2e2, "e9e8"), 1);
    EXPECT_EQ(after_h2e2.size(), 2u);
    // The only move tried here was the cannon move that was refused.
    EXPECT_TRUE(moves_after(book, "h2e2 e9e8").empty());
}

TEST(BookBuilder, OtherPositionCodeBetweenGamesDoesNotLeak) {
    BookBuilder builder({.max_plies = 30, .min_games = 2});
    add(builder, "1/2-1/2 h2e2 h9g7");
    // Leaves the engine on a bare endgame where h2e2 is impossible. The next game must start again
    // from the opening position, or its moves would be lost and the count would stay at 1.
    ASSERT_EQ(engine::from_fen("3ak4/9/9/9/9/9/9/9/4A4/4K4 w"), 1);
    add(builder, "1/2-1/2 h2e2 h9g7");
    EXPECT_EQ(weight_of(moves_after(builder.build(), "h2e2"), "h9g7"), 2);
}

}  // namespace
