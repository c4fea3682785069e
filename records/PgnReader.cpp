#include "records/PgnReader.h"

#include <cctype>

#include "board/PositionText.h"
#include "records/IccsImport.h"
#include "records/Notation.h"
#include "records/RecordBuilder.h"
#include "records/Utf8.h"

namespace records {
namespace {

// Real records nest variations a handful deep; each open one holds a saved position, so a
// hostile file is stopped long before it can exhaust memory.
constexpr int kMaxVariationNesting = 10'000;

std::string_view trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// `[Name "value"]`, with \" and \\ escapes; false for anything else.
bool readTag(std::string_view line, PgnTag& tag) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    line = trim(line.substr(1, line.size() - 2));
    const std::size_t blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos) return false;
    tag.name = std::string(line.substr(0, blank));
    std::string_view rest = trim(line.substr(blank));
    tag.value.clear();
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
        tag.value = std::string(rest);
        return true;
    }
    rest = rest.substr(1, rest.size() - 2);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
        tag.value += rest[i];
    }
    return true;
}

enum class TokenKind { Move, Comment, Open, Close, Result };
struct Token {
    TokenKind kind;
    std::string text;
};

bool isResult(std::string_view w) {
    return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*";
}

bool isSeparator(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0x3000 || c == U'{' ||
           c == U'}' || c == U'(' || c == U')' || c == U'（' || c == U'）' || c == U';';
}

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

// Drops a leading move number ("12.", "12...", "１２．", "…") and trailing annotation marks;
// empty when nothing of a move is left.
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

// Results as Chinese files sometimes write them after the moves.
std::string chineseResult(std::string_view word) {
    if (word == "红胜" || word == "紅勝" || word == "黑负" || word == "黑負") return "1-0";
    if (word == "黑胜" || word == "黑勝" || word == "红负" || word == "紅負") return "0-1";
    if (word == "和棋" || word == "和局" || word == "和") return "1/2-1/2";
    return {};
}

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(text, pos);
        if (c == U'{') {
            const std::size_t end = text.find('}', pos);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            tokens.push_back({TokenKind::Comment, std::string(trim(text.substr(pos, stop - pos)))});
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == U';') {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            tokens.push_back({TokenKind::Comment, std::string(trim(text.substr(pos, end - pos)))});
            pos = end;
        } else if (c == U'(' || c == U'（') {
            tokens.push_back({TokenKind::Open, {}});
        } else if (c == U')' || c == U'）') {
            tokens.push_back({TokenKind::Close, {}});
        } else if (c == U'$') {
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
        } else if (!isSeparator(c) && c != U'}') {
            std::size_t end = pos;
            while (end < text.size()) {
                std::size_t next = end;
                if (isSeparator(nextCodePoint(text, next))) break;
                end = next;
            }
            const std::string_view word = text.substr(start, end - start);
            pos = end;
            if (isResult(word)) {
                tokens.push_back({TokenKind::Result, std::string(word)});
            } else if (std::string result = chineseResult(word); !result.empty()) {
                tokens.push_back({TokenKind::Result, std::move(result)});
            } else if (const std::string_view move = bareMove(word); !move.empty()) {
                tokens.push_back({TokenKind::Move, std::string(move)});
            }
        }
    }
    return tokens;
}

int intOr0(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Notation> fixedNotation(std::string_view format) {
    std::string lower;
    for (const char c : format)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "iccs" || lower == "ucci" || lower == "coordinate") return Notation::Iccs;
    if (lower == "wxf") return Notation::Wxf;
    if (lower == "chinese") return Notation::Chinese;
    return std::nullopt;
}

