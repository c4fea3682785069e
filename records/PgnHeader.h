#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/ChessModel.h"
#include "records/PgnReader.h"

namespace records {

// Fills the document's header from a game's tags: Event, Red, Black, ECCO, Result (PGN or
// Chinese result words), a numeric Round and Title go to their fields, FEN and Format only
// steer the reading; every other tag, and a Round that is not a number, goes to the
// document's tags unchanged, except the Game tag that every written game carries ("Chinese
// Chess"). A game without a title gets one from its players or its event. The warnings say
// what was not kept: a Result that is no result, a header tag given twice.
std::vector<std::string> readPgnHeader(const PgnGame& game, ChessModel& model);

// Whether a tag of this name is written from the document's header fields (and so a document
// tag of that name has no place of its own in PGN). A Round tag is one only while the round
// is a number.
bool isHeaderTag(std::string_view name, const ChessModel& model);

// The title of a game whose record gives none: "<red> 对 <black>", with 對 for records in
// traditional characters.
std::string playersTitle(const std::string& red, const std::string& black, bool traditional);

}  // namespace records
