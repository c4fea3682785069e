#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"
#include "records/ChessModel.h"
#include "records/TextEncoding.h"

namespace records {

// A document as text for people: the header lines, then one move per line as coordinates
// ("h2e2") with its display text and comment; variations stand indented under the move they
// replace, in parentheses (indented up to eight levels; deeper ones stand at the eighth).
std::string describeRecord(const ChessModel& model);

// One game of a converted PGN file: the document, or why it could not be read.
struct ConvertedGame {
    std::string label;  // "game 3 (ccpd-00135)"
    std::unique_ptr<ChessModel> model;
    std::string error;
    std::vector<std::string> warnings;  // what of a converted game's text the document lacks
};

struct PgnConversion {
    Encoding encoding = Encoding::Utf8;
    std::vector<ConvertedGame> games;
};

// Reads the bytes of a PGN file (UTF-8, GBK or Big5, detected) into one document per game.
// A game that fails does not stop the others. Fails as a whole only when the text cannot be
// decoded or holds no game at all.
board::Parsed<PgnConversion> convertPgn(std::string_view bytes);

}  // namespace records
