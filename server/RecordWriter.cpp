#include "server/RecordWriter.h"

#include "board/Rules.h"
#include "records/IccsImport.h"

namespace server {

board::Parsed<BuiltRecord> buildRecord(const RecordHeader& header, const board::Position& start,
                                       const std::vector<std::string_view>& iccsMoves) {
    records::GameHeader h{header.title, header.event,  header.ecco, header.red,
                          header.black, header.result, start};
    std::string line;
    for (const auto move : iccsMoves) {
        line.append(move);
        line.push_back(' ');
    }
    auto json = records::recordJsonFromIccs(h, line);
    if (!json) return board::Parsed<BuiltRecord>::fail(json.error());

    // The record tools have checked every move; replaying on the grid gives the final
    // position, which the library reads to find games that end in mate.
    BuiltRecord built;
    built.final = start;
    board::Rules rules(built.final.grid, built.final.turn);
    for (const auto text : iccsMoves) {
        const auto m = board::parseMove(text);
        if (!m || !rules.move(m->fromCol, m->fromRow, m->toCol, m->toRow))
            return board::Parsed<BuiltRecord>::fail("move " + std::string(text) + " refused");
    }
    built.json = std::move(json.value());
    built.plies = static_cast<int>(iccsMoves.size());
    return board::Parsed<BuiltRecord>::ok(std::move(built));
}

}  // namespace server
