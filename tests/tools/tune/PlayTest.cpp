#include <gtest/gtest.h>

#include <string>

#include "engine/position.h"
#include "engine/search.h"
#include "tools/tune/Layout.h"
#include "tools/tune/Play.h"

namespace {

using namespace tune;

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
