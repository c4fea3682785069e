/*
 * Reads the tags and move text of one game into a record model. The move text is cut into tokens,
 * which then drive a RecordBuilder that holds the board and the side to move at the current point.
 * Each move is parsed against that board, so it has to be played before the next one is read. The
 * tags come first, as they settle the start position and the notation. A failure gives up the
 * whole game with a message.
 */
#include "records/PgnReader.h"

#include <cctype>

#include "board/PositionText.h"
#include "records/IccsImport.h"
#include "records/Notation.h"
#include "records/PgnHeader.h"
#include "records/PgnText.h"
#include "records/RecordBuilder.h"
#include "records/Utf8.h"

namespace records {
namespace {

// Real records nest variations a handful deep; each open one holds a saved position, so a
// hostile file is stopped long before it can exhaust memory.
constexpr int kMaxVariationNesting = 10'000;

enum class TokenKind { Move, Comment, Open, Close, Result };
struct Token {
    TokenKind kind;
    // Empty for Open and Close. A Result is already in its PGN form here, so 红胜 arrives as "1-0".
    std::string text;
};

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = nextCodePoint(text, pos);
        if (c == U'{') {
            // The first '}' closes the comment, so braces do not nest. Without one the comment
            // takes the rest of the text.
            const std::size_t end = text.find('}', pos);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            tokens.push_back(
                {TokenKind::Comment, std::string(pgn::trim(text.substr(pos, stop - pos)))});
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == U';') {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            tokens.push_back(
                {TokenKind::Comment, std::string(pgn::trim(text.substr(pos, end - pos)))});
            pos = end;
        } else if (c == U'(' || c == U'（') {
            tokens.push_back({TokenKind::Open, {}});
        } else if (c == U')' || c == U'）') {
            tokens.push_back({TokenKind::Close, {}});
        } else if (c == U'$') {
            while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
        } else if (!pgn::isSeparator(c) && c != U'}') {
            // A word runs to the next separator, so "12.h2e2" is one word that loses its number in
            // bareMove, while "12." alone leaves nothing and gives no token.
            const std::size_t end = pgn::wordEnd(text, pos);
            const std::string_view word = text.substr(start, end - start);
            pos = end;
            // Results are tested first: bareMove would hand "1-0" back unchanged, and it would be
            // taken for a move.
            if (std::string result = pgn::resultOf(word); !result.empty()) {
                tokens.push_back({TokenKind::Result, std::move(result)});
            } else if (const std::string_view move = pgn::bareMove(word); !move.empty()) {
                tokens.push_back({TokenKind::Move, std::string(move)});
            }
        }
    }
    return tokens;
}

// Case is ignored. An unknown or missing format is no error: it gives nullopt, and the notation is
// then guessed move by move.
std::optional<Notation> fixedNotation(std::string_view format) {
    std::string lower;
    for (const char c : format)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "iccs" || lower == "ucci" || lower == "coordinate") return Notation::Iccs;
    if (lower == "wxf") return Notation::Wxf;
    if (lower == "chinese") return Notation::Chinese;
    return std::nullopt;
}

// The first line of a game's trailer, short enough for a message.
std::string trailerSample(std::string_view trailer) {
    // Counted in code points, not bytes, so the cut does not fall inside a UTF-8 character.
    constexpr std::size_t kMaxSymbols = 30;
    std::string_view first = pgn::trim(trailer.substr(0, trailer.find('\n')));
    std::size_t pos = 0;
    for (std::size_t symbols = 0; pos < first.size() && symbols < kMaxSymbols; ++symbols)
        nextCodePoint(first, pos);
    std::string sample(first.substr(0, pos));
    if (pos < first.size()) sample += "…";
    return sample;
}

}  // namespace

// Names are compared with case. The view points into this game's tags and must not outlive them; a
// missing tag and an empty one look the same.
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

board::Parsed<PgnGameRead> readPgnGame(const PgnGame& game) {
    using Result = board::Parsed<PgnGameRead>;
    if (!game.error.empty()) return Result::fail(game.error);
    board::Position start{board::startGrid(), board::kRed};
    if (const std::string_view fen = pgn::trim(game.tag("FEN")); !fen.empty()) {
        const auto parsed = board::parseFen(fen);
        if (!parsed) return Result::fail("FEN tag: " + parsed.error());
        start = parsed.value();
    }
    const std::optional<Notation> fixed = fixedNotation(pgn::trim(game.tag("Format")));

    RecordBuilder builder(start);
    PgnGameRead read;
    // The header is filled in before the moves, so a result from the tags already stands in the
    // model when a result token comes by, and is kept.
    read.warnings = readPgnHeader(game, builder.model());
    if (!game.trailer.empty())
        read.warnings.push_back("line " + std::to_string(game.trailerLine) +
                                ": text after the moves is not part of the game (\"" +
                                trailerSample(game.trailer) + "\")");
    for (const Token& token : tokenize(game.movetext)) {
        switch (token.kind) {
            case TokenKind::Comment:
                builder.addComment(token.text);
                break;
            case TokenKind::Open:
                // Checked before opening, so 10,000 levels may be open at once and the next '('
                // fails.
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
                // A result inside a variation is that line's, not the game's.
                if (builder.nesting() == 0 && builder.model().getResult() == 0)
                    builder.model().setResult(resultCode(token.text));
                break;
            case TokenKind::Move: {
                // A fixed notation is applied even to a word of another shape; without one, a
                // single game may mix notations.
                const Notation notation = fixed ? *fixed : guessNotation(token.text);
                const auto move =
                    parseMoveText(builder.grid(), builder.turn(), token.text, notation);
                // The failed move has not been played, so its ply is one past the builder's count.
                if (!move)
                    return Result::fail("ply " + std::to_string(builder.ply() + 1) + ": " +
                                        move.error());
                builder.play(move.value());
                break;
            }
        }
    }
    read.model = builder.finish();
    return Result::ok(std::move(read));
}

}  // namespace records
