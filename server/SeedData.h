#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/PositionText.h"

namespace server {

// The lines of a text file without their line ends; nothing when it cannot be read.
bool readLines(const std::string& path, std::vector<std::string>& lines);
// The tab-separated cells of one line.
std::vector<std::string_view> splitTabs(std::string_view line);
// The blank-separated words of a text.
std::vector<std::string_view> splitWords(std::string_view text);
// The first year 1900..2099 written as four digits in the text, or 0.
int findYear(std::string_view text);

// The same position seen from the other side: the board turned round and the colours
// swapped, so that a position with black to move becomes one with red to move.
board::Position mirrored(const board::Position& position);
// A move text of the mirrored position ("h2e2" becomes "b7e7").
std::string mirroredMove(std::string_view iccs);

}  // namespace server
