// The viewer's study aids as a person uses them, against a real tavlon-server on the seed
// library: the engine's analysis following the steps, and the opening explorer whose counts
// the test takes from the server's own database.
#include <algorithm>
#include <set>
#include <sstream>

#include "engine/AIModel.h"
#include "engine/book.h"
#include "records/LineWalk.h"
#include "records/Notation.h"
#include "tests/viewer/ViewerJourney.h"

namespace {

using namespace viewer_test;

const board::Position kStart{board::startGrid(), board::kRed};

board::Move mirrored(const board::Move& m) {
    return {8 - m.fromCol, m.fromRow, 8 - m.toCol, m.toRow};
}

// A board and the analysis line printed after it.
struct Printed {
    board::Position position;
    std::string line;
};

std::vector<Printed> boardsAndLines(const std::string& report) {
    std::vector<Printed> out;
    std::istringstream in(report);
    std::string text;
    std::optional<board::Position> board;
    while (std::getline(in, text)) {
        if (text.rfind("board ", 0) == 0) board = board::parseFen(text.substr(6)).value();
        const std::string prefix = "text analysis/line ";
        if (text.rfind(prefix, 0) == 0 && board)
            out.push_back({*board, text.substr(prefix.size())});
    }
    return out;
}

// How many moves of a line in Chinese notation the rules accept one after another.
std::size_t playableMoves(board::Position p, const std::string& line, std::size_t* words) {
    std::istringstream in(line);
    std::string move;
    std::size_t played = 0;
    *words = 0;
    while (in >> move) {
        ++*words;
        const auto m = records::parseChineseMove(p.grid, p.turn, move);
        if (m && board::Rules(p.grid, p.turn).move(m->fromCol, m->fromRow, m->toCol, m->toRow))
            ++played;
        else
            break;
    }
    return played;
}

// A move and the games that played it (with its mirror image where the position is its own).
struct Counted {
    board::Move move;
    int games = 0;
};

// The library's first moves, mirror pairs together and shown the way played more often, and
// the replies to `first` (games that opened with its mirror image count, turned round), both
// most played first: what the explorer must show, read straight from the database.
struct LibraryOpenings {
    int games = 0;
    std::vector<Counted> firstMoves;
    std::vector<Counted> replies;
};

std::vector<Counted> sorted(const std::map<board::Move, int>& counts) {
    std::vector<Counted> out;
    for (const auto& [move, games] : counts) out.push_back({move, games});
    std::sort(out.begin(), out.end(),
              [](const Counted& a, const Counted& b) { return a.games > b.games; });
    return out;
}

LibraryOpenings libraryOpenings(const std::string& dbPath, const board::Move& first) {
    LibraryOpenings library;
    std::map<board::Move, int> firsts;
    std::map<board::Move, int> replies;
    server::Database db(dbPath);
    auto st = db.prepare("SELECT record, record_size FROM games");
    while (st.step()) {
        const auto text =
            server::decompressText(st.blob(0), static_cast<std::size_t>(st.integer(1)));
        const auto doc = text ? records::ChessModel::initChessModel(*text) : nullptr;
        if (!doc || !doc->hasMap() || records::startPosition(*doc) != kStart) continue;
        const auto line = records::mainLine(*doc);
        if (line.empty()) continue;
        ++library.games;
        ++firsts[line[0]];
        if (line.size() < 2) continue;
        if (line[0] == first) ++replies[line[1]];
        if (line[0] == mirrored(first)) ++replies[mirrored(line[1])];
    }
    // The start is its own mirror image: a move and its mirror are one row.
    std::map<board::Move, int> pairs;
    for (const auto& [move, games] : firsts) {
        const board::Move twin = mirrored(move);
        const int twinGames = firsts.count(twin) ? firsts.at(twin) : 0;
        if (games > twinGames || (games == twinGames && move < twin) || move == twin)
            pairs[move] = games + (move == twin ? 0 : twinGames);
    }
    library.firstMoves = sorted(pairs);
    library.replies = sorted(replies);
    return library;
}

// The book's start entries as mirror pairs, the heaviest first.
std::vector<std::set<board::Move>> bookPairs() {
    std::vector<engine::tagBOOK> entries(engine::start_book().begin(), engine::start_book().end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.weight > b.weight; });
    std::vector<std::set<board::Move>> pairs;
    for (const auto& e : entries) {
        const int code = engine::AIModel::move_move90(engine::book_move(e.move));
        const int from = code / 256, to = code % 256;
        const board::Move m{from % 9, from / 9, to % 9, to / 9};
        const std::set<board::Move> pair{m, mirrored(m)};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    return pairs;
}

class StudyAidsJourney : public ViewerJourney {
  protected:
    // A collection of one record of our own: black escapes a mate only by checking, again and
    // again, which the repetition rules forbid.
    Game perpetualCheckGame() {
        records::RecordBuilder b(board::parseFen("3k5/R8/1R7/9/9/9/9/9/8r/4K4 b").value());
        EXPECT_TRUE(viewer_test::play(b, {"i1i0", "e0e1", "i0i1", "e1e0"}));
        const std::string record = records::writeRecordJson(*b.finish());
        server::LibraryWriter writer(dbPath());
        EXPECT_TRUE(writer.ok() && writer.begin()) << writer.error();
        const auto id = writer.collection(3, 0, "长打示例", 9998);
        const auto game = writer.game("study-perpetual-check", "长打示例", "长将", 6, record);
        EXPECT_TRUE(id && game && writer.addToCollection(*id, *game));
        EXPECT_TRUE(writer.commit()) << writer.error();
        return {id.value_or(0), 0, 1, "长打示例", record};
    }
};

TEST_F(StudyAidsJourney, AnalysisFollowsTheStepsWithALegalLineOnANormalAndATurnedBoard) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    listOpens(*game);
    const Launch r = run("analysis.script");
    ASSERT_TRUE(r) << r;
    const std::vector<Printed> printed = boardsAndLines(r.output);
    ASSERT_EQ(printed.size(), 5u) << r;
    const auto fens = mainLineFens(game->record);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        SCOPED_TRACE(printed[i].line);
        EXPECT_EQ(board::formatFen(printed[i].position), fens.at(i)) << "the position on show";
        std::size_t words = 0;
        EXPECT_EQ(playableMoves(printed[i].position, printed[i].line, &words), words);
        EXPECT_GE(words, 3u) << "a line of a few moves at the settled depth";
        if (i > 0) {
            EXPECT_NE(printed[i].line, printed[i - 1].line) << "the line changed";
        }
    }
    EXPECT_EQ(setting("analysisOn"), "0");
}

