/*
 * Turns the level list answer into rows and answers lookups on them. A row's level comes from its
 * place in the answer, not from its index in rows, so the levels rise but can have gaps. Code that
 * walks the list has to compare levels.
 */
#include "endgame/LevelList.h"

#include "net/Answer.h"

namespace endgame {

LevelList LevelList::read(const net::JsonView& answer) {
    LevelList list;
    const net::JsonView ids = answer["endIds"];
    const net::JsonView names = answer["endNames"];
    list.places = static_cast<int>(ids.size());
    int missingNames = 0, badIds = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const net::JsonView id = ids.at(i);
        const net::JsonView name = names.at(i);  // nothing past the end
        const int value = id.asInt();
        if (value <= 0) {
            ++badIds;
            continue;
        }
        if (!name.isString()) {
            ++missingNames;
            continue;
        }
        // For ids 5, 0, 9 with all names given, the rows get levels 1 and 3, so progress stored by
        // level still matches.
        list.rows.push_back({value, name.asString(), static_cast<int>(i) + 1});
    }
    if (ids.exists() && !ids.isArray()) list.problem = "关卡列表无法读取";
    if (badIds > 0 || missingNames > 0)
        list.problem = "有" + std::to_string(badIds + missingNames) + "关资料不全，未列出";
    if (const net::JsonView solved = answer["solvedIds"]; solved.isArray()) {
        std::vector<int> out;
        for (std::size_t i = 0; i < solved.size(); ++i)
            if (const int id = solved.at(i).asInt(); id > 0) out.push_back(id);
        // An empty array still sets the optional: a record without solves is not the same as no
        // record.
        list.solvedOnServer = std::move(out);
    }
    return list;
}

const LevelRow* LevelList::find(int id) const {
    for (const LevelRow& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

// The level of a listed id overrides the argument. As levels rise, the first greater one is next
// even across a gap: after level 1 in rows 1 and 3 comes 3.
std::optional<LevelRow> LevelList::after(int id, int level) const {
    const LevelRow* here = find(id);
    const int from = here != nullptr ? here->level : level;
    for (const LevelRow& r : rows)
        if (r.level > from) return r;
    return std::nullopt;
}

std::string rowText(const LevelRow& row) {
    // A name the server left empty still gives the row something to show.
    return row.name.empty() ? "第" + std::to_string(row.level) + "关" : row.name;
}

}  // namespace endgame
