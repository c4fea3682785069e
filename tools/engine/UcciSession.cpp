/*
 * Runs one engine session over a line-based text protocol. runProtocol feeds each input line to
 * handle, which splits it into words and passes them to the method for that command. setPosition
 * checks a position and stores it as text, go turns the limits into a GoLimits and starts the
 * worker thread, and runSearch sets the engine's global switches, searches and prints the answer.
 * The input thread and the worker share searching_, the stop flag with its condition variable, and
 * the output stream under its own mutex. An old worker must be joined before the next one starts
 * and before the session goes away.
 */
#include "tools/engine/UcciSession.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/position.h"

namespace tools {

namespace {

std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream stream{std::string(line)};
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Succeeds only when the whole text is one number, so "12x" and "" both fail. In the "12x" case
// value has already become 12, so callers must test the result before they use it.
bool parse_number(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Leaves value untouched when the word is not a known flag. Upper case is not matched here, which
// is why setOption lowers the text first.
bool parse_flag(const std::string& text, bool& value) {
    if (text == "true" || text == "on" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "off" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string line_text(const engine::tagLINE& line) {
    // Five characters for each move of the longest line, and one more for the terminating zero.
    char text[engine::MAX_LINE * 5 + 1];
    engine::line_string(line, text);
    return text;
}

// A share of the clock for one move: a thirtieth of what is left plus most of the increment,
// never so much that the flag could fall.
long long time_for_move(long long left, long long increment, long long movestogo) {
    // With 60000 ms left, an increment of 1000 and no movestogo, the share is 60000 / 30 + 750 =
    // 2750 ms. With movestogo 1 and 1000 ms left it would be the whole clock, and the cap cuts it
    // to 950.
    const long long moves = movestogo > 0 ? movestogo : 30;
    long long share = left / moves + increment * 3 / 4;
    const long long cap = left - 50;
    if (share > cap) share = cap;
    // The floor comes after the cap, so even an empty clock gives 10. The result is thus above
    // zero, which runSearch needs to choose the timed mode.
    return share < 10 ? 10 : share;
}

constexpr int kMaxThreads = 64;
// Used here only in the text of identify and in setOption's failure message; the table itself
// takes its default size from init_hashtable().
constexpr int kDefaultHashMb = 32;  // the process's table as the level play has it
constexpr int kMaxHashMb = 16384;

constexpr const char* kStartFen =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

}  // namespace

// position_ starts as the start position, so a "go" with no "position" before it still gives the
// worker a text to read. The info writer is handed this object as its context, which ties the
// registration to the session's lifetime.
UcciSession::UcciSession(std::ostream& out) : out_(out), position_(kStartFen) {
    engine::AIModel::initAIModel();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    engine::set_info_writer(&UcciSession::writeInfo, this);
}

// The worker uses this object and the writer points to it, so the search is stopped and joined
// before the writer is removed and the members are destroyed.
UcciSession::~UcciSession() {
    stopSearch();
    joinSearch();
    engine::set_info_writer(nullptr);
}

// The order of the tests matters: "quit", "isready" and "stop" come before the searching_ test and
// so work during a search, while every other command is refused until the search ends. That keeps
// options, position and hash table from changing under the worker. A blank line is ignored.
bool UcciSession::handle(std::string_view line) {
    const std::vector<std::string> words = split(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "quit") {
        stopSearch();
        joinSearch();
        return false;
    }
    if (command == "isready") {
        writeLine("readyok");
    } else if (command == "stop") {
        stopSearch();
    } else if (searching_) {
        error("busy searching, ignored: " + command);
    } else if (command == "ucci" || command == "uci") {
        identify(command == "uci");
    } else if (command == "setoption") {
        setOption(words);
    } else if (command == "position") {
        setPosition(words);
    } else if (command == "banmoves") {
        banMoves(words);
    } else if (command == "go") {
        go(words);
    } else if (command == "ucinewgame") {
        // Passing the present size starts the table afresh without changing what the "hash" option
        // chose.
        engine::init_hashtable(engine::_hashsize);
    } else if (command == "ponderhit" || command == "debug" || command == "register") {
        // Pondering and registration are not offered; these change nothing.
    } else {
        error("unknown command: " + command);
    }
    return true;
}

void UcciSession::identify(bool uci) {
    // The last of "ucci" and "uci" to arrive decides the dialect, which also selects the score
    // format and the wording of a missing best move.
    uci_ = uci;
    writeLine("id name Tavlon");
    writeLine("id author The Tavlon developers");
    const std::string threads = "type spin default 1 min 1 max " + std::to_string(kMaxThreads);
    const std::string hash = "type spin default " + std::to_string(kDefaultHashMb) + " min 1 max " +
                             std::to_string(kMaxHashMb);
    // The two dialects advertise different names for the same settings; setOption lowers the names
    // and accepts both sets, so a new option has to be added in both places.
    if (uci_) {
        writeLine("option name OwnBook type check default true");
        writeLine("option name Random type check default true");
        writeLine("option name Selective type check default true");
        writeLine("option name Threads " + threads);
        writeLine("option name Hash " + hash);
        writeLine("uciok");
    } else {
        writeLine("option usebook type check default true");
        writeLine("option random type check default true");
        writeLine("option selective type check default true");
        writeLine("option threads " + threads);
        writeLine("option hashsize " + hash);
        writeLine("ucciok");
    }
}

// Both "setoption name X value Y" and the short "setoption X Y".
void UcciSession::setOption(const std::vector<std::string>& words) {
    std::string name;
    std::string value;
    if (words.size() >= 2 && words[1] == "name") {
        // A name may have several words, which are joined up to "value": "setoption name Clear
        // Hash" gives "clear hash" once lowered. Only the first word after "value" is kept.
        std::size_t i = 2;
        for (; i < words.size() && words[i] != "value"; ++i)
            name += (name.empty() ? "" : " ") + words[i];
        if (i + 1 < words.size()) value = words[i + 1];
    } else if (words.size() >= 2) {
        name = words[1];  // "setoption newgame" has no value
        if (words.size() >= 3) value = words[2];
    }
    name = lower(name);
    bool flag = false;
    long long number = 0;
    // Each branch tests the name and the value together, so a known name with a bad value, such as
    // "random maybe", falls through to the error at the end and leaves the setting as it was.
    if ((name == "usebook" || name == "ownbook") && parse_flag(lower(value), flag)) {
        useBook_ = flag;
    } else if (name == "random" && parse_flag(lower(value), flag)) {
        random_ = flag;
    } else if (name == "selective" && parse_flag(lower(value), flag)) {
        selective_ = flag;
    } else if (name == "newgame" || name == "clear hash") {
        engine::init_hashtable(engine::_hashsize);
    } else if (name == "threads" && parse_number(value, number) && number >= 1 &&
               number <= kMaxThreads) {
        threads_ = static_cast<int>(number);
    } else if ((name == "hash" || name == "hashsize") && parse_number(value, number) &&
               number >= 1 && number <= kMaxHashMb) {
        // The table is replaced only when its size changes (and then starts empty).
        const int entries = engine::hash_entries_for_mb(number);
        if (entries != engine::_hashsize) engine::init_hashtable(entries);
        // A size other than the one asked for means the table could not be made, so the default
        // one is set up and the session can go on searching.
        if (engine::_hashsize != entries) {
            engine::init_hashtable();
            error("no memory for a table of " + value + " MB; kept " +
                  std::to_string(kDefaultHashMb) + " MB");
        }
    } else {
        error("unknown option or value: setoption " + name + " " + value);
    }
}

// Checks the FEN and plays every move under the board rules before the engine sees the text. The
// stored position and the ban list change only after the last check, so a refused command leaves
// both as they were.
void UcciSession::setPosition(const std::vector<std::string>& words) {
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        fen = kStartFen;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        // Splitting the line cut the FEN into its fields; they are joined again with single spaces
        // up to "moves".
        for (++i; i < words.size() && words[i] != "moves"; ++i)
            fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        error("position needs fen or startpos");
        return;
    }
    const auto parsed = board::parseFen(fen);
    if (!parsed) {
        error("bad fen: " + parsed.error());
        return;
    }
    std::vector<std::string> moves;
    if (i < words.size() && words[i] == "moves")
        moves.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    // Checked before any move is played, so the text handed to the engine never carries more than
    // MAX_FEN_MOVES moves.
    if (moves.size() > static_cast<std::size_t>(engine::MAX_FEN_MOVES)) {
        error("too many moves: " + std::to_string(moves.size()));
        return;
    }
    board::BoardGrid grid = parsed->grid;
    int turn = parsed->turn;
    // The search would go on to take the general; no game reaches such a position.
    if (board::inCheck(grid, 1 - turn)) {
        error("the side not to move is in check");
        return;
    }
    board::Rules rules(grid, turn);
    // The text is rebuilt from the parsed position and the accepted moves; runSearch later replays
    // it on the worker thread.
    std::string text = board::formatFen(parsed.value());
    if (!moves.empty()) text += " moves";
    for (std::size_t ply = 0; ply < moves.size(); ++ply) {
        const auto move = board::parseMove(moves[ply]);
        if (!move || !rules.move(move->fromCol, move->fromRow, move->toCol, move->toRow)) {
            // Plies are counted from 1 in the message, so a bad first move is reported at ply 1.
            error("illegal move " + moves[ply] + " at ply " + std::to_string(ply + 1));
            return;
        }
        text += " " + moves[ply];
    }
    std::string reason;
    if (engine::from_fen(text, &reason) == 0) {
        error("position refused: " + reason);
        return;
    }
    // Bans belong to one position, so "banmoves" has to come after the "position" it applies to.
    engine::_arybanmoves.fill(0);
    position_ = text;
}

// Each call replaces the earlier list, and a bare "banmoves" just clears it. An unreadable move is
// reported and skipped, while the others in the same command still count.
void UcciSession::banMoves(const std::vector<std::string>& words) {
    engine::_arybanmoves.fill(0);
    std::size_t count = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const engine::EngineMove m = engine::uccimove_move(words[i]);
        if (m == 0) {
            error("bad move in banmoves: " + words[i]);
            continue;
        }
        // The list ends at its first zero, so one slot always stays free.
        if (count + 1 < engine::_arybanmoves.size()) engine::_arybanmoves[count++] = m;
    }
}

// Reads every limit before it touches the search state, so an error returns with no search
// started. Limits are key and number pairs, apart from "infinite" and "ponder", which stand alone.
void UcciSession::go(const std::vector<std::string>& words) {
    GoLimits limits;
    long long left = -1;
    long long increment = 0;
    long long movestogo = 0;
    // Decides which clock is ours: with Red to move wtime and winc are used, otherwise btime and
    // binc. The other side's values are still parsed, then ignored.
    const bool redToMove = engine::get_turn() == engine::RED;
    bool any = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& key = words[i];
        if (key == "infinite") {
            limits.infinite = true;
            any = true;
            continue;
        }
        if (key == "ponder") continue;
        long long value = 0;
        if (i + 1 >= words.size() || !parse_number(words[i + 1], value) || value < 0) {
            error("go: " + key + " needs a number");
            return;
        }
        ++i;
        any = true;
        if (key == "depth") {
            if (value < 1 || value > engine::MAX_LINE) {
                error("go: depth must be 1.." + std::to_string(engine::MAX_LINE));
                return;
            }
            limits.depth = static_cast<int>(value);
        } else if (key == "nodes") {
            // Zero means "no budget" in GoLimits, so a request for 0 becomes the smallest real
            // budget, 1; movetime does the same.
            limits.nodes = value == 0 ? 1 : value;
        } else if (key == "movetime") {
            limits.movetime = value == 0 ? 1 : value;
        } else if (key == "level") {
            // level_nodes gives the node budget of a level, and 0 marks a number that is not a
            // level. The budget replaces an earlier "nodes" in the same command.
            if (engine::level_nodes(static_cast<int>(value)) == 0 || value > engine::MAX_LEVEL) {
                error("go: level must be 1..8");
                return;
            }
            limits.nodes = engine::level_nodes(static_cast<int>(value));
            limits.level = true;
        } else if ((key == "wtime" && redToMove) || (key == "btime" && !redToMove) ||
                   key == "time") {
            left = value;
        } else if ((key == "winc" && redToMove) || (key == "binc" && !redToMove) ||
                   key == "increment") {
            increment = value;
        } else if (key == "movestogo") {
            movestogo = value;
        } else if (key != "wtime" && key != "btime" && key != "winc" && key != "binc" &&
                   key != "opptime" && key != "oppincrement") {
            error("go: unknown limit " + key);
            return;
        }
    }
    // An explicit movetime wins over the clock. left starts at -1 so that a clock of 0 still
    // counts as given.
    if (left >= 0 && limits.movetime == 0)
        limits.movetime = time_for_move(left, increment, movestogo);
    // A bare "go", or "go ponder" alone, searches until "stop".
    if (!any) limits.infinite = true;
    // The last worker may have cleared searching_ and still be writing its answer. Assigning to a
    // std::thread that is still joinable would end the program.
    joinSearch();
    stopRequested_ = false;
    // The stop flags are cleared here and not in the worker, so that a "stop" read right after
    // this "go" cannot be wiped out by a thread that starts late.
    engine::_stopping.store(0);
    // Set before the thread exists, so the next command already finds the session busy.
    searching_ = true;
    infinite_ = limits.infinite;
    worker_ = std::thread(&UcciSession::runSearch, this, limits);
}

void UcciSession::runSearch(GoLimits limits) {
    // The engine's position belongs to the thread that set it: this one reads it again.
    engine::from_fen(position_);
    // Helper threads make the result depend on timing; a level plays as the app's does.
    engine::_searchthreads = limits.level ? 1 : threads_;
    // A level searches every move to full depth, as the app's level play does.
    engine::_selective = !limits.level && selective_ ? 1 : 0;
    engine::_openbook = useBook_ ? 1 : 0;
    engine::_random = random_ ? 1 : 0;
    engine::_quickmove = 1;
    engine::_quiesfilter = 0;
    engine::_depthdest = engine::MAX_LINE;
    // Time comes first: when both budgets are given, the node budget is not used. With neither,
    // the node target is the largest number, and the depth or a "stop" ends the search.
    if (limits.movetime > 0) {
        engine::_searchmode = engine::MODE_TIME;
        engine::_timedest = limits.movetime;
    } else {
        engine::_searchmode = engine::MODE_NODES;
        engine::_nodesdest =
            limits.nodes > 0 ? limits.nodes : std::numeric_limits<std::int64_t>::max();
    }
    engine::tagLINE line;
    engine::search_main(limits.depth, line);
    if (limits.infinite) {
        // An infinite search answers only when told to stop, even after it has finished.
        std::unique_lock lock(holdMutex_);
        // The predicate also covers a stop that came before the wait began; the thread then goes
        // straight on.
        holdCv_.wait(lock, [this] { return stopRequested_; });
    }
    // The session is free again before the answer goes out: a GUI may send its next command
    // the moment it reads it (a new "go" first joins this thread).
    searching_ = false;
    // A line without moves means the search has none to offer, and the two protocols word that
    // answer differently.
    if (line.count > 0) {
        writeLine("bestmove " + engine::move_text(line.moves[0]));
    } else {
        writeLine(uci_ ? "bestmove (none)" : "nobestmove");
    }
}

// A limited search ends by itself and is waited for; an infinite one would hold its answer for
// ever, as no "stop" can come after the end of the input.
void UcciSession::finish() {
    if (infinite_) stopSearch();
    joinSearch();
}

void UcciSession::stopSearch() {
    {
        // The flag changes under the mutex that the waiting worker uses. Without it the change
        // could fall between the worker's test and its sleep, and the wake-up would be lost.
        std::lock_guard lock(holdMutex_);
        stopRequested_ = true;
    }
    holdCv_.notify_all();
    // Only a running search is told to stop; the flag this leaves in the engine is cleared by the
    // next go.
    if (searching_) engine::stop_();
}

// May be called repeatedly, since a joined thread is no longer joinable: "quit" joins and the
// destructor does so again. The worker itself must not call it.
void UcciSession::joinSearch() {
    if (worker_.joinable()) worker_.join();
}

void UcciSession::writeLine(const std::string& line) {
    // The worker prints its answer while the input thread may be replying to "isready"; the lock
    // keeps lines whole, and the flush gets them to a GUI reading through a pipe.
    std::lock_guard lock(outMutex_);
    out_ << line << '\n' << std::flush;
}

void UcciSession::error(const std::string& text) {
    writeLine("info string error: " + text);
}

std::string UcciSession::scoreText(int score) const {
    if (!uci_) return "score " + std::to_string(score);
    // Scores beyond WIN_VALUE are mates, and their gap to INFINITYA counts plies, while UCI wants
    // moves. A win with a gap of 3 gives (3 + 1) / 2 = mate 2, and a loss with a gap of 4 gives
    // mate -2.
    if (score > engine::WIN_VALUE && score <= engine::INFINITYA) {
        return "score mate " + std::to_string((engine::INFINITYA - score + 1) / 2);
    }
    if (score < -engine::WIN_VALUE && score >= -engine::INFINITYA) {
        return "score mate -" + std::to_string((engine::INFINITYA + score) / 2);
    }
    return "score cp " + std::to_string(score);
}

// Static, so that it can be registered as a plain function; the session comes back through
// context.
void UcciSession::writeInfo(const engine::SearchInfo& info, void* context) {
    auto* session = static_cast<UcciSession*>(context);
    const long long time = info.timems;
    // Nodes per millisecond times 1000: 5000 nodes in 20 ms give 250000. A time of 0 is counted as
    // 1 ms to avoid dividing by zero.
    const long long nps = time > 0 ? info.nodes * 1000 / time : info.nodes * 1000;
    std::string text =
        "info depth " + std::to_string(info.depth) + " " + session->scoreText(info.score);
    if (info.kind == engine::InfoKind::Iteration) {
        text += " nodes " + std::to_string(info.nodes) + " nps " + std::to_string(nps) + " time " +
                std::to_string(time);
    }
    text += " pv" + line_text(info.line);
    session->writeLine(text);
}

int runProtocol(std::istream& in, std::ostream& out) {
    UcciSession session(out);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // handle has already stopped and joined the search on "quit", so finish is needed only
        // when the input runs out.
        if (!session.handle(line)) return 0;
    }
    session.finish();
    return 0;
}

}  // namespace tools
