#pragma once

#include "board/PositionText.h"

namespace records {

// A move from its ICCS text; the tests only spell valid ones.
inline board::Move move(const char* iccs) {
    return board::parseMove(iccs).value();
}

}  // namespace records
