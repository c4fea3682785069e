// The PGN reader: encoding detection, game splitting, tags, comments, variations and moves in
// Chinese, WXF or ICCS notation. Every game it reads is a document of legal moves, so the PGN
// writer must be able to write it in each notation, and that text must read back as the same
// tree; its record JSON must round-trip too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"
#include "tests/records/RecordTreeCompare.h"

namespace {

// What the tree looks like once written as PGN: a tag value is one line, so line breaks in
// header fields become blanks; a comment cannot hold the closing brace, so the writer puts the
// full-width one in its place.
std::vector<std::string> asWritten(const records::ChessModel& model) {
    std::vector<std::string> picture = records::pictureOf(model);
    for (char& c : picture[0])
        if (c == '\r' || c == '\n') c = ' ';
    for (std::size_t i = 1; i < picture.size(); ++i) {
        std::string& line = picture[i];
        const std::size_t comment = line.find(" comment=");
        if (line.empty() || line[0] != 'r' || comment == std::string::npos) continue;
        for (std::size_t at = line.find('}', comment); at != std::string::npos;
             at = line.find('}', at))
            line.replace(at, 1, "｝");
    }
    return picture;
}

void checkWrittenPgnReadsBack(const records::ChessModel& model, records::Notation notation) {
    const board::Parsed<std::string> pgn = records::writePgn(model, {notation});
    FUZZ_CHECK(static_cast<bool>(pgn));
    const auto again = records::convertPgn(pgn.value());
    FUZZ_CHECK(again && again->games.size() == 1 && again->games[0].model != nullptr);
    FUZZ_CHECK(records::pictureOf(*again->games[0].model) == asWritten(model));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto converted = records::convertPgn(bytes);
    if (!converted) return 0;
    for (const records::ConvertedGame& game : converted->games) {
        FUZZ_CHECK((game.model == nullptr) != game.error.empty());
        if (game.model == nullptr) continue;
        records::describeRecord(*game.model);
        const std::string json = records::writeRecordJson(*game.model);
        const auto reread = records::ChessModel::loadRecord(json);
        FUZZ_CHECK(reread &&
                   records::pictureOf(*reread.value()) == records::pictureOf(*game.model));
        checkWrittenPgnReadsBack(*game.model, records::Notation::Chinese);
        checkWrittenPgnReadsBack(*game.model, records::Notation::Wxf);
        checkWrittenPgnReadsBack(*game.model, records::Notation::Iccs);
    }
    return 0;
}
