#pragma once

#include <optional>
#include <string>
#include <vector>

namespace net {
class JsonView;
}

namespace endgame {

// One puzzle of a collection's list: its id, its name, and its level (its 1-based place in the
// list the server sent, which the progress list records).
struct LevelRow {
    int id = 0;
    std::string name;
    int level = 0;
};

// A collection's puzzles as the level list answer gives them ("endIds", "endNames" and the
// server's own record of the user's solves, "solvedIds"), read as far as they are whole: a
// place whose id is no positive integer or whose name is no text is left out (the places after
// it keep their levels), and names beyond the ids are not read.
struct LevelList {
    std::vector<LevelRow> rows;
    // Places of the answer (the length of "endIds"), complete or not.
    int places = 0;
    // What was left out, for a message; empty when the answer was whole.
    std::string problem;
    // The server's record of solved ids; none when the answer does not carry one.
    std::optional<std::vector<int>> solvedOnServer;

    static LevelList read(const net::JsonView& answer);

    // The row of a puzzle id, or null.
    const LevelRow* find(int id) const;
    // The puzzle after `id` in the list (after level `level` when `id` is not listed), or none
    // after the last.
    std::optional<LevelRow> after(int id, int level) const;
};

// The text a level's row shows.
std::string rowText(const LevelRow& row);

}  // namespace endgame
