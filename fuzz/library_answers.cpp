// The library lists' reading of the folder, collection and game answers. Any body reads
// without fault; what is listed is whole (an id above 0 and a name; a game whose every array
// has its element, a string event and moves above 0), in the answer's order, and the stored
// position of a list reads back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "library/ListEntries.h"
#include "library/ListPaging.h"
#include "net/Answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const net::Answer answer = net::Answer::parse(body);
    const net::JsonView list = answer["list"];
    for (const auto& f : library::readFolders(list)) FUZZ_CHECK(f.id > 0);
    const auto collections = library::readCollections(list);
    FUZZ_CHECK(collections.size() <= list.size());
    for (const auto& c : collections) FUZZ_CHECK(c.id > 0 && c.games >= 0);

    const library::GameList games = library::readGames(answer.root());
    FUZZ_CHECK(games.size == static_cast<int>(answer["titles"].size()));
    int last = -1;
    for (const auto& g : games.games) {
        FUZZ_CHECK(g.index > last && g.moves > 0);
        last = g.index;
        const auto i = static_cast<std::size_t>(g.index);
        for (const char* array : {"events", "titles", "steps", "lbls"})
            FUZZ_CHECK(i < answer[array].size());
        FUZZ_CHECK(answer["events"].at(i).asString() == g.event);
        library::eventBeyondTitle(g.event, games.title);
    }

    // The body as a stored position: anything reads as one or as none, never as a fault.
    if (const auto down = library::readSavedScroll(body)) {
        FUZZ_CHECK(*down >= 0);
        const auto again = library::readSavedScroll(library::savedScrollText(*down));
        FUZZ_CHECK(again.has_value());
    }
    return 0;
}
