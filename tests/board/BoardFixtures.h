#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "board/PositionText.h"

namespace board::testing {

// A position from FEN text; fails the test when the text is refused.
inline Position positionFrom(std::string_view fen) {
    const Parsed<Position> parsed = parseFen(fen);
    EXPECT_TRUE(parsed) << fen << ": " << parsed.error();
    return parsed ? parsed.value() : Position{};
}

inline Move moveFrom(std::string_view text) {
    const Parsed<Move> parsed = parseMove(text);
    EXPECT_TRUE(parsed) << text << ": " << parsed.error();
    return parsed ? parsed.value() : Move{};
}

}  // namespace board::testing
