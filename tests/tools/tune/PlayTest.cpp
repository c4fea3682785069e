#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/position.h"
#include "engine/search.h"
#include "tools/tune/Layout.h"
#include "tools/tune/Play.h"

namespace {

using namespace tune;

TEST(TunePlay, OpeningsAreLegalPrefixesOfTheGames) {
    const std::string path = testing::TempDir() + "tune_openings.txt";
    {
        std::ofstream out(path);
        out << "1-0 h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 h0h4 g6g5 c3c4 b7a7 b0c2 a9b9 b2a2 b9b5\n";
        out << "0-1 b2e2 b9c7 b0c2\n";                                     // too short
        out << "1-0 h2e2 h2e2 h0g2 i9h9 i0h0 b9c7 h0h4 g6g5 c3c4 b7a7\n";  // illegal second move
    }
    const auto openings = read_openings(path, 20, 8, 10, 3);
    ASSERT_FALSE(openings.empty());
    for (const auto& o : openings) {
        EXPECT_GE(o.size(), 8u);
        EXPECT_LE(o.size(), 10u);
        EXPECT_EQ(o[0], "h2e2");
        EXPECT_EQ(o[1], "h9g7");
    }
    std::remove(path.c_str());
}

// A game between two sets plays to a ruling or the ply cap and leaves this thread's engine
// as the rest of the process has it.
TEST(TunePlay, AGameEndsWithAResult) {
    engine::_openbook = 0;
    engine::set_info_writer([](const engine::SearchInfo&, void*) {});
    const Layout layout = make_layout();
    std::vector<double> values = current_values(layout);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (layout.params[i].table == ROOK_MID) values[i] -= 40;  // red's rooks worth less
    const engine::PieceSquareTables weak = tables_from(grids_with(layout, values));
    {
        GamePlayer player(2000, 80);
        const double result = player.play(weak, engine::_pstables, {"h2e2", "h9g7"});
        EXPECT_TRUE(result == 0.0 || result == 0.5 || result == 1.0) << result;
    }
    EXPECT_EQ(engine::_threadpst, &engine::_pstables);
    EXPECT_EQ(engine::_threadhash, &engine::_hashtable);
    EXPECT_EQ(engine::_threadstop, &engine::_stopping);
    engine::set_info_writer(nullptr);
    engine::_openbook = 1;
}

}  // namespace
