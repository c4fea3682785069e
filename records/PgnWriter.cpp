#include "records/PgnWriter.h"

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"

namespace records {
namespace {

void appendTag(std::string& out, std::string_view name, std::string_view value) {
    out.append("[").append(name).append(" \"");
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        out += c;
    }
    out.append("\"]\n");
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

}  // namespace

board::Parsed<std::string> writePgn(const ChessModel& model, Notation notation, bool traditional) {
    using Result = board::Parsed<std::string>;
    if (!model.hasPlayableBoard()) return Result::fail("the record has no playable start position");
    const board::Position start = startPosition(model);

    std::string out;
    appendTag(out, "Game", "Chinese Chess");
    appendTag(out, "Event", model.getEvent());
    if (model.getRoundn() != 0) appendTag(out, "Round", std::to_string(model.getRoundn()));
    appendTag(out, "Red", model.getRed());
    appendTag(out, "Black", model.getBlack());
    appendTag(out, "Result", resultText(model.getResult()));
    if (!model.getEcco().empty()) appendTag(out, "ECCO", model.getEcco());
    if (!model.getTitle().empty()) appendTag(out, "Title", model.getTitle());
    appendTag(out, "FEN", board::formatFen(start));
    appendTag(out, "Format", formatName(notation));
    out += '\n';
    if (model.getRoot() != nullptr && !model.getRoot()->getComment().empty())
        appendComment(out, model.getRoot()->getComment());

    std::string error;
    LineVisitor visitor;
    visitor.move = [&](const MoveNode& node, const board::Position& before, int ply, int nesting,
                       bool opensLine) {
        const board::Move m = boardMove(node.getMove());
        board::Position check = before;
        board::Rules rules(check.grid, check.turn);
        // The rules take the mover's colour on trust; a stored record may move either side.
        const bool ownPiece = board::onBoard(m) &&
                              board::isPiece(check.grid[m.fromRow][m.fromCol]) &&
                              board::sideOf(check.grid[m.fromRow][m.fromCol]) == check.turn;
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
        if (before.turn == board::kRed)
            out += std::to_string(number) + ". ";
        else if (opensLine)
            out += std::to_string(number) + "... ";
        const std::string text = moveText(before, m, notation);
        out.append(traditional ? traditionalMoveText(text) : text).append(" ");
        if (!node.getComment().empty()) appendComment(out, node.getComment());
        return true;
    };
    visitor.openVariation = [&](int) { out += "( "; };
    visitor.closeVariation = [&](int) {
        if (!out.empty() && out.back() == ' ') out.pop_back();
        out += ") ";
    };
    if (!walkLines(model, visitor)) return Result::fail(error);
    out += resultText(model.getResult());
    out += "\n";
    return Result::ok(std::move(out));
}

}  // namespace records
