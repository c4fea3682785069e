/*
 * Turns a record document into a plain listing, and the bytes of a PGN file into documents. The
 * listing writes its header lines first, then lets walkLines drive three callbacks that append to
 * one string and share a flag for a variation just opened. The conversion decodes the bytes,
 * splits them into games and reads these one by one, keeping a failed game's error beside the
 * documents that were read.
 */
#include "records/RecordText.h"

#include <algorithm>

#include "board/PositionText.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/PgnReader.h"

namespace records {
namespace {

constexpr int kMaxIndent = 8;

// A line break inside a comment would break the one-line-per-move layout. CR and LF are replaced
// separately, so a CRLF pair becomes two spaces.
std::string oneLine(const std::string& text) {
    std::string out;
    for (const char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

// An empty value drops the whole line, label included.
void headerLine(std::string& out, std::string_view name, std::string_view value) {
    if (!value.empty()) out.append(name).append(value).append("\n");
}

}  // namespace

std::string describeRecord(const ChessModel& model) {
    std::string out;
    headerLine(out, "Title:  ", model.getTitle());
    headerLine(out, "Event:  ", model.getEvent());
    headerLine(out, "Red:    ", model.getRed());
    headerLine(out, "Black:  ", model.getBlack());
    headerLine(out, "Result: ", resultText(model.getResult()));
    headerLine(out, "ECCO:   ", model.getEcco());
    for (const RecordTag& tag : model.tags()) {
        std::string name = tag.name + ":";
        // Pads the label to the eight columns of the fixed ones, with at least one space after the
        // colon: "Date:" grows from 5 to 8, "Annotator:" from 10 to 11. Sizes are in bytes.
        name.resize(std::max<std::size_t>(name.size() + 1, 8), ' ');
        headerLine(out, name, tag.value);
    }
    if (model.hasMap()) headerLine(out, "Start:  ", board::formatFen(startPosition(model)));
    const MoveNode* root = model.getRoot();
    headerLine(out, "Plies:  ", std::to_string(root ? root->getChainNum() - 1 : 0));
    if (root != nullptr && !root->getComment().empty())
        out.append("{").append(oneLine(root->getComment())).append("}\n");

    // Shifts the numbering by half a move when Black starts: ply 1 then prints as "1... " and ply
    // 2 as "2. ". With Red to start, ply 1 is "1. " and ply 2 is "1... ".
    const int startTurn = model.getTurn() == board::kBlack ? 1 : 0;
    bool opening = false;
    LineVisitor visitor;
    visitor.move = [&](const MoveNode& node, const board::Position&, int ply, int nesting, bool) {
        // Indentation stops growing past a few levels: a hostile record can nest variations
        // without end, and the text must stay proportional to the tree.
        out.append(2 + 4 * static_cast<std::size_t>(std::min(nesting, kMaxIndent)), ' ');
        if (opening) out += "( ";
        opening = false;
        const bool black = (ply - 1 + startTurn) % 2 == 1;
        out.append(std::to_string((ply - 1 + startTurn) / 2 + 1)).append(black ? "... " : ". ");
        const board::Move m = boardMove(node.getMove());
        // A move that does not decode to squares on the board is shown as its stored number in
        // parentheses.
        if (board::onBoard(m))
            out.append(board::formatMove(m));
        else
            out.append("(").append(std::to_string(node.getMove())).append(")");
        if (!node.getMovestr().empty()) out.append("  ").append(node.getMovestr());
        if (!node.getComment().empty())
            out.append("  {").append(oneLine(node.getComment())).append("}");
        out += '\n';
        return true;
    };
    // The parenthesis waits for the next move, whose indentation must come before it.
    visitor.openVariation = [&](int) { opening = true; };
    visitor.closeVariation = [&](int) {
        // Takes back the newline so that the parenthesis ends the last move's line. Variations
        // closing together give " ) )" on that same line.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        out += " )\n";
    };
    walkLines(model, visitor);
    return out;
}

board::Parsed<PgnConversion> convertPgn(std::string_view bytes) {
    auto decoded = decodeRecordText(bytes);
    if (!decoded) return board::Parsed<PgnConversion>::fail(decoded.error());
    PgnConversion result;
    result.encoding = decoded.value().encoding;
    int number = 0;
    for (const PgnGame& game : splitPgn(decoded.value().utf8)) {
        ConvertedGame converted;
        // The number goes up before the game is read, so failed games count too and labels follow
        // the order in the file.
        converted.label = game.label(++number);
        auto read = readPgnGame(game);
        if (read) {
            converted.model = std::move(read.value().model);
            converted.warnings = std::move(read.value().warnings);
        } else {
            converted.error = read.error();
        }
        result.games.push_back(std::move(converted));
    }
    if (result.games.empty()) return board::Parsed<PgnConversion>::fail("the file holds no game");
    return board::Parsed<PgnConversion>::ok(std::move(result));
}

}  // namespace records
