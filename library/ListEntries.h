#pragma once

#include <string>
#include <vector>

#include "net/Answer.h"

// What the three library lists show, read from the server's answers. The answers come from
// outside: an element that is not an object, a member missing or of another type, arrays of
// unequal length. What is complete is listed; nothing is read past an array; nothing fails.
namespace library {

struct FolderEntry {
    int id = 0;
    std::string name;
    bool isNew = false;   // "fisrt": new in the latest seasons
    std::string dateStr;  // shown beside the new mark
};

struct CollectionEntry {
    int id = 0;
    std::string name;
    int games = 0;  // "cbrsize"; 0 when missing
};

struct GameEntry {
    int index = 0;  // the game's place in the collection ("cbrIndex")
    std::string event;
    std::string title;
    int moves = 0;
    bool marked = false;
};

struct GameList {
    std::string title;  // "mtitle"
    // The collection's size as the record viewer counts it: the elements of "titles",
    // listed or not.
    int size = 0;
    std::vector<GameEntry> games;  // the games that can be opened, in order
};

// A folder or collection needs an id above 0 (it is what the next list asks for) and a name.
std::vector<FolderEntry> readFolders(const net::JsonView& list);
std::vector<CollectionEntry> readCollections(const net::JsonView& list);

// What a game's first line adds to the collection's title: an event that begins with the
// title (a part number "（2）" aside) and a blank shows only what follows; any other event
// shows whole.
std::string eventBeyondTitle(const std::string& event, const std::string& title);

// Game i is listed when every array has an element i, "events"[i] is a string and "steps"[i]
// a number above 0. A title that is not a string reads " ", a mark that is not true false.
GameList readGames(const net::JsonView& answer);

}  // namespace library
