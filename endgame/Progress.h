#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace endgame {

// The puzzles solved on this device, as the settings store keeps them ("gameStr"): entries of
// a collection id, a comma and the puzzle's level (its 1-based place in the collection),
// joined by "|" ("1,3|1,7|2,1"). Entries that are not of that form are kept as they are, so
// nothing written by another version is lost when a puzzle is added.
class Progress {
  public:
    static Progress parse(std::string_view text);

    bool solved(int collection, int level) const;
    // The collection's distinct entries, also those of levels beyond its list.
    int count(int collection) const;
    // One flag per row of a list of `rows` levels: row i is level i + 1.
    std::vector<bool> rowFlags(int collection, std::size_t rows) const;
    // Adds the entry unless it is there; true when it was added.
    bool add(int collection, int level);

    // The text to store: the old text, with each added entry after a "|".
    const std::string& text() const { return text_; }

  private:
    struct Entry {
        int collection;
        int level;
    };
    std::string text_;
    std::vector<Entry> entries_;
};

// A list of puzzle ids kept as "id|id|id" in the settings store (the solves the server has not
// confirmed yet). Ids that do not read as positive integers are dropped.
class IdList {
  public:
    static IdList parse(std::string_view text);

    bool contains(int id) const;
    bool add(int id);
    bool remove(int id);
    const std::vector<int>& ids() const { return ids_; }
    bool empty() const { return ids_.empty(); }
    std::string text() const;

  private:
    std::vector<int> ids_;
};

// How many hints the user took on each puzzle, as the settings store keeps them ("endHints"):
// entries of a collection id, the puzzle's level and the count, joined by "|" ("6,3,2|1,7,1").
// An entry that is not of that form is kept as it is and otherwise left alone.
class HintCounts {
  public:
    static HintCounts parse(std::string_view text);
    int count(int collection, int level) const;
    // One more hint on the puzzle; nothing for a collection or level that is not positive.
    void add(int collection, int level);
    std::string text() const;

  private:
    struct Entry {
        int collection = 0;
        int level = 0;
        int count = 0;
    };
    std::vector<Entry> entries_;
    std::vector<std::string> unread_;
};

}  // namespace endgame
