#include "endgame/Progress.h"

#include <algorithm>
#include <charconv>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace endgame {
namespace {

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
    return error == std::errc() && stop == end && value > 0;
}

}  // namespace

Progress Progress::parse(std::string_view text) {
    Progress p;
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
    std::vector<int> levels;
    for (const Entry& e : entries_)
        if (e.collection == collection) levels.push_back(e.level);
    std::sort(levels.begin(), levels.end());
    return static_cast<int>(std::unique(levels.begin(), levels.end()) - levels.begin());
}

std::vector<bool> Progress::rowFlags(int collection, std::size_t rows) const {
    std::vector<bool> flags(rows, false);
    for (const Entry& e : entries_)
        if (e.collection == collection && static_cast<std::size_t>(e.level) <= rows)
            flags[static_cast<std::size_t>(e.level) - 1] = true;
    return flags;
}

bool Progress::add(int collection, int level) {
    if (collection <= 0 || level <= 0 || solved(collection, level)) return false;
    const std::string entry = std::to_string(collection) + "," + std::to_string(level);
    text_ = text_.empty() ? entry : text_ + "|" + entry;
    entries_.push_back({collection, level});
    return true;
}

IdList IdList::parse(std::string_view text) {
    IdList list;
    for (std::string_view part : splitBars(text)) {
        int id = 0;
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

}  // namespace endgame
