// Endgame puzzles: the six collections of the endgame menu, each a set of distinct positions
// with consecutive ids in level order (a client may ask for "the next puzzle" as id + 1).
#include <string>
#include <unordered_set>
#include <vector>

#include "server/LibraryWriter.h"
#include "server/SeedData.h"
#include "server/SeedImport.h"

namespace server {
namespace {

enum Pid : int {
    kClassic = 1,      // 适情雅趣
    kPractical = 2,    // 实用残局
    kRookHorse = 3,    // 车马专题
    kFromGames = 4,    // 残局江湖
    kTreasury = 5,     // 残局宝典
    kFinestMates = 6,  // 精妙残局
};

constexpr struct {
    int pid;
    const char* name;
} kCollections[] = {{kClassic, "适情雅趣"},   {kPractical, "实用残局"}, {kRookHorse, "车马专题"},
                    {kFromGames, "残局江湖"}, {kTreasury, "残局宝典"},  {kFinestMates, "精妙残局"}};

// Targets: 1 the puzzle must be won; 2 a draw is enough; 0 nothing known (draw suffices).
constexpr int kMustWin = 1;
constexpr int kDrawEnough = 2;

struct Puzzle {
    std::string sourceId;
    std::string name;
    std::string fen;  // always red to move
    int target = 0;
};

constexpr int kTreasuryMaxPieces = 14;

int countPieces(const board::BoardGrid& grid) {
    int n = 0;
    for (const auto& row : grid)
        for (board::PieceCode code : row) n += board::isPiece(code) ? 1 : 0;
    return n;
}

// Only chariots and horses attack: no cannon on the board, and at least one of the two.
bool rookHorseOnly(const board::BoardGrid& grid) {
    bool attacker = false;
    for (const auto& row : grid)
        for (board::PieceCode code : row) {
            if (!board::isPiece(code)) continue;
            const auto kind = board::kindOf(code);
            if (kind == board::Kind::Cannon) return false;
            attacker |= kind == board::Kind::Chariot || kind == board::Kind::Horse;
        }
    return attacker;
}

// A position from a real game as a puzzle for red: turned round when black was to move,
// with the target taken from how the side to move fared.
std::optional<Puzzle> fromGame(const std::vector<std::string_view>& cells, board::Position& out) {
    const auto position = board::parseFen(cells[1]);
    if (!position) return std::nullopt;
    out = position->turn == board::kRed ? position.value() : mirrored(position.value());
    const std::string_view result = cells[3];
    const bool moverWon = (position->turn == board::kRed && result == "1-0") ||
                          (position->turn == board::kBlack && result == "0-1");
    Puzzle p;
    p.sourceId = std::string(cells[0]);
    p.name = std::string(cells[6]);
    if (p.name.empty()) p.name = p.sourceId;
    p.fen = board::formatFen(out);
    p.target = moverWon ? kMustWin : result == "1/2-1/2" ? kDrawEnough : 0;
    return p;
}

bool writeCollection(LibraryWriter& writer, int pid, const std::vector<Puzzle>& puzzles,
                     ImportReport& report) {
    // A collection is written whole or not at all, so its ids stay consecutive.
    if (writer.hasEndgames(pid)) {
        ++report.endgameCollectionsSkipped;
        return true;
    }
    // The sources file one position under several games (or as black to move and, turned,
    // as red to move): a collection keeps its first telling, so no level repeats another.
    std::unordered_set<std::string> positions;
    int level = 0;
    for (const auto& p : puzzles) {
        if (!positions.insert(p.fen).second) {
            ++report.endgameRepeatsDropped;
            continue;
        }
        if (!writer.endgameLevel(pid, ++level, p.name, p.fen, p.target, p.sourceId)) return false;
        ++report.endgameLevels;
    }
    return true;
}

}  // namespace

bool importEndgames(LibraryWriter& writer, const ImportOptions& options, ImportReport& report) {
    for (const auto& c : kCollections)
        if (!writer.endgameCollection(c.pid, c.name)) return false;

    std::vector<Puzzle> classic, finest, practical, rookHorse, fromGames, treasury;
    std::vector<std::string> rows;
    if (readLines(options.dataDir + "/puzzles/shiqingyaqu531.tsv", rows)) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto cells = splitTabs(rows[i]);
            if (cells.size() < 7) continue;
            const auto position = board::parseFen(cells[3]);
            if (!position || position->turn != board::kRed) continue;
            Puzzle p;
            p.sourceId = std::string(cells[0]);
            p.name = std::string(cells[2]);
            if (!p.name.empty() && p.name[0] == '*') p.name.erase(0, 1);
            p.fen = board::formatFen(position.value());
            p.target = cells[4] == "red_wins" ? kMustWin : cells[4] == "draw" ? kDrawEnough : 0;
            const bool proven = cells.size() > 8 && !cells[8].empty();
            classic.push_back(p);
            if (proven) finest.push_back(std::move(p));
        }
    } else {
        report.warnings.push_back("no classical endgames in " + options.dataDir);
    }

    rows.clear();
    if (readLines(options.dataDir + "/puzzles/ccpd_endgame_positions.tsv", rows)) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto cells = splitTabs(rows[i]);
            if (cells.size() < 10) continue;
            board::Position position;
            auto p = fromGame(cells, position);
            if (!p) continue;
            if (cells[9].substr(0, 3) != "殘") {
                fromGames.push_back(std::move(*p));  // mating exercises
            } else if (rookHorseOnly(position.grid)) {
                rookHorse.push_back(std::move(*p));
            } else {
                practical.push_back(std::move(*p));
            }
        }
    }

    rows.clear();
    if (readLines(options.dataDir + "/puzzles/ccpd_midgame_positions.tsv", rows)) {
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto cells = splitTabs(rows[i]);
            if (cells.size() < 10) continue;
            board::Position position;
            auto p = fromGame(cells, position);
            if (p && countPieces(position.grid) <= kTreasuryMaxPieces)
                treasury.push_back(std::move(*p));
        }
    }

    const bool written = writeCollection(writer, kClassic, classic, report) &&
                         writeCollection(writer, kPractical, practical, report) &&
                         writeCollection(writer, kRookHorse, rookHorse, report) &&
                         writeCollection(writer, kFromGames, fromGames, report) &&
                         writeCollection(writer, kTreasury, treasury, report) &&
                         writeCollection(writer, kFinestMates, finest, report);
    if (report.endgameRepeatsDropped > 0)
        report.warnings.push_back(std::to_string(report.endgameRepeatsDropped) +
                                  " endgame positions repeated within their collection, kept once");
    return written;
}

}  // namespace server
