/*
 * Gives the engine tests short ways to load a position, name squares and moves, list moves and
 * read reference tables. The helpers work on the engine's one global position, so set_fen comes
 * first and the others speak of whatever it loaded last.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/movegen.h"
#include "engine/perft.h"
#include "engine/position.h"

namespace enginetest {

// Sets the engine position or fails the test with the reader's reason.
inline void set_fen(const std::string& fen) {
    std::string error;
    // ASSERT needs a function returning void, and on failure it leaves this helper alone: the
    // calling test runs on.
    ASSERT_EQ(engine::from_fen(fen, &error), 1) << fen << ": " << error;
}

inline engine::EngineSquare sq(const char* text) {
    // Doubles the square into a move such as a7a7 and takes its origin.
    return engine::last_(engine::uccimove_move(std::string(text) + text));
}

inline engine::EngineMove mv(const char* text) {
    return engine::uccimove_move(text);
}

inline std::vector<std::string> texts(const std::vector<engine::EngineMove>& moves) {
    std::vector<std::string> out;
    for (const engine::EngineMove m : moves) out.push_back(engine::move_text(m));
    // Sorting makes lists comparable whatever order the generator used.
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<engine::EngineMove> generated(int kind) {
    engine::MoveList list;
    const int n = engine::generate_moves(list.data(), kind);
    return {list.begin(), list.begin() + n};
}

// Rows of a tab-separated reference file (header skipped), or empty when the data is absent.
inline std::vector<std::vector<std::string>> read_tsv(const std::string& relative) {
    std::ifstream in(std::string(TAVLON_DATA_DIR) + "/" + relative);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // A missing file and an empty one both end here with no rows.
    if (!std::getline(in, line)) return rows;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace enginetest
