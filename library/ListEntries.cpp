/*
 * Turns the server's JSON lists into plain entries for the library screens. The folder and
 * collection readers share one check for id and name and skip an element that fails it, while the
 * game reader walks four parallel arrays by index. Nothing is kept between calls.
 */
#include "library/ListEntries.h"

#include <algorithm>

namespace library {
namespace {

// The fields every listed folder or collection needs; false when the element lacks one.
bool readNamed(const net::JsonView& element, int& id, std::string& name) {
    // The type is tested first because the name is looked up inside the element; an id of 0 or
    // below then rejects it as well.
    if (!element.isObject() || !element["name"].isString()) return false;
    id = element.getInt("id");
    name = element.getString("name");
    return id > 0;
}

}  // namespace

std::vector<FolderEntry> readFolders(const net::JsonView& list) {
    std::vector<FolderEntry> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const net::JsonView element = list.at(i);
        FolderEntry f;
        if (!readNamed(element, f.id, f.name)) continue;
        f.isNew = element.getBool("fisrt");
        f.dateStr = element.getString("dateStr");
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<CollectionEntry> readCollections(const net::JsonView& list) {
    std::vector<CollectionEntry> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const net::JsonView element = list.at(i);
        CollectionEntry c;
        if (!readNamed(element, c.id, c.name)) continue;
        c.games = std::max(0, element.getInt("cbrsize"));
        out.push_back(std::move(c));
    }
    return out;
}

std::string eventBeyondTitle(const std::string& event, const std::string& title) {
    std::string_view base = title;
    // A collection cut into parts is titled "…（2）".
    if (base.ends_with("）")) {
        // The last opening bracket is taken, so brackets earlier in the title stay part of the
        // base.
        const std::size_t open = base.rfind("（");
        if (open != std::string_view::npos) base = base.substr(0, open);
    }
    // The event must be longer than base plus blank: with base "Cup", "Cup " stays whole and "Cup
    // Final" gives "Final". This length test also keeps the index below in range.
    if (base.empty() || event.size() <= base.size() + 1 || !event.starts_with(base) ||
        event[base.size()] != ' ')
        return event;
    return event.substr(base.size() + 1);
}

GameList readGames(const net::JsonView& answer) {
    GameList out;
    out.title = answer.getString("mtitle");
    const net::JsonView events = answer["events"], titles = answer["titles"],
                        steps = answer["steps"], marks = answer["lbls"];
    out.size = static_cast<int>(titles.size());
    // The shortest array bounds the loop: lengths 5, 4, 5 and 3 give three candidates, while size
    // still says 4.
    const std::size_t common = std::min({events.size(), titles.size(), steps.size(), marks.size()});
    for (std::size_t i = 0; i < common; ++i) {
        const int moves = steps.at(i).asInt();
        if (!events.at(i).isString() || moves <= 0) continue;
        const net::JsonView title = titles.at(i);
        // The index is the place in the server's arrays, not in this vector, so skipped games
        // leave gaps in it.
        out.games.push_back({static_cast<int>(i), events.at(i).asString(),
                             title.isString() ? title.asString() : " ", moves,
                             marks.at(i).asBool()});
    }
    return out;
}

}  // namespace library
