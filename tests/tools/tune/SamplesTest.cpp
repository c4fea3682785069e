/*
 * Checks the path from recorded games to the data of the tuning fit. read_games turns PGN text
 * into moves and results, make_samples turns games into samples, and model_eval scores a sample
 * for a given set of parameter values. The second test holds that model against the engine, which
 * evaluates the same positions with the same changes made to its piece-square tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/evaluate.h"
#include "engine/position.h"
#include "tools/tune/Samples.h"

namespace {

using namespace tune;

TEST(TuneSamples, GamesAreReadWithTheirResultsFromRedsSide) {
    std::istringstream pgn(
        "[Event \"Tavlon match\"]\n[Result \"1-0\"]\n[Format \"ICCS\"]\n\n"
        "1. h2e2 h9g7 2. h0g2 i9h9\n3. i0h0 1-0\n\n"
        "[Event \"Tavlon match\"]\n[Result \"1/2-1/2\"]\n\n1. b2e2 b9c7 1/2-1/2\n\n"
        "[Event \"Tavlon match\"]\n[Result \"*\"]\n\n1. c3c4 *\n\n"
        "[Event \"Tavlon match\"]\n[Result \"0-1\"]\n\n1. g3g4 c6c5 0-1\n");
    const std::vector<GameRecord> games = read_games(pgn);
    // Four games go in; the one marked * is dropped, so games[2] is the 0-1 game.
    ASSERT_EQ(games.size(), 3u);  // the unfinished game is left out
    EXPECT_EQ(games[0].moves, (std::vector<std::string>{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0"}));
    EXPECT_EQ(games[0].result, 1.0);
    EXPECT_EQ(games[1].result, 0.5);
    EXPECT_EQ(games[2].moves.size(), 2u);
    EXPECT_EQ(games[2].result, 0.0);
}

// The linear model behind the fit: moving one parameter changes the model's evaluation
// exactly as the engine's own evaluation changes with the tables moved that way (up to the
// engine's rounding, a point for each piece on the cell).
TEST(TuneSamples, TheModelMovesWithTheEnginesEvaluation) {
    GameRecord game;
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "h0h4", "g6g5", "c3c4",
                          "b7a7", "b0c2", "a9b9", "b2a2", "b9b5", "h4g4", "c9e7"})
        game.moves.emplace_back(m);
    game.result = 1.0;
    const Layout layout = make_layout();
    SampleOptions options;
    options.skipPlies = 10;
    const std::vector<Sample> samples = make_samples({game}, layout, options);
    ASSERT_GE(samples.size(), 2u);
    const std::vector<double> current = current_values(layout);
    // The quiet positions, as text, in the order the samples were taken.
    std::vector<std::string> texts;
    std::string text = std::string(engine::_startfen) + " moves";
    for (std::size_t ply = 0; ply < game.moves.size(); ++ply) {
        text += " " + game.moves[ply];
        // The move is appended before this test, so the text stays complete. With skipPlies 10 the
        // first position looked at is the one after ten moves, at ply 9.
        if (static_cast<int>(ply) + 1 < options.skipPlies) continue;
        ASSERT_EQ(engine::from_fen(text), 1);
        // evaluate_ answers for the side to move and the model for red, so the sign flips when
        // black is to move.
        const double sign = engine::get_turn() == engine::RED ? 1 : -1;
        const double eval = sign * engine::evaluate_(-engine::INFINITYA, engine::INFINITYA);
        // A position is taken for the next sample when model and engine agree within half a point;
        // others are passed over. The size test comes first to keep the index in range, and a
        // sample without a match leaves texts short, which the assertion after the loop catches.
        if (texts.size() < samples.size() &&
            std::fabs(model_eval(samples[texts.size()], layout, current) - eval) < 0.5)
            texts.push_back(text);
    }
    ASSERT_EQ(texts.size(), samples.size());
    int moving = 0;
    for (std::size_t i = 0; i < layout.params.size(); ++i) {
        std::vector<double> moved = current;
        // One parameter stands for a cell and its mirror image, so both squares gain 30 points.
        moved[i] += 30;
        const engine::PieceSquareTables tables = tables_from(grids_with(layout, moved));
        for (std::size_t j = 0; j < samples.size(); ++j) {
            ASSERT_EQ(engine::from_fen(texts[j]), 1);
            const double sign = engine::get_turn() == engine::RED ? 1 : -1;
            const double before = engine::evaluate_(-engine::INFINITYA, engine::INFINITYA);
            // The tables are switched before the position is loaded again, so whatever from_fen
            // derives from them belongs to the moved set.
            engine::_threadpst = &tables;
            ASSERT_EQ(engine::from_fen(texts[j]), 1);
            const double after = engine::evaluate_(-engine::INFINITYA, engine::INFINITYA);
            // Put back before the next sample's first evaluation, and before the local tables go
            // out of scope.
            engine::_threadpst = &engine::_pstables;
            // With black to move, a gain of 30 for red shows as -30 from evaluate_, and the sign
            // makes it 30 again.
            const double engine_change = sign * (after - before);
            const double model_change =
                model_eval(samples[j], layout, moved) - model_eval(samples[j], layout, current);
            EXPECT_NEAR(model_change, engine_change, 3.0)
                << table_name(layout.params[i].table) << " row " << layout.params[i].row << " file "
                << layout.params[i].file << ", " << texts[j];
            // Counts pairs of parameter and sample where the engine's value really shifts; most
            // cells are empty in a given position and give zero on both sides.
            if (std::fabs(engine_change) >= 10) ++moving;
        }
    }
    EXPECT_GT(moving, 20);  // the comparison is not between zeros
}

}  // namespace
