#include <array>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "engine/evaluate.h"
#include "engine/movegen.h"
#include "engine/position.h"
#include "engine/tables.h"

// Reading position text. The text comes from outside (the scenes, the command line, a UCCI
// peer), so it is checked in full before the position changes: on any fault the previous
// position stays as it was.
namespace engine {
namespace {

struct LetterSlots {
    char letter;
    int first;  // first piece number of the letter's range
    int count;  // how many pieces of it a side owns
};

// In the order of the piece numbers: rooks, knights, cannons, pawns, advisors, bishops, king.
constexpr std::array<LetterSlots, 14> kLetters = {{{'r', 1, 2},
                                                   {'n', 3, 2},
                                                   {'c', 5, 2},
                                                   {'p', 7, 5},
                                                   {'a', 12, 2},
                                                   {'b', 14, 2},
                                                   {'k', 16, 1},
                                                   {'R', 17, 2},
                                                   {'N', 19, 2},
                                                   {'C', 21, 2},
                                                   {'P', 23, 5},
                                                   {'A', 28, 2},
                                                   {'B', 30, 2},
                                                   {'K', 32, 1}}};

struct Placement {
    EngineSquare square;
    int peace;
};

struct ParsedFen {
    std::vector<Placement> pieces;
    int turn = RED;
    std::vector<std::string_view> moves;
};

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

const LetterSlots* find_letter(char c) {
    for (const LetterSlots& slots : kLetters)
        if (slots.letter == c) return &slots;
    return nullptr;
}

std::string row_error(int row, const char* what) {
    return "row " + std::to_string(row + 1) + " " + what;
}

// The board field: 10 rows of exactly 9 cells, known letters only, no more pieces of a kind
// than a side owns, and each general inside its own palace.
std::string parse_board(std::string_view field, ParsedFen& out) {
    std::array<int, 14> used{};
    int row = 0;
    int col = 0;
    for (const char c : field) {
        if (c == '/') {
            if (col != 9) return row_error(row, "does not have 9 cells");
            if (++row > 9) return "the board has more than 10 rows";
            col = 0;
        } else if (c >= '1' && c <= '9') {
            col += c - '0';
            if (col > 9) return row_error(row, "has more than 9 cells");
        } else {
            const LetterSlots* slots = find_letter(c);
            if (slots == nullptr) return std::string("unknown piece letter '") + c + "'";
            if (col >= 9) return row_error(row, "has more than 9 cells");
            const auto index = static_cast<std::size_t>(slots - kLetters.data());
            if (used[index] == slots->count) return std::string("too many pieces '") + c + "'";
            const EngineSquare sq = (row + 3) * 16 + col + 3;
            out.pieces.push_back({sq, slots->first + used[index]++});
            ++col;
        }
    }
    if (row != 9 || col != 9) return "the board needs 10 rows of 9 cells";
    for (const Placement& p : out.pieces) {
        if (p.peace == RED_KING_PEACE && !(in_fort(p.square) && p.square > 128))
            return "the red general is outside its palace";
        if (p.peace == BLACK_KING_PEACE && !(in_fort(p.square) && p.square < 128))
            return "the black general is outside its palace";
    }
    if (used[6] != 1 || used[13] != 1) return "each side needs exactly one general";
    return {};
}

std::string parse_text(std::string_view text, ParsedFen& out) {
    const std::vector<std::string_view> words = split_words(text);
    if (words.empty()) return "empty position text";
    if (std::string error = parse_board(words[0], out); !error.empty()) return error;
    std::size_t i = 1;
    if (i < words.size() && words[i] != "moves") {
        if (words[i] == "b")
            out.turn = BLACK;
        else if (words[i] != "w" && words[i] != "r")
            return "unknown side to move '" + std::string(words[i]) + "'";
        ++i;
    }
    while (i < words.size() && words[i] != "moves") ++i;  // the other FEN fields are not used
    if (i < words.size()) out.moves.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    if (out.moves.size() > static_cast<std::size_t>(MAX_FEN_MOVES))
        return "the move list has more than " + std::to_string(MAX_FEN_MOVES) + " moves";
    return {};
}

void set_board(const ParsedFen& fen) {
    _mvcc = 1;
    _aryhispath.fill(tagHISTORY{});
    zob_initzero(_zobcurrent);
    _arypospeace.fill(0);
    _aryposqiz.fill(0);
    _arypeacepos.fill(0);
    _bitpeace = 0;
    _arybitfile.fill(0);
    _arybitrank.fill(0);
    _redvl = 0;
    _blackvl = 0;
    _turn = RED;
    for (const Placement& p : fen.pieces) add_qiz(p.square, p.peace);
    if (fen.turn == BLACK) change_side();
}

// Plays one move of the list after checking it, and records it in the history.
std::string play_listed_move(std::string_view text) {
    const EngineMove m = uccimove_move(text);
    if (m == 0) return "bad move text '" + std::string(text) + "'";
    if (!legal_move(m) || leaves_king_attacked(m))
        return "illegal move '" + std::string(text) + "'";
    const std::uint32_t key = _zobcurrent.key0;
    const int captured = make_move(m);
    int status = check_(_turn);
    if (status == 0 && captured == 0) status = -chased_(m);
    push_history(m, captured, status, key);
    return {};
}

std::atomic<std::uint64_t> g_serials{0};
thread_local constinit std::uint64_t t_serial = 0;

}  // namespace

std::uint64_t position_serial() {
    return t_serial;
}

int from_fen(std::string_view text, std::string* error) {
    init_tables();
    ParsedFen fen;
    std::string fault = parse_text(text, fen);
    if (fault.empty()) {
        // Everything but the evaluation tables (rebuilt only once the text is accepted), so
        // that a refused move list can be rolled back.
        const BoardCopy before = BoardCopy::capture();
        set_board(fen);
        for (const std::string_view move : fen.moves) {
            fault = play_listed_move(move);
            if (!fault.empty()) {
                before.restore();
                break;
            }
        }
    }
    if (!fault.empty()) {
        if (error != nullptr) *error = std::move(fault);
        return 0;
    }
    pre_evaluate();
    t_serial = ++g_serials;
    return 1;
}

}  // namespace engine
