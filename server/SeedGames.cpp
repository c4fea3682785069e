// Library import: master games and positions from real play, shelved the way a student
// looks for them (by event, by player, by opening, by theme).
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "board/Rules.h"
#include "net/LibraryCategories.h"
#include "server/GameLines.h"
#include "server/LibraryWriter.h"
#include "server/RecordWriter.h"
#include "server/SeedData.h"
#include "server/SeedImport.h"

namespace server {
namespace {

// The shelves are the library's categories; their titles come with them.
using namespace net::category;

// Also the part size given to Shelf::write. The numbered series use sizes up to this one, so they
// are not cut a second time.
constexpr std::size_t kGamesPerCollection = 200;
constexpr std::size_t kPositionsPerCollection = 100;
constexpr int kShortGamePlies = 50;

// Collections grouped under folders; a group too large for one list is cut into parts.
class Shelf {
  public:
    // Only gathers ids in memory; nothing reaches the database before write. Calls with the same
    // category, folder and collection keys add to one list, in the order the games arrive.
    void add(int cblType, const std::string& folder, int folderSort, const std::string& name,
             int sort, std::int64_t gameId, int year = 0) {
        // The sort number stands before the name in the key, so folders come out in sort order.
        // One folder must be given the same number on every call, or it splits in two.
        Folder& f = folders_[{cblType, folderSort, folder}];
        f.latestYear = std::max(f.latestYear, year);
        f.collections[{sort, name}].push_back(gameId);
    }

    // Writes each folder before its collections, because these need the folder's id, and stops at
    // the first failed write. The maps' order decides the order of the shelves.
    bool write(LibraryWriter& writer, std::size_t partSize) const {
        // The newest year over all event folders must be known before the first folder is written,
        // hence a pass of its own. If it is 2012, folders reaching 2011 or 2012 are marked;
        // without any dated game none is.
        int latest = 0;
        for (const auto& [key, f] : folders_)
            if (std::get<0>(key) == kByEvent) latest = std::max(latest, f.latestYear);
        for (const auto& [key, f] : folders_) {
            const auto& [cblType, folderSort, folderName] = key;
            std::int64_t folderId = 0;
            // An empty folder name puts the collections directly under the category, with folder
            // id 0.
            if (!folderName.empty()) {
                // Folders with games of the newest seasons carry the "new" mark.
                const bool isNew = cblType == kByEvent && latest > 0 && f.latestYear >= latest - 1;
                const auto id = writer.folder(cblType, folderName, folderSort, isNew,
                                              isNew ? std::to_string(f.latestYear) + "年" : "");
                if (!id) return false;
                folderId = *id;
            }
            // Numbers the parts, not the collections, so the parts of a divided collection stay
            // together and in order within their folder.
            int sortKey = 0;
            for (const auto& [ckey, games] : f.collections) {
                // Rounds up: 450 games with a part size of 200 give (450 + 199) / 200 = 3 parts,
                // holding games 0–199, 200–399 and 400–449. A single part keeps the plain name
                // without a number.
                const std::size_t parts = (games.size() + partSize - 1) / partSize;
                for (std::size_t p = 0; p < parts; ++p) {
                    std::string name = ckey.second;
                    if (parts > 1) name += "（" + std::to_string(p + 1) + "）";
                    const auto cid = writer.collection(cblType, folderId, name, sortKey++);
                    if (!cid) return false;
                    const std::size_t end = std::min(games.size(), (p + 1) * partSize);
                    for (std::size_t i = p * partSize; i < end; ++i)
                        if (!writer.addToCollection(*cid, games[i])) return false;
                }
            }
        }
        return true;
    }

