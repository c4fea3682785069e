#include "records/PgnText.h"

#include "records/Notation.h"
#include "records/Utf8.h"

namespace records::pgn {
namespace {

bool isNumberMark(char32_t c) {
    c = narrowed(c);
    return c == U'.' || c == U'…' || c == U'、';
}

// Skips code points while they satisfy the test; answers whether any was skipped.
template <class Test>
bool skipWhile(std::string_view word, std::size_t& pos, Test test) {
    const std::size_t start = pos;
    while (pos < word.size()) {
        std::size_t next = pos;
        if (!test(nextCodePoint(word, next))) break;
        pos = next;
    }
    return pos != start;
}

// What the first symbol of a Chinese or WXF move can be: a piece, a place among twins, a
// numeral, or a WXF letter or sign.
bool canStartMove(char32_t c) {
    static constexpr std::u32string_view kChinese =
        U"车車俥伡马馬傌㐷相象仕士帅帥将將炮砲包兵卒前中后後一二三四五六七八九";
    static constexpr std::u32string_view kWxf = U"RHNEBAKGCPrhnebakgcp+-123456789";
    return kChinese.find(c) != std::u32string_view::npos ||
           kWxf.find(narrowed(c)) != std::u32string_view::npos;
}

bool isMoveShape(std::string_view word) {
    if (guessNotation(word) == Notation::Iccs) return true;
    std::size_t pos = 0;
    int symbols = 0;
    bool first = true;
    while (pos < word.size()) {
        const char32_t c = nextCodePoint(word, pos);
        if (first && !canStartMove(c)) return false;
        first = false;
        ++symbols;
    }
    return symbols == 4;
}

}  // namespace

std::size_t tagNameLength(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (text.empty() || !letter(text[0])) return 0;
    std::size_t n = 1;
    while (n < text.size() &&
           (letter(text[n]) || (text[n] >= '0' && text[n] <= '9') || text[n] == '_'))
        ++n;
    return n;
}

std::string_view trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::size_t wordEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        std::size_t next = pos;
        if (isSeparator(nextCodePoint(text, next))) break;
        pos = next;
    }
    return pos;
}

bool isSeparator(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000 || c == U'{' ||
           c == U'}' || c == U'(' || c == U')' || c == U'（' || c == U'）' || c == U';';
}

std::string resultOf(std::string_view word) {
    if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*")
        return std::string(word);
    if (word == "红胜" || word == "紅勝" || word == "黑负" || word == "黑負") return "1-0";
    if (word == "黑胜" || word == "黑勝" || word == "红负" || word == "紅負") return "0-1";
    if (word == "和棋" || word == "和局" || word == "和") return "1/2-1/2";
    if (word == "未知") return "*";
    return {};
}

std::string_view bareMove(std::string_view word) {
    std::size_t pos = 0;
    const bool number = skipWhile(word, pos, [](char32_t c) {
        c = narrowed(c);
        return c >= U'0' && c <= U'9';
    });
    const bool marks = skipWhile(word, pos, isNumberMark);
    if (number && !marks && pos == word.size()) return {};
    // Digits without a mark begin a WXF move such as "15=6".
    if (marks) word.remove_prefix(pos);
    while (!word.empty() && (word.back() == '!' || word.back() == '?' || word.back() == '#'))
        word.remove_suffix(1);
    // A check mark; WXF moves end in a digit, so a trailing '+' is never part of them.
    while (!word.empty() && word.back() == '+') word.remove_suffix(1);
    return word;
}

bool looksLikeMovetext(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(line, pos);
        if (c == U'{' || c == U'(' || c == U'（' || c == U';' || c == U'$') return true;
        if (isSeparator(c)) continue;
        const std::string_view word = line.substr(start, wordEnd(line, pos) - start);
        if (!resultOf(word).empty()) return true;
        const std::string_view move = bareMove(word);
        // A move number alone, or one that leads a move.
        if (move.empty() || move.data() != word.data()) return true;
        return isMoveShape(move);
    }
    return false;
}

}  // namespace records::pgn
