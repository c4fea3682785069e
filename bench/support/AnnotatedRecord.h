#pragma once

// A record like a heavily annotated master game, for the benchmarks: 300 plies of random legal
// moves (the same every run), 50 variations of 5 plies and a comment on every fourth move.
#include <memory>
#include <random>
#include <vector>

#include "board/Rules.h"
#include "records/RecordBuilder.h"

namespace tavlon_bench {

inline board::Move randomMove(const board::BoardGrid& grid, int turn, std::mt19937& random) {
    const std::vector<board::Move> legal = board::legalMoves(grid, turn);
    return legal.empty() ? board::Move{} : legal[random() % legal.size()];
}

inline std::unique_ptr<records::ChessModel> annotatedRecord() {
    for (unsigned seed = 1;; ++seed) {
        std::mt19937 random(seed);
        records::RecordBuilder builder;
        builder.model().setTitle("长对局 300 回合");
        bool ok = true;
        for (int ply = 1; ply <= 300 && ok; ++ply) {
            const board::Move m = randomMove(builder.grid(), builder.turn(), random);
            ok = static_cast<bool>(builder.play(m));
            if (!ok) break;
            if (ply % 4 == 0)
                builder.addComment("红方先手，双方均衡，此处可考虑另一种走法以求变化。");
            if (ply % 6 == 0 && ply / 6 <= 50 && builder.beginVariation()) {
                for (int v = 0; v < 5; ++v)
                    if (!builder.play(randomMove(builder.grid(), builder.turn(), random))) break;
                builder.endVariation();
            }
        }
        auto model = builder.finish();
        if (ok && model->getMove_num() == 300) return model;
    }
}

}  // namespace tavlon_bench
