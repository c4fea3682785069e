/*
 * Builds the PGN text of one record: tag pairs, a blank line, the comment before the first move,
 * the moves with their variations, and the result. writeTags makes the header; walkLines then goes
 * through the moves and calls back into lambdas that append to the same string. Tag values and
 * comments are checked against the target encoding, but no conversion takes place here. The first
 * problem found becomes the error, and no partial text is returned.
 */
#include "records/PgnWriter.h"

#include <algorithm>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/PgnHeader.h"
#include "records/PgnText.h"
#include "records/Utf8.h"

namespace records {
namespace {

void appendTag(std::string& out, std::string_view name, std::string_view value) {
    out.append("[").append(name).append(" \"");
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        // A tag has to stay on one line, as the splitter treats a value that runs on as broken. A
        // CR LF pair becomes two blanks.
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        out += c;
    }
    out.append("\"]\n");
}

// "U+8FD9", "U+1F600": at least four hex digits.
std::string codePointName(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Each round takes the lowest hex digit and puts it in front. The size test goes on adding
    // zeros after c has run out, so 0xE9 gives "00E9".
    for (; c != 0 || digits.size() < 4; c >>= 4) digits.insert(digits.begin(), kDigits[c & 0xF]);
    return "U+" + digits;
}

// Empty when the target encoding holds every character of the text, else why not.
std::string unheldText(std::string_view field, std::string_view text, Encoding encoding) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return {};
    const std::optional<char32_t> c = firstUnheldCharacter(text, encoding);
    if (!c) return {};
    std::string character;
    appendUtf8(character, *c);
    return std::string(field) + ": '" + character + "' (" + codePointName(*c) + ") has no " +
           std::string(encodingName(encoding)) + " form";
}

// A comment cannot hold its own closing brace; the full-width one reads the same.
void appendComment(std::string& out, const std::string& comment) {
    out += '{';
    for (const char c : comment) {
        if (c == '}')
            out += "｝";
        else
            out += c;
    }
    // The blank at the end matters: the move writer may turn it into a line break, and closing a
    // variation removes it.
    out += "} ";
}

std::string_view formatName(Notation n) {
    switch (n) {
        case Notation::Iccs:
            return "ICCS";
        case Notation::Wxf:
            return "WXF";
        case Notation::Chinese:
            return "Chinese";
    }
    return "Chinese";
}

// The position is the one before the move: WXF and Chinese texts are worked out from its grid,
// while ICCS needs only the move.
std::string moveText(const board::Position& pos, const board::Move& m, Notation n) {
    switch (n) {
        case Notation::Iccs:
            return board::formatMove(m);
        case Notation::Wxf:
            return wxfMoveText(pos.grid, m);
        case Notation::Chinese:
            return chineseMoveText(pos.grid, m);
    }
    return {};
}

// The header as tag pairs, each value checked against the target encoding.
board::Parsed<std::string> writeTags(const ChessModel& model, const board::Position& start,
                                     const PgnStyle& style, bool traditional) {
    using Result = board::Parsed<std::string>;
    std::string out;
    std::string error;
    const auto tag = [&](std::string_view name, std::string_view value) {
        // Only the first error is kept. Later tags are still appended, but the text is dropped at
        // the end once an error is set.
        if (error.empty()) error = unheldText(name, value, style.encoding);
        appendTag(out, name, value);
    };
    // A game of another kind says so among its own tags.
    const bool ownGame = std::any_of(model.tags().begin(), model.tags().end(),
                                     [](const RecordTag& t) { return t.name == "Game"; });
    if (!ownGame) tag("Game", "Chinese Chess");
    tag("Event", model.getEvent());
    if (model.getRoundn() != 0) tag("Round", std::to_string(model.getRoundn()));
    tag("Red", model.getRed());
    tag("Black", model.getBlack());
    tag("Result", resultText(model.getResult()));
    if (!model.getEcco().empty()) tag("ECCO", model.getEcco());
    if (!model.getTitle().empty()) {
        // A title made from the players takes the script of the text it is written into.
        const bool made = model.getTitle() == playersTitle(model.getRed(), model.getBlack(), false);
        tag("Title", made && traditional ? playersTitle(model.getRed(), model.getBlack(), true)
                                         : model.getTitle());
    }
    for (const RecordTag& t : model.tags()) {
        if (isHeaderTag(t.name, model)) continue;
        // tagNameLength measures the valid start of the name: "My Tag" gives 2 against a size of 6
        // and is refused.
        if (pgn::tagNameLength(t.name) != t.name.size() && error.empty())
            error = "the tag name \"" + t.name + "\" cannot stand in PGN";
        tag(t.name, t.value);
    }
    tag("FEN", board::formatFen(start));
    tag("Format", formatName(style.notation));
    if (!error.empty()) return Result::fail(error);
    return Result::ok(std::move(out));
}

}  // namespace

