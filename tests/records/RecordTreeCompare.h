#pragma once

#include <string>
#include <vector>

#include "records/ChessModel.h"

namespace records {

// A flat, comparable picture of a document: header fields and tags, then one line per node in
// pre-order (alternative before continuation) with its fields and where it hangs. Two
// documents with equal pictures hold the same tree; tree_id is left out because writing
// renumbers it.
inline std::vector<std::string> pictureOf(const ChessModel& model) {
    std::vector<std::string> lines;
    lines.push_back(model.getTitle() + "|" + model.getEvent() + "|" + model.getEcco() + "|" +
                    model.getRed() + "|" + model.getBlack() + "|" +
                    std::to_string(model.getResult()) + "|" + std::to_string(model.getRoundn()) +
                    "|" + std::to_string(model.getRounda()) + "|" +
                    std::to_string(model.getTurn()) + "|" + std::to_string(model.getMove_num()));
    for (const RecordTag& tag : model.tags()) lines.back() += "|" + tag.name + "=" + tag.value;
    if (model.hasMap()) {
        std::string map;
        for (const auto& row : model.getMap())
            for (const auto code : row) map += std::to_string(code) + ",";
        lines.push_back(map);
    }
    struct Item {
        const MoveNode* node;
        std::string path;
    };
    std::vector<Item> work;
    if (model.getRoot() != nullptr) work.push_back({model.getRoot(), "r"});
    while (!work.empty()) {
        const Item item = work.back();
        work.pop_back();
        const MoveNode& n = *item.node;
        lines.push_back(item.path + " move=" + std::to_string(n.getMove()) + " after=" +
                        std::to_string(n.getAfter()) + " depth=" + std::to_string(n.getDepth()) +
                        " bid=" + std::to_string(n.getBrother_id()) +
                        " cn=" + std::to_string(n.getChild_num()) + " str=" + n.getMovestr() +
                        " comment=" + n.getComment());
        if (n.getChild_first() != nullptr) work.push_back({n.getChild_first(), item.path + "c"});
        if (n.getBrother() != nullptr) work.push_back({n.getBrother(), item.path + "b"});
    }
    return lines;
}

}  // namespace records
