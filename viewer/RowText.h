#pragma once

#include <cstddef>
#include <string>

#include "records/MoveNode.h"

// The texts of the viewer's two move lists.
namespace viewer {

// A move lists at most this many alternatives: A to G, and an eighth without a letter.
inline constexpr std::size_t kMaxVariationRows = 8;

// The letter of an alternative (0 "A" ... 6 "G"); empty for the eighth.
std::string variationLetter(std::size_t index);

// A trunk row without its marks: the move number and a blank before red's moves
// (" 3 炮二平五"), four blanks before black's ("    马８进７").
std::string numberedMove(const records::MoveNode& node);

// A variation row: "B: " and the move's text; the eighth has no prefix.
std::string variationRowText(const records::MoveNode& node, std::size_t index);

// How many later alternatives a move has (the length of its brother chain).
std::size_t ergodicBrother(const records::MoveNode& node);

}  // namespace viewer