TEST_F(StudyAidsJourney, AnalysisTellsAWinByTheRepetitionRules) {
    listOpens(perpetualCheckGame());
    const Launch r = run("analysis_ruling.script");
    ASSERT_TRUE(r) << r;
}

TEST_F(StudyAidsJourney, ExplorerListsTheLibrarysMovesAndATapPlaysOneInResearch) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    const board::Move cannon = board::parseMove("h2e2").value();
    const LibraryOpenings library = libraryOpenings(dbPath(), cannon);
    ASSERT_GE(library.firstMoves.size(), 4u);
    ASSERT_FALSE(library.replies.empty());

    // The library's most played first moves are the book's.
    const auto book = bookPairs();
    for (std::size_t i = 0; i < 4; ++i) {
        const board::Move m = library.firstMoves[i].move;
        EXPECT_EQ(book.at(i), (std::set<board::Move>{m, mirrored(m)})) << "row " << i;
    }
    ASSERT_EQ(library.firstMoves[0].move, cannon) << "炮二平五 leads by far";

    Values values{{"TOTAL", std::to_string(library.games)}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        values["MOVE" + n] = records::chineseMoveText(kStart.grid, library.firstMoves[i].move);
        values["COUNT" + n] = std::to_string(library.firstMoves[i].games);
    }
    board::Position after = kStart;
    board::Rules(after.grid, after.turn)
        .move(cannon.fromCol, cannon.fromRow, cannon.toCol, cannon.toRow);
    values["AFTER"] = board::formatFen(after);
    values["START"] = board::formatFen(kStart);
    values["REPLY"] = std::to_string(library.replies[0].games);
    values["REPLYMOVE"] = records::chineseMoveText(after.grid, library.replies[0].move);
    listOpens(*game);
    const Launch r = run("explorer.script", values);
    ASSERT_TRUE(r) << r;
    EXPECT_EQ(requests("/api/getOpeningStats"), 2) << "the start was asked for once";
}

TEST_F(StudyAidsJourney, APositionNoMasterGameReachedSaysSo) {
    SEED_GAME_OR_SKIP(game, shortSeedGame());
    listOpens(*game);
    preset("explorerOn", "1");
    const Launch r = run("no_master_games.script");
    ASSERT_TRUE(r) << r;
    EXPECT_EQ(setting("explorerOn"), "0");
}

}  // namespace
