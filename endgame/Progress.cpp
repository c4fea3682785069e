/*
 * Reads and rewrites the bar-separated texts of the settings store. Each parse splits its text at
 * the bars and takes numbers only in strict form. Text that cannot be read survives in Progress
 * and HintCounts, while IdList drops it. Nothing here touches the store itself: a caller parses,
 * changes the object and writes its text back.
 */
#include "endgame/Progress.h"

#include <algorithm>
#include <charconv>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace endgame {
namespace {

// The parts are views into the caller's text and must not outlive it. Empty text gives no parts,
// where split would give one empty part.
std::vector<std::string_view> splitBars(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    boost::algorithm::split(parts, text, boost::algorithm::is_any_of("|"));
    return parts;
}

// A whole decimal number above 0, nothing else.
bool readPositive(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "3x" fails because stop is short of the end, a number too big for int fails on error, and
    // "-3" is read but fails the last test. So value may have changed even when the result is
    // false.
    return error == std::errc() && stop == end && value > 0;
}

// The three numbers of "collection,level,count".
bool readEntry(std::string_view part, int& collection, int& level, int& count) {
    const auto first = part.find(',');
    // Without a first comma the result stays npos; first + 1 would wrap to 0 and search from the
    // start. In "6,3,2,1" the third part is "2,1", which readPositive refuses.
    const auto second = first == std::string_view::npos ? first : part.find(',', first + 1);
    if (second == std::string_view::npos) return false;
    return readPositive(part.substr(0, first), collection) &&
           readPositive(part.substr(first + 1, second - first - 1), level) &&
           readPositive(part.substr(second + 1), count);
}

}  // namespace

Progress Progress::parse(std::string_view text) {
    Progress p;
    // The whole text is kept, refused entries included; entries_ serves only the lookups.
    p.text_ = std::string(text);
    for (std::string_view part : splitBars(text)) {
        const auto comma = part.find(',');
        if (comma == std::string_view::npos) continue;
        Entry e{};
        if (readPositive(part.substr(0, comma), e.collection) &&
            readPositive(part.substr(comma + 1), e.level))
            p.entries_.push_back(e);
    }
    return p;
}

bool Progress::solved(int collection, int level) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.collection == collection && e.level == level;
    });
}

int Progress::count(int collection) const {
    // Stored text may repeat an entry, and unique drops only neighbours, hence the sort: levels 3,
    // 7, 3 become 3, 3, 7 and count as 2.
    std::vector<int> levels;
    for (const Entry& e : entries_)
        if (e.collection == collection) levels.push_back(e.level);
    std::sort(levels.begin(), levels.end());
    return static_cast<int>(std::unique(levels.begin(), levels.end()) - levels.begin());
}

std::vector<bool> Progress::rowFlags(int collection, std::size_t rows) const {
    std::vector<bool> flags(rows, false);
    // Levels in entries_ are above 0, as parse and add refuse others, so the index level - 1
    // cannot wrap.
    for (const Entry& e : entries_)
        if (e.collection == collection && static_cast<std::size_t>(e.level) <= rows)
            flags[static_cast<std::size_t>(e.level) - 1] = true;
    return flags;
}

bool Progress::add(int collection, int level) {
    // On false the text is unchanged, so the caller can skip the write.
    if (collection <= 0 || level <= 0 || solved(collection, level)) return false;
    const std::string entry = std::to_string(collection) + "," + std::to_string(level);
    // text_ and entries_ must grow together, or solved would disagree with what is stored.
    text_ = text_.empty() ? entry : text_ + "|" + entry;
    entries_.push_back({collection, level});
    return true;
}

IdList IdList::parse(std::string_view text) {
    IdList list;
    for (std::string_view part : splitBars(text)) {
        int id = 0;
        // A repeated id is refused by add, so it keeps its first place.
        if (readPositive(part, id)) list.add(id);
    }
    return list;
}

bool IdList::contains(int id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool IdList::add(int id) {
    if (id <= 0 || contains(id)) return false;
    ids_.push_back(id);
    return true;
}

bool IdList::remove(int id) {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return false;
    ids_.erase(it);
    return true;
}

std::string IdList::text() const {
    std::string out;
    for (int id : ids_) out += (out.empty() ? "" : "|") + std::to_string(id);
    return out;
}

HintCounts HintCounts::parse(std::string_view text) {
    HintCounts hints;
    for (std::string_view part : splitBars(text)) {
        // Empty parts, as in "6,3,2||1,7,1", are dropped and not kept as unread.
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
    // Repeated entries are summed: "6,3,2|6,3,1" gives 3. The add below raises only the first
    // match, which still raises the sum by one.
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
    // Unread entries go first, so the order can differ from the parsed text; the counts do not
    // depend on it.
    for (const std::string& part : unread_) append(part);
    for (const Entry& e : entries_)
        append(std::to_string(e.collection) + "," + std::to_string(e.level) + "," +
               std::to_string(e.count));
    return out;
}

}  // namespace endgame
