/*
 * Builds a game record from header fields and a list of ICCS moves, and converts result codes to
 * PGN text and back. Each move is parsed against the builder's current position and then played on
 * it, so moves must be handled in order. The JSON variant builds the same record first and then
 * writes it out.
 */
#include "records/IccsImport.h"

#include "records/Notation.h"
#include "records/RecordBuilder.h"
#include "records/RecordWriter.h"

namespace records {

int resultCode(std::string_view pgnResult) {
    if (pgnResult == "1-0") return 1;
    if (pgnResult == "0-1") return 2;
    if (pgnResult == "1/2-1/2") return 3;
    return 0;
}

std::string_view resultText(int result) {
    switch (result) {
        case 1:
            return "1-0";
        case 2:
            return "0-1";
        case 3:
            return "1/2-1/2";
        default:
            return "*";
    }
}

board::Parsed<std::unique_ptr<ChessModel>> recordFromIccs(const GameHeader& header,
                                                          std::string_view moves) {
    using Result = board::Parsed<std::unique_ptr<ChessModel>>;
    RecordBuilder builder(header.start);
    ChessModel& model = builder.model();
    model.setTitle(header.title);
    model.setEvent(header.event);
    model.setEcco(header.ecco);
    model.setRed(header.red);
    model.setBlack(header.black);
    model.setResult(header.result);

    int ply = 0;
    std::size_t pos = 0;
    while (true) {
        pos = moves.find_first_not_of(" \t\r\n", pos);
        if (pos == std::string_view::npos) break;
        // The last move has no blank after it, so the search gives npos and the text size is used
        // instead. In "h2e2 h9g7" the second move runs from 5 to 9.
        const std::size_t end = std::min(moves.find_first_of(" \t\r\n", pos), moves.size());
        const std::string_view text = moves.substr(pos, end - pos);
        pos = end;
        ++ply;
        const auto move = parseIccsMove(builder.grid(), builder.turn(), text);
        // One bad move discards the whole record; an empty list is accepted and gives a record
        // without moves.
        if (!move) return Result::fail("ply " + std::to_string(ply) + ": " + move.error());
        builder.play(move.value());
    }
    return Result::ok(builder.finish());
}

board::Parsed<std::string> recordJsonFromIccs(const GameHeader& header, std::string_view moves) {
    const auto model = recordFromIccs(header, moves);
    if (!model) return board::Parsed<std::string>::fail(model.error());
    return board::Parsed<std::string>::ok(writeRecordJson(*model.value()));
}

}  // namespace records
