/*
 * Builds the row texts of the move lists from a node's depth, move text and brother chain.
 */
#include "viewer/RowText.h"

namespace viewer {

std::string variationLetter(std::size_t index) {
    // Index 6 still gives "G"; 7 and above give an empty string.
    if (index + 1 >= kMaxVariationRows) return {};
    return std::string(1, static_cast<char>('A' + index));
}

std::string numberedMove(const records::MoveNode& node) {
    // Depth 5 gives 5 / 2 + 1 = 3; depth 6 gets blanks.
    const int depth = node.getDepth();
    // Odd depths are the first move of each pair; the pair's number stands before it.
    const std::string number = depth % 2 != 0 ? std::to_string(depth / 2 + 1) : "  ";
    return " " + number + " " + node.getMovestr();
}

std::string variationRowText(const records::MoveNode& node, std::size_t index) {
    const std::string letter = variationLetter(index);
    return (letter.empty() ? std::string() : letter + ": ") + node.getMovestr();
}

// Earlier alternatives are not counted, so only the first one yields the full number less one.
std::size_t ergodicBrother(const records::MoveNode& node) {
    std::size_t count = 0;
    for (const records::MoveNode* b = node.getBrother(); b != nullptr; b = b->getBrother()) {
        ++count;
    }
    return count;
}

}  // namespace viewer