  private:
    struct Folder {
        int latestYear = 0;
        std::map<std::pair<int, std::string>, std::vector<std::int64_t>> collections;
    };
    std::map<std::tuple<int, int, std::string>, Folder> folders_;
};

// 1 is a win for red, 2 a win for black, 3 a draw; any other text gives 0, which counts neither as
// decisive nor as a draw.
int resultCode(std::string_view text) {
    if (text == "1-0") return 1;
    if (text == "0-1") return 2;
    if (text == "1/2-1/2") return 3;
    return 0;
}

std::string yearName(int year) {
    return year > 0 ? std::to_string(year) + "年" : "年份不详";
}

// A series is named after its category: "绝杀名局 第1集".
std::string part(int cblType, std::size_t index, std::size_t size) {
    return std::string(net::findCategory(cblType)->title) + " 第" +
           std::to_string(index / size + 1) + "集";
}

// Adds a game to its category's numbered series ("第1集", "第2集", ...) of `size` games each.
void shelve(Shelf& shelf, int cblType, std::size_t& count, std::size_t size, std::int64_t id) {
    // The count before this game decides its place: with a size of 50, games 0–49 go to "第1集" with
    // sort 0, and game 50 opens "第2集" with sort 1. Sorting by number keeps "第10集" behind "第2集",
    // which sorting by text would not.
    shelf.add(cblType, "", 0, part(cblType, count, size), static_cast<int>(count / size), id);
    ++count;
}

// Tests only that the side to move has no legal move, not whether it is in check. The caller asks
// this of decisive games alone.
bool isMate(const board::Position& p) {
    return board::legalMoves(p.grid, p.turn).empty();
}

bool validEcco(std::string_view ecco) {
    return ecco.size() == 3 && ecco[0] >= 'A' && ecco[0] <= 'E' && ecco[1] >= '0' &&
           ecco[1] <= '9' && ecco[2] >= '0' && ecco[2] <= '9';
}

struct StoredGame {
    std::int64_t id;
    BuiltRecord record;
};

// Replays the moves first and writes only a game that could be built. One that cannot is counted
// as refused and reported with its source id, and the import goes on. The built record is returned
// with the id because shelving needs its final position and ply count.
std::optional<StoredGame> store(LibraryWriter& writer, const std::string& sourceId,
                                const RecordHeader& header, const board::Position& start,
                                const std::vector<std::string_view>& moves, ImportReport& report) {
    auto built = buildRecord(header, start, moves);
    if (!built) {
        ++report.refused;
        report.warnings.push_back(sourceId + ": " + built.error());
        return std::nullopt;
    }
    const auto id = writer.game(sourceId, header.event, header.title, built->plies, built->json);
    if (!id) return std::nullopt;
    ++report.games;
    return StoredGame{*id, std::move(built.value())};
}

bool importMasterGames(LibraryWriter& writer, const ImportOptions& options, Shelf& shelf,
                       ImportReport& report) {
    std::vector<std::string> meta;
    std::vector<std::string> lines;
    const std::string dir = options.dataDir + "/games/";
    // The two files belong together, so both must be readable. Without them the import goes on
    // with a warning, since the positions can still be taken from their own files.
    if (!readLines(dir + "ccpd_master_meta.tsv", meta) ||
        !readLines(dir + "ccpd_master_iccs.txt", lines)) {
        report.warnings.push_back("no master games in " + dir);
        return true;
    }
    std::map<std::string, int> sourceFolders;  // first-seen order of the data's folders
    std::size_t mates = 0, shorts = 0, women = 0, draws = 0;
    // The meta file begins with a heading row and the moves file does not, so line i belongs to
    // row i + 1. The shorter file sets the count, and an empty meta file must not reach the
    // subtraction, which would wrap round.
    const std::size_t count = meta.empty() ? 0 : std::min(meta.size() - 1, lines.size());
    for (std::size_t i = 0; i < count; ++i) {
        // The limit counts rows read, including those skipped or refused later, so fewer games may
        // be stored.
        if (options.gameLimit && i >= options.gameLimit) break;
        const auto cells = splitTabs(meta[i + 1]);
        if (cells.size() < 11) continue;
        const auto words = splitWords(lines[i]);
        if (words.empty()) continue;
        RecordHeader header;
        const std::string event = tidyText(cells[5]);
        header.event = eventLine(event, cells[4]);
        header.red = tidyText(cells[7]);
        header.black = tidyText(cells[8]);
        header.ecco = std::string(cells[9]);
        // The first word of a moves line is the result; the moves start at the second.
        header.result = resultCode(words[0]);
        header.title = gameTitle(header.red, header.black, header.result);
        const std::vector<std::string_view> moves(words.begin() + 1, words.end());
        board::Position start{board::startGrid(), board::kRed};
        const auto stored = store(writer, std::string(cells[1]), header, start, moves, report);
        if (!stored) continue;
        const std::int64_t id = stored->id;

        // The date cell is asked first and the event text only when it holds no year. A year still
        // unknown is 0: the game then gets no decade, and its sort value of -0 puts it behind the
        // dated ones.
        int year = findYear(cells[4]);
        if (year == 0) year = findYear(event);
        const std::string tournament = tournamentName(event, year);
        const std::string_view path = cells[10];
        const std::size_t slash1 = path.find('/');
        // The folder is the text between the first two slashes: "a/b/c" gives top "a" and sub "b".
        // A path with fewer than two slashes goes to "其他".
        const std::size_t slash2 = path.find('/', slash1 + 1);
        const std::string top(path.substr(0, slash1));
        const std::string sub(slash1 == std::string_view::npos || slash2 == std::string_view::npos
                                  ? std::string_view("其他")
                                  : path.substr(slash1 + 1, slash2 - slash1 - 1));
        // A new name gets the number of names known so far, 0, 1, 2 and so on; a known name keeps
        // its number because emplace does not overwrite. So each folder has one fixed sort number.
        const int folderSort = sourceFolders.emplace(sub, sourceFolders.size()).first->second;
        // The year is negated so that newer ones come first in ascending order: -2012 stands
        // before -2011. The top folder picks one of these three shelves; the shelves further down
        // are added independently, so a game can stand on several.
        if (top == "以賽事分類")
            shelf.add(kByEvent, sub, folderSort, tournament, -year, id, year);
        else if (top == "以棋手分類")
            shelf.add(kByPlayer, sub, folderSort, yearName(year), -year, id, year);
        else if (top == "以開局分類")
            shelf.add(kOpenings, "", 0, sub, folderSort, id);

        if (validEcco(header.ecco)) {
            // Codes are grouped by letter and first digit: "C21" goes to "ECCO C20–C29". The sort
            // value comes from the character codes, 67 * 10 + 50 = 720, and stays ascending across
            // letters: B9 gives 717 and C0 gives 718.
            const std::string family = header.ecco.substr(0, 2);
            shelf.add(kByEcco, "", 0, "ECCO " + family + "0–" + family + "9",
                      family[0] * 10 + family[1], id);
        }
        if (year > 0)
            shelf.add(kByDecade, "", 0, std::to_string(year / 10 * 10) + "年代", year / 10, id);
        const bool decisive = header.result == 1 || header.result == 2;
        if (decisive && isMate(stored->record.final)) shelve(shelf, kMates, mates, 50, id);
        if (decisive && stored->record.plies <= kShortGamePlies)
            shelve(shelf, kShortWins, shorts, 100, id);
        if (header.event.find("女") != std::string::npos)
            shelve(shelf, kWomen, women, kGamesPerCollection, id);
        if (header.result == 3) shelve(shelf, kDraws, draws, kGamesPerCollection, id);
    }
    return true;
}

// Positions from real games (middle games and endings), each with the line then played.
void importPositions(LibraryWriter& writer, const ImportOptions& options, const char* file,
                     int cblType, Shelf& shelf, ImportReport& report) {
    std::vector<std::string> rows;
    if (!readLines(options.dataDir + "/puzzles/" + file, rows)) {
        report.warnings.push_back(std::string("no positions in ") + file);
        return;
    }
    std::size_t n = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Row 0 is the heading, so the comparison is "greater than" here: a limit of 3 takes rows
        // 1, 2 and 3.
        if (options.gameLimit && i > options.gameLimit) break;
        const auto cells = splitTabs(rows[i]);
        if (cells.size() < 9) continue;
        const auto start = board::parseFen(cells[1]);
        if (!start) {
            report.warnings.push_back(std::string(cells[0]) + ": " + start.error());
            continue;
        }
        RecordHeader header;
        header.event = tidyText(cells[6]);
        header.red = tidyText(cells[7]);
        header.black = tidyText(cells[8]);
        header.result = resultCode(cells[3]);
        header.title = gameTitle(header.red, header.black, header.result);
        const auto moves = splitWords(cells[5]);
        const auto stored =
            store(writer, std::string(cells[0]), header, start.value(), moves, report);
        if (!stored) continue;
        // The series counts stored positions only, so skipped rows leave no gaps in the
        // collections.
        shelve(shelf, cblType, n, kPositionsPerCollection, stored->id);
    }
}

// The classical collection's proven mating lines, as records to replay.
void importClassicMates(LibraryWriter& writer, const ImportOptions& options, Shelf& shelf,
                        ImportReport& report) {
    std::vector<std::string> rows;
    if (!readLines(options.dataDir + "/puzzles/shiqingyaqu531.tsv", rows)) return;
    std::size_t n = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto cells = splitTabs(rows[i]);
        // Only rows with a line in the ninth cell can be replayed; the others are passed over
        // without a warning.
        if (cells.size() < 9 || cells[8].empty()) continue;
        const auto start = board::parseFen(cells[3]);
        if (!start) continue;
        RecordHeader header;
        std::string title(cells[2]);
        if (!title.empty() && title[0] == '*') title.erase(0, 1);
        header.title = title;
        header.event = "适情雅趣";
        header.red = "红方";
        header.black = "黑方";
        header.result = 1;
        const auto moves = splitWords(cells[8]);
        const auto stored =
            store(writer, "sq-line-" + std::string(cells[0]), header, start.value(), moves, report);
        if (!stored) continue;
        shelve(shelf, kClassicMates, n, 50, stored->id);
    }
}

}  // namespace

// Categories are written first and the shelf last, because how many parts a collection needs is
// known only when every source has added its games. All sources share the one shelf.
bool importGames(LibraryWriter& writer, const ImportOptions& options, ImportReport& report) {
    for (const net::LibraryCategory& c : net::kLibraryCategories)
        if (!writer.category(c.id, std::string(c.title), c.hasFolders)) return false;
    Shelf shelf;
    if (!importMasterGames(writer, options, shelf, report)) return false;
    importPositions(writer, options, "ccpd_midgame_positions.tsv", kMiddlegames, shelf, report);
    importPositions(writer, options, "ccpd_endgame_positions.tsv", kEndgames, shelf, report);
    importClassicMates(writer, options, shelf, report);
    return shelf.write(writer, kGamesPerCollection);
}

}  // namespace server
