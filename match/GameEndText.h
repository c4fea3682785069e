#pragma once

#include <string>

#include "match/MatchTypes.h"

namespace match {

// The line a result dialog shows under its picture: who lost and why, or why it is a draw,
// told from the user's side ("你" the user, "电脑" the engine).
std::string endMessage(const GameEnd& end, int userSide);

}  // namespace match
