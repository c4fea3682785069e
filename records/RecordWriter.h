#pragma once

#include <string>

#include "records/ChessModel.h"

namespace records {

// The record JSON of a document: the header members ("title", "event", "ecco", "redString",
// "blackString", "result", "roundn", "rounda", "turn" counted from 1, "move_num", "map" as the
// document's 10 x 9 grid when it has one, "tags" as an object of strings when it has any) and
// "root", the move tree as nested node objects ("tree_id", "depth", "move", "after",
// "brother_id", "child_num", "movestr", "comment" when there is one, then "brother" and
// "child_first"). tree_id is written afresh as the node's place in the order of writing, so
// every node of the output has its own identifier whatever the document held.
//
// Written without recursion: a tree of any depth is safe. loadRecord of the text gives back the
// same tree.
std::string writeRecordJson(const ChessModel& model);

}  // namespace records
