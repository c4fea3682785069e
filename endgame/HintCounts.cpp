/*
 * Turns the stored hint text into a list of counts and back. parse splits the text and sets aside
 * the parts it can't read, add raises a count in memory, and text writes both lists out again;
 * storing the result is left to the caller.
 */
#include "endgame/HintCounts.h"

#include <algorithm>
#include <charconv>

namespace endgame {
namespace {

// The whole text must be one number above zero: "3x" leaves a rest, "-2" is not positive, and a
// number too large for int gives an error.
bool readPositive(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value > 0;
}

// The three numbers of "collection,level,count".
bool readEntry(std::string_view part, int& collection, int& level, int& count) {
    const auto first = part.find(',');
    const auto second = first == std::string_view::npos ? first : part.find(',', first + 1);
    if (second == std::string_view::npos) return false;
    // A fourth field is refused too: in "1,2,3,4" the last piece is "3,4", which is not one
    // number.
    return readPositive(part.substr(0, first), collection) &&
           readPositive(part.substr(first + 1, second - first - 1), level) &&
           readPositive(part.substr(second + 1), count);
}

}  // namespace

HintCounts HintCounts::parse(std::string_view text) {
    HintCounts hints;
    while (!text.empty()) {
        const auto bar = text.find('|');
        const std::string_view part = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
        if (part.empty()) continue;
        Entry e;
        if (readEntry(part, e.collection, e.level, e.count))
            hints.entries_.push_back(e);
        else
            hints.unread_.emplace_back(part);
    }
    return hints;
}

int HintCounts::count(int collection, int level) const {
    // Repeated entries for a puzzle are summed, so add may raise just the first of them.
    int n = 0;
    for (const Entry& e : entries_)
        if (e.collection == collection && e.level == level) n += e.count;
    return n;
}

void HintCounts::add(int collection, int level) {
    if (collection <= 0 || level <= 0) return;
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.collection == collection && e.level == level;
    });
    if (it != entries_.end())
        ++it->count;
    else
        entries_.push_back({collection, level, 1});
}

std::string HintCounts::text() const {
    std::string out;
    const auto append = [&out](const std::string& part) {
        if (!out.empty()) out += '|';
        out += part;
    };
    // Unread parts come first: "6,3,2|x" is written back as "x|6,3,2".
    for (const std::string& part : unread_) append(part);
    for (const Entry& e : entries_)
        append(std::to_string(e.collection) + "," + std::to_string(e.level) + "," +
               std::to_string(e.count));
    return out;
}

}  // namespace endgame
