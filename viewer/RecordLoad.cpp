/*
 * Turns record data into a document a cursor can walk, or into an error text for the user.
 */
#include "viewer/RecordLoad.h"

#include "viewer/ViewerTexts.h"

namespace viewer {

board::Parsed<std::unique_ptr<records::ChessModel>> openRecord(std::string_view data) {
    using Result = board::Parsed<std::unique_ptr<records::ChessModel>>;
    auto doc = records::ChessModel::initChessModel(data);
    if (!doc) return Result::fail(std::string(texts::kUnreadableRecord));
    if (!doc->hasPlayableBoard()) return Result::fail(std::string(texts::kNoBoard));
    // RecordCursor builds its rows from the root; with none, lastRow() would wrap below zero.
    if (doc->getRoot() == nullptr) doc->setRoot(doc->newNode());
    return Result::ok(std::move(doc));
}

}  // namespace viewer