board::Parsed<std::string> writePgn(const ChessModel& model, const PgnStyle& style) {
    using Result = board::Parsed<std::string>;
    if (!model.hasPlayableBoard()) return Result::fail("the record has no playable start position");
    const board::Position start = startPosition(model);
    // Big5 is a traditional character set, so it forces traditional text whatever the style says.
    const bool traditional = style.traditional || style.encoding == Encoding::Big5;

    auto tags = writeTags(model, start, style, traditional);
    if (!tags) return tags;
    std::string out = std::move(tags.value());
    out += '\n';
    std::string error;
    if (model.getRoot() != nullptr && !model.getRoot()->getComment().empty()) {
        error = unheldText("the comment before the first move", model.getRoot()->getComment(),
                           style.encoding);
        if (!error.empty()) return Result::fail(error);
        appendComment(out, model.getRoot()->getComment());
    }

    // The lambdas refer to locals of this call. When move returns false, it has left the reason in
    // error for the failure returned after the walk.
    LineVisitor visitor;
    visitor.move = [&](const MoveNode& node, const board::Position& before, int ply, int nesting,
                       bool opensLine) {
        const board::Move m = boardMove(node.getMove());
        // The move is tried on a copy, because its text is worked out below from the position
        // before it.
        board::Position check = before;
        board::Rules rules(check.grid, check.turn);
        // The rules take the mover's colour on trust; a stored record may move either side.
        const bool ownPiece = board::onBoard(m) &&
                              board::isPiece(check.grid[m.fromRow][m.fromCol]) &&
                              board::sideOf(check.grid[m.fromRow][m.fromCol]) == check.turn;
        // The ownPiece tests run in order, so an off-board move does not index the grid, and
        // failing them keeps the move from the rules.
        if (!ownPiece || !rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow)) {
            error = "ply " + std::to_string(ply) + ": the move " +
                    (board::onBoard(m) ? board::formatMove(m) : std::to_string(node.getMove())) +
                    " is not legal";
            return false;
        }
        // Full moves count from the start position's side: a game that starts with black has
        // black's first move as "1...".
        const int number = (ply - 1 + start.turn) / 2 + 1;
        // One full move per line on the main line keeps long games readable.
        if (before.turn == board::kRed && nesting == 0 && ply > 1 && out.back() == ' ')
            out.back() = '\n';
        // With start.turn at 0, plies 1 and 2 both get number 1 and ply 3 gets 2; with it at 1,
        // ply 1 gets 1 and ply 2 gets 2. Black's move shows its number only where it opens a line,
        // as no red move before it carries one.
        if (before.turn == board::kRed)
            out += std::to_string(number) + ". ";
        else if (opensLine)
            out += std::to_string(number) + "... ";
        const std::string text = moveText(before, m, style.notation);
        out.append(traditional ? traditionalMoveText(text) : text).append(" ");
        if (!node.getComment().empty()) {
            error = unheldText("the comment of ply " + std::to_string(ply) +
                                   (nesting > 0 ? " in a variation" : ""),
                               node.getComment(), style.encoding);
            if (!error.empty()) return false;
            appendComment(out, node.getComment());
        }
        return true;
    };
    visitor.openVariation = [&](int) { out += "( "; };
    visitor.closeVariation = [&](int) {
        // The blank left by the last move or comment goes, so that ')' follows it directly.
        if (!out.empty() && out.back() == ' ') out.pop_back();
        out += ") ";
    };
    if (!walkLines(model, visitor)) return Result::fail(error);
    // Written outside all variations, where the splitter takes a result as the end of the game.
    out += resultText(model.getResult());
    out += "\n";
    return Result::ok(std::move(out));
}

}  // namespace records
