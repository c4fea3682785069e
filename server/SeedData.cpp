/*
 * Reads text files into lines, cuts lines into cells and words, finds years in free text, and
 * turns positions and moves round to the other side. The split functions return views into the
 * caller's text, so the lines must outlive the cells and words taken from them.
 */
#include "server/SeedData.h"

#include <fstream>

namespace server {

// Appends without clearing, so a caller that reuses one vector for several files empties it in
// between.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return true;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    // Empty cells are kept so that column numbers hold: two tabs in a row give an empty cell, and
    // an empty line gives one empty cell.
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

int findYear(std::string_view text) {
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        const bool digits = text[i] >= '0' && text[i] <= '9' && text[i + 1] >= '0' &&
                            text[i + 1] <= '9' && text[i + 2] >= '0' && text[i + 2] <= '9' &&
                            text[i + 3] >= '0' && text[i + 3] <= '9';
        if (!digits) continue;
        const int year = (text[i] - '0') * 1000 + (text[i + 1] - '0') * 100 +
                         (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
        // A number out of range moves the window on by one character: "12005" is first read as
        // 1200, then as 2005, which is returned.
        if (year >= 1900 && year <= 2099) return year;
    }
    return 0;
}

board::Position mirrored(const board::Position& position) {
    board::Position out;
    for (int r = 0; r < board::kRows; ++r)
        for (int c = 0; c < board::kCols; ++c) {
            // Ten rows and nine columns: the piece for row 0, column 0 comes from row 9, column 8.
            // The two colours' codes lie 7 apart.
            const board::PieceCode code = position.grid[9 - r][8 - c];
            out.grid[r][c] = board::isRedPiece(code)     ? code + 7
                             : board::isBlackPiece(code) ? code - 7
                                                         : board::kEmpty;
        }
    out.turn = 1 - position.turn;
    return out;
}

std::string mirroredMove(std::string_view iccs) {
    std::string out(iccs);
    if (out.size() != 4) return out;
    // Files a to i and ranks 0 to 9 are each counted from the other end; a text that is not four
    // characters long has already been returned unchanged.
    for (int i : {0, 2}) out[i] = static_cast<char>('a' + ('i' - out[i]));
    for (int i : {1, 3}) out[i] = static_cast<char>('0' + ('9' - out[i]));
    return out;
}

}  // namespace server
