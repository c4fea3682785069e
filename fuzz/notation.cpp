// The move text readers of Chinese, WXF and ICCS notation, over a position given as the first
// line of the input (the start position when it does not read). Any move a reader answers must
// be legal there, and every legal move written in Chinese or WXF must read back as itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "fuzz/FuzzCheck.h"
#include "records/Notation.h"

namespace {

void checkAnswer(const board::Parsed<board::Move>& move, const std::vector<board::Move>& legal) {
    if (move) {
        FUZZ_CHECK(std::find(legal.begin(), legal.end(), move.value()) != legal.end());
    } else {
        FUZZ_CHECK(!move.error().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    board::Position pos{board::startGrid(), board::kRed};
    std::string_view text = input;
    if (newline != std::string_view::npos) {
        if (const auto read = board::parseFen(input.substr(0, newline))) pos = read.value();
        text = input.substr(newline + 1);
    }
    const std::vector<board::Move> legal = board::legalMoves(pos.grid, pos.turn);
    checkAnswer(records::parseChineseMove(pos.grid, pos.turn, text), legal);
    checkAnswer(records::parseWxfMove(pos.grid, pos.turn, text), legal);
    checkAnswer(records::parseIccsMove(pos.grid, pos.turn, text), legal);
    checkAnswer(records::parseMoveText(pos.grid, pos.turn, text, records::guessNotation(text)),
                legal);
    for (const board::Move& m : legal) {
        const auto chinese =
            records::parseChineseMove(pos.grid, pos.turn, records::chineseMoveText(pos.grid, m));
        FUZZ_CHECK(chinese && chinese.value() == m);
        const auto wxf =
            records::parseWxfMove(pos.grid, pos.turn, records::wxfMoveText(pos.grid, m));
        FUZZ_CHECK(wxf && wxf.value() == m);
    }
    return 0;
}
