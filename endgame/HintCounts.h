#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace endgame {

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