void copyHeader(const PgnGame& game, ChessModel& model) {
    model.setEvent(std::string(game.tag("Event")));
    model.setRed(std::string(game.tag("Red")));
    model.setBlack(std::string(game.tag("Black")));
    model.setEcco(std::string(game.tag("ECCO")));
    model.setResult(resultCode(trim(game.tag("Result"))));
    model.setRoundn(intOr0(trim(game.tag("Round"))));
    std::string title(game.tag("Title"));
    if (title.empty() && !model.getRed().empty() && !model.getBlack().empty())
        title = model.getRed() + " 对 " + model.getBlack();
    if (title.empty()) title = model.getEvent();
    model.setTitle(std::move(title));
}

}  // namespace

std::string_view PgnGame::tag(std::string_view name) const {
    for (const PgnTag& t : tags)
        if (t.name == name) return t.value;
    return {};
}

std::string PgnGame::label(int number) const {
    std::string label = "game " + std::to_string(number);
    std::string_view name = tag("Id");
    if (name.empty()) name = tag("Event");
    if (name.empty() && !tag("Red").empty()) name = tag("Red");
    if (!name.empty()) label += " (" + std::string(name) + ")";
    return label;
}

std::vector<PgnGame> splitPgn(std::string_view text) {
    std::vector<PgnGame> games;
    PgnGame current;
    bool inMoves = false;
    int openBraces = 0;
    int lineNo = 0;
    auto flush = [&] {
        if (!current.tags.empty() || !trim(current.movetext).empty())
            games.push_back(std::move(current));
        current = PgnGame{};
        inMoves = false;
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        ++lineNo;
        pos = end + 1;
        PgnTag tag;
        if (openBraces == 0 && readTag(line, tag)) {
            if (inMoves) flush();
            if (current.tags.empty()) current.line = lineNo;
            current.tags.push_back(std::move(tag));
        } else if (!trim(line).empty()) {
            if (current.tags.empty() && !inMoves) current.line = lineNo;
            inMoves = true;
            current.movetext.append(line).append("\n");
            for (const char c : line)
                openBraces += c == '{' ? 1 : c == '}' && openBraces > 0 ? -1 : 0;
        }
        if (end == text.size()) break;
    }
    flush();
    return games;
}

board::Parsed<std::unique_ptr<ChessModel>> readPgnGame(const PgnGame& game) {
    using Result = board::Parsed<std::unique_ptr<ChessModel>>;
    board::Position start{board::startGrid(), board::kRed};
    if (const std::string_view fen = trim(game.tag("FEN")); !fen.empty()) {
        const auto parsed = board::parseFen(fen);
        if (!parsed) return Result::fail("FEN tag: " + parsed.error());
        start = parsed.value();
    }
    const std::optional<Notation> fixed = fixedNotation(trim(game.tag("Format")));

    RecordBuilder builder(start);
    copyHeader(game, builder.model());
    for (const Token& token : tokenize(game.movetext)) {
        switch (token.kind) {
            case TokenKind::Comment:
                builder.addComment(token.text);
                break;
            case TokenKind::Open:
                if (builder.nesting() >= kMaxVariationNesting)
                    return Result::fail("ply " + std::to_string(builder.ply()) +
                                        ": variations nest more than " +
                                        std::to_string(kMaxVariationNesting) + " deep");
                if (!builder.beginVariation())
                    return Result::fail("ply " + std::to_string(builder.ply() + 1) +
                                        ": a variation opens before any move");
                break;
            case TokenKind::Close:
                if (!builder.endVariation())
                    return Result::fail("ply " + std::to_string(builder.ply()) +
                                        ": ')' closes no variation");
                break;
            case TokenKind::Result:
                if (builder.model().getResult() == 0)
                    builder.model().setResult(resultCode(token.text));
                break;
            case TokenKind::Move: {
                const Notation notation = fixed ? *fixed : guessNotation(token.text);
                const auto move =
                    parseMoveText(builder.grid(), builder.turn(), token.text, notation);
                if (!move)
                    return Result::fail("ply " + std::to_string(builder.ply() + 1) + ": " +
                                        move.error());
                builder.play(move.value());
                break;
            }
        }
    }
    return Result::ok(builder.finish());
}

}  // namespace records
