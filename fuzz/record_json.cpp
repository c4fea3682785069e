// The record JSON reader and tree builder. Whatever it accepts must survive every consumer of
// a document (the text view, the PGN writer, the rule operations on its grid), and a document
// written and read back must be the same tree, written again as the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "records/ChessModel.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"
#include "tests/records/RecordTreeCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto loaded = records::ChessModel::loadRecord(text);
    FUZZ_CHECK(static_cast<bool>(records::ChessModel::initChessModel(text)) ==
               static_cast<bool>(loaded));
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty());
        return 0;
    }
    records::ChessModel& model = *loaded.value();
    records::describeRecord(model);
    records::writePgn(model, {records::Notation::Chinese});
    records::writePgn(model, {records::Notation::Wxf});
    model.isJiangRed();
    model.isJiangBlack();

    const std::string json = records::writeRecordJson(model);
    const auto reread = records::ChessModel::loadRecord(json);
    FUZZ_CHECK(static_cast<bool>(reread));
    FUZZ_CHECK(records::pictureOf(*reread.value()) == records::pictureOf(model));
    FUZZ_CHECK(records::writeRecordJson(*reread.value()) == json);
    return 0;
}
