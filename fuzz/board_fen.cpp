// The board's position and move text readers: anything accepted must write back to text
// that reads as the same position, and its legal moves must be computable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const board::Parsed<board::Position> pos = board::parseFen(text)) {
        const board::Parsed<board::Position> again = board::parseFen(board::formatFen(pos.value()));
        FUZZ_CHECK(again && again.value() == pos.value());
        for (const board::Move& m : board::legalMoves(pos->grid, pos->turn))
            FUZZ_CHECK(board::parseMove(board::formatMove(m)).value() == m);
    }
    if (const board::Parsed<board::Move> move = board::parseMove(text))
        FUZZ_CHECK(board::formatMove(move.value()) == text);
    return 0;
}
