#pragma once

#include <memory>
#include <string_view>

#include "board/Parsed.h"
#include "records/ChessModel.h"

namespace viewer {

// The record the server sent as "data", ready for a RecordCursor: JSON of a record document
// with a full 10 x 9 board of piece codes and a side to move. A record without moves gets a
// root of its own, so it shows its position. Otherwise the error says, for the user, why it
// cannot be shown.
board::Parsed<std::unique_ptr<records::ChessModel>> openRecord(std::string_view data);

}  // namespace viewer
