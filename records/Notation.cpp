/*
 * Turns a move on a given board into Chinese or WXF text, and reads such text or ICCS coordinates
 * back into a move. Writing and reading meet in factsOf, which reduces a move to what a notation
 * can say: kind, file, place among twins, direction and target. The writers spell these facts out.
 * The Chinese and WXF readers turn four symbols into a MovePattern, and findMove compares it with
 * the facts of the side's legal moves and accepts a single match. The grid must show the position
 * before the move; nothing is kept between calls.
 */
#include "records/Notation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/Utf8.h"

namespace records {
namespace {

using board::Kind;
using board::Move;
using board::Parsed;

// What a notation says about a move, from the mover's own side of the board.
struct MoveFacts {
    Kind kind = Kind::Chariot;
    int side = board::kRed;
    int file = 0;                // 1..9, counted from the mover's right
    int index = 0;               // 0 for the foremost piece of this kind on that file
    int count = 1;               // pieces of this kind and side on that file
    bool otherTwinFile = false;  // another file also holds two or more of them
    // Counted over every file holding two or more of them, files from the mover's right and
    // each file front to back: 1 for the first; 0 when this piece's file holds only it.
    int tandem = 0;
    char action = '=';  // '+' forward, '-' back, '=' sideways
    int target = 0;     // destination file, or steps for a straight vertical move
};

// Columns run from 0 to 8 and files from 1 to 9 from the mover's right, so the two sides count in
// opposite directions: column 7 is file 2 for red but file 8 for black.
int fileOf(int side, int col) {
    return side == board::kRed ? 9 - col : col + 1;
}

// These kinds change column with every step, so their target is the file they land on even when
// they go forward or back.
bool movesDiagonally(Kind kind) {
    return kind == Kind::Horse || kind == Kind::Elephant || kind == Kind::Advisor;
}

// Rows of the pieces with this code on a column, foremost first for their side.
std::vector<int> rowsOnColumn(const board::BoardGrid& grid, board::PieceCode code, int col) {
    std::vector<int> rows;
    for (int row = 0; row < board::kRows; ++row)
        if (grid[row][col] == code) rows.push_back(row);
    // Red advances towards row 0, so ascending rows are already front to back for red; black's
    // have to be turned round.
    if (board::sideOf(code) == board::kBlack) std::reverse(rows.begin(), rows.end());
    return rows;
}

// The move's origin must hold a piece: its code is what the twins are counted by. The move itself
// is not tested for legality.
MoveFacts factsOf(const board::BoardGrid& grid, const Move& m) {
    const board::PieceCode code = grid[m.fromRow][m.fromCol];
    MoveFacts f;
    f.kind = board::kindOf(code);
    f.side = board::sideOf(code);
    f.file = fileOf(f.side, m.fromCol);
    const std::vector<int> rows = rowsOnColumn(grid, code, m.fromCol);
    f.count = static_cast<int>(rows.size());
    f.index = static_cast<int>(std::find(rows.begin(), rows.end(), m.fromRow) - rows.begin());
    // Counts the pieces on the twin files passed so far. With red soldiers in pairs on files 3 and
    // 7, file 3 takes numbers 1 and 2, and the rear one on file 7 gets 2 + 1 + 1 = 4. The loop
    // goes by file and not by column, because black's files run the other way.
    int numbered = 0;
    for (int file = 1; file <= board::kCols; ++file) {
        const int col = f.side == board::kRed ? 9 - file : file - 1;
        const int onFile = static_cast<int>(rowsOnColumn(grid, code, col).size());
        if (onFile < 2) continue;
        if (col == m.fromCol)
            f.tandem = numbered + f.index + 1;
        else
            f.otherTwinFile = true;
        numbered += onFile;
    }
    const int forward = f.side == board::kRed ? m.fromRow - m.toRow : m.toRow - m.fromRow;
    f.action = forward > 0 ? '+' : forward < 0 ? '-' : '=';
    // A red chariot going from row 9 to row 7 gets '+' and target 2, its steps. A red horse going
    // from column 7, row 9 to column 6, row 7 gets '+' and target 3, the file 9 - 6 it lands on.
    if (f.action != '=' && !movesDiagonally(f.kind))
        f.target = std::abs(forward);
    else
        f.target = fileOf(f.side, m.toCol);
    return f;
}

constexpr std::array<std::string_view, 9> kChineseNumerals = {"一", "二", "三", "四", "五",
                                                              "六", "七", "八", "九"};
constexpr std::array<std::string_view, 9> kFullWidthDigits = {"１", "２", "３", "４", "５",
                                                              "６", "７", "８", "９"};

// n must be 1 to 9, as files and step counts are; it is not checked, and 0 would read before the
// array.
std::string_view numeral(int side, int n) {
    return side == board::kRed ? kChineseNumerals[n - 1] : kFullWidthDigits[n - 1];
}

// index counts from 0 at the front. The same piece in second place is 后 of two, 中 of three and 二
// of four, so the count has to come from the same grid as the index.
std::string_view positionWord(int index, int count) {
    if (count == 2) return index == 0 ? "前" : "后";
    if (count == 3) return index == 0 ? "前" : index == 1 ? "中" : "后";
    return kChineseNumerals[index];
}

std::string_view actionWord(char action) {
    return action == '+' ? "进" : action == '-' ? "退" : "平";
}

// Indexed by side and then by the value of Kind, as kWxfLetters is by Kind alone. Reordering
// either enumeration or these tables would write the wrong piece without any error.
constexpr std::string_view kPieceText[2][7] = {{"车", "马", "相", "仕", "帅", "炮", "兵"},
                                               {"车", "马", "象", "士", "将", "炮", "卒"}};
constexpr char kWxfLetters[7] = {'R', 'H', 'E', 'A', 'K', 'C', 'P'};

// ---- Reading ---------------------------------------------------------------------------

// Which piece of a file a text means.
enum class Place { Any, Front, Middle, Rear, Nth };

struct MovePattern {
    std::optional<Kind> kind;
    int file = 0;  // 0: not named
    Place place = Place::Any;
    // 1-based, for Place::Nth: on the named file, or else counted over all files that hold
    // two or more (MoveFacts::tandem).
    int nth = 0;
    char action = '=';
    int target = 0;
};

bool placeFits(const MovePattern& p, const MoveFacts& f) {
    // A number without a file, as in "四兵进一", runs over all twin files and so is compared with
    // tandem. A piece alone on its file has tandem 0 and cannot match, since nth is at least 1.
    // With a file named, the switch below compares the place on that file instead.
    if (p.place == Place::Nth && p.file == 0) return f.tandem == p.nth;
    switch (p.place) {
        case Place::Any:
            return true;
        case Place::Front:
            return f.count >= 2 && f.index == 0;
        case Place::Rear:
            return f.count >= 2 && f.index == f.count - 1;
        case Place::Middle:
            return f.count == 3 && f.index == 1;
        case Place::Nth:
            return f.count >= 2 && f.index == p.nth - 1;
    }
    return false;
}

bool fits(const MovePattern& p, const MoveFacts& f) {
    if (p.kind && *p.kind != f.kind) return false;
    if (p.file != 0 && p.file != f.file) return false;
    return placeFits(p, f) && p.action == f.action && p.target == f.target;
}

// The move text in quotes, for error messages.
std::string quote(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

bool isLegal(const board::BoardGrid& grid, int turn, const Move& m) {
    // The rules take the mover's colour on trust; a record may name any square.
    if (!board::onBoard(m)) return false;
    const board::PieceCode piece = grid[m.fromRow][m.fromCol];
    if (!board::isPiece(piece) || board::sideOf(piece) != turn) return false;
    // The rules work on a copy, so the caller's grid stays as it is whatever the tests do to their
    // board.
    board::BoardGrid work = grid;
    int side = turn;
    const board::Rules rules(work, side);
    return rules.isMoveable(m.fromCol, m.fromRow, m.toCol, m.toRow) &&
           !rules.isSuicideMove(m.fromCol, m.fromRow, m.toCol, m.toRow);
}

Parsed<Move> findMove(const board::BoardGrid& grid, int turn, const MovePattern& pattern,
                      std::string_view text) {
    board::BoardGrid work = grid;
    int side = turn;
    const board::Rules rules(work, side);
    std::optional<Move> found;
    // found is overwritten by each match and so means something only when the count ends at
    // exactly 1.
    int matches = 0;
    // Only the pieces the text can mean are tried, which keeps conversion of large
    // collections fast.
    for (int fr = 0; fr < board::kRows; ++fr)
        for (int fc = 0; fc < board::kCols; ++fc) {
            const board::PieceCode code = grid[fr][fc];
            if (!board::isPiece(code) || board::sideOf(code) != turn) continue;
            if (pattern.kind && board::kindOf(code) != *pattern.kind) continue;
            if (pattern.file != 0 && fileOf(turn, fc) != pattern.file) continue;
            for (int tr = 0; tr < board::kRows; ++tr)
                for (int tc = 0; tc < board::kCols; ++tc) {
                    const Move m{fc, fr, tc, tr};
                    // Legality is tested before the text is compared, so a twin that cannot
                    // legally make the move does not make the text ambiguous. This is what lets a
                    // plain file name pass where 前 or 后 was due.
                    if (!rules.isMoveable(fc, fr, tc, tr) || rules.isSuicideMove(fc, fr, tc, tr))
                        continue;
                    if (!fits(pattern, factsOf(grid, m))) continue;
                    found = m;
                    ++matches;
                }
        }
    if (matches == 1) return Parsed<Move>::ok(*found);
    const std::string quoted = quote(text);
    if (matches == 0) return Parsed<Move>::fail("no legal move fits " + quoted);
    return Parsed<Move>::fail(quoted + " fits more than one legal move");
}

// Whether a piece on its file must be told apart from its twins by front and rear. Advisors
// and elephants never need it in a real game (their twins on one file cannot make moves that
// read alike), so they get it only on a set-up board where the plain text would fit both.
bool needsPosition(const board::BoardGrid& grid, const MoveFacts& f) {
    if (f.count < 2) return false;
    if (f.kind != Kind::Advisor && f.kind != Kind::Elephant) return true;
    // Tries the text without a place and sees whether it finds one move. Red elephants on rows 9
    // and 5 of a file never clash: the rear one can only advance, the front one only retreat. Any
    // failure asks for a place, also when no legal move fits. The search text is empty because its
    // error message is dropped.
    MovePattern plain;
    plain.kind = f.kind;
    plain.file = f.file;
    plain.action = f.action;
    plain.target = f.target;
    return !findMove(grid, f.side, plain, {});
}

std::optional<Kind> chinesePiece(char32_t c) {
    switch (c) {
        case U'车':
        case U'車':
        case U'俥':
        case U'伡':
            return Kind::Chariot;
        case U'马':
        case U'馬':
        case U'傌':
        case U'㐷':
            return Kind::Horse;
        case U'相':
        case U'象':
            return Kind::Elephant;
        case U'仕':
        case U'士':
            return Kind::Advisor;
        case U'帅':
        case U'帥':
        case U'将':
        case U'將':
            return Kind::General;
        case U'炮':
        case U'砲':
        case U'包':
            return Kind::Cannon;
        case U'兵':
        case U'卒':
            return Kind::Soldier;
        default:
            return std::nullopt;
    }
}

// Takes Han numerals as well as plain and full-width digits, whichever side moves. The answer 0
// means "not a number", which is free because neither files nor steps are ever zero.
int chineseNumber(char32_t c) {
    static constexpr char32_t kHan[9] = {U'一', U'二', U'三', U'四', U'五',
                                         U'六', U'七', U'八', U'九'};
    for (int i = 0; i < 9; ++i)
        if (c == kHan[i]) return i + 1;
    const char32_t n = narrowed(c);
    if (n >= U'1' && n <= U'9') return static_cast<int>(n - U'0');
    return 0;
}

// Answers the same signs as MoveFacts::action so that the two compare directly; 0 marks a symbol
// that is no direction.
char chineseAction(char32_t c) {
    switch (c) {
        case U'进':
        case U'進':
            return '+';
        case U'退':
            return '-';
        case U'平':
            return '=';
        default:
            return 0;
    }
}

// Any doubles as "not a place word"; readSubject then looks for a number instead.
Place chinesePlace(char32_t c) {
    switch (c) {
        case U'前':
            return Place::Front;
        case U'中':
            return Place::Middle;
        case U'后':
        case U'後':
            return Place::Rear;
        default:
            return Place::Any;
    }
}

// The first two symbols of a Chinese or WXF move: piece and file, place and piece, or place
// and file (soldiers standing two or more on two files).
bool readSubject(MovePattern& p, std::optional<Kind> firstPiece, Place firstPlace, int firstNumber,
                 std::optional<Kind> secondPiece, int secondNumber) {
    // Covers "炮二" and "C2". A piece followed by anything but a number falls through and is refused
    // by the next test, as it is neither a place nor a number.
    if (firstPiece && secondNumber != 0) {
        p.kind = firstPiece;
        p.file = secondNumber;
        return true;
    }
    if (firstPlace == Place::Any && firstNumber == 0) return false;
    p.place = firstPlace;
    if (firstPlace == Place::Any) {
        p.place = Place::Nth;
        p.nth = firstNumber;
    }
    if (secondPiece) {
        p.kind = secondPiece;
        return true;
    }
    // With no piece named, the text can only mean a soldier: "后五" is the rear one on file 5, and
    // "26" the second one on file 6.
    if (secondNumber != 0) {
        p.kind = Kind::Soldier;
        p.file = secondNumber;
        return true;
    }
    return false;
}

// Blanks are dropped so that the callers can count symbols: "炮 二 平 五" still gives four.
// nextCodePoint moves pos on, which is why the loop has no step of its own.
std::u32string symbolsOf(std::string_view text) {
    std::u32string symbols;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = nextCodePoint(text, pos);
        if (narrowed(cp) == U' ' || cp == U'\t') continue;
        symbols += cp;
    }
    return symbols;
}

// Knows capitals only, so parseWxfMove raises the letters first. H and N, E and B, K and G are
// pairs of names for one kind.
std::optional<Kind> wxfPiece(char32_t c) {
    switch (c) {
        case U'R':
            return Kind::Chariot;
        case U'H':
        case U'N':
            return Kind::Horse;
        case U'E':
        case U'B':
            return Kind::Elephant;
        case U'A':
            return Kind::Advisor;
        case U'K':
        case U'G':
            return Kind::General;
        case U'C':
            return Kind::Cannon;
        case U'P':
            return Kind::Soldier;
        default:
            return std::nullopt;
    }
}

// A dot reads as sideways too, so "C2.5" is the same move as "C2=5".
char wxfAction(char32_t c) {
    if (c == U'+') return '+';
    if (c == U'-') return '-';
    if (c == U'=' || c == U'.') return '=';
    return 0;
}

int digitOf(char32_t c) {
    return c >= U'1' && c <= U'9' ? static_cast<int>(c - U'0') : 0;
}

}  // namespace

// Answers an empty string when the move is off the board or starts on an empty square. Other moves
// get a text even if they are illegal.
std::string chineseMoveText(const board::BoardGrid& grid, const Move& move) {
    if (!board::onBoard(move) || !board::isPiece(grid[move.fromRow][move.fromCol])) return {};
    const MoveFacts f = factsOf(grid, move);
    const std::string_view piece = kPieceText[f.side][static_cast<int>(f.kind)];
    std::string text;
    // The file is enough unless a twin shares it. Past this test a soldier has count 2 or more, so
    // its tandem is at least 1 and tandem - 1 is a valid index. That number is a Chinese numeral
    // for black as well.
    if (!needsPosition(grid, f))
        text.append(piece).append(numeral(f.side, f.file));
    else if (f.kind == Kind::Soldier && f.otherTwinFile)
        text.append(kChineseNumerals[f.tandem - 1]).append(piece);
    else
        text.append(positionWord(f.index, f.count)).append(piece);
    text.append(actionWord(f.action)).append(numeral(f.side, f.target));
    return text;
}

// Swaps just the characters that chineseMoveText can write and that differ in traditional script;
// others pass unchanged, so "后车进一" becomes "後車進一".
std::string traditionalMoveText(std::string_view chineseText) {
    std::string out;
    for (std::size_t pos = 0; pos < chineseText.size();) {
        char32_t c = nextCodePoint(chineseText, pos);
        switch (c) {
            case U'车':
                c = U'車';
                break;
            case U'马':
                c = U'馬';
                break;
            case U'帅':
                c = U'帥';
                break;
            case U'将':
                c = U'將';
                break;
            case U'进':
                c = U'進';
                break;
            case U'后':
                c = U'後';
                break;
            default:
                break;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string wxfMoveText(const board::BoardGrid& grid, const Move& move) {
    if (!board::onBoard(move) || !board::isPiece(grid[move.fromRow][move.fromCol])) return {};
    const MoveFacts f = factsOf(grid, move);
    const char letter = kWxfLetters[static_cast<int>(f.kind)];
    std::string text;
    if (!needsPosition(grid, f)) {
        text += letter;
        text += static_cast<char>('0' + f.file);
    } else if (f.kind == Kind::Soldier && (f.count >= 3 || f.otherTwinFile)) {
        // The number is the place on this file alone, not the tandem used in Chinese text, because
        // the file is written next to it: the second soldier on file 6 going to file 5 is "26=5".
        text += static_cast<char>('1' + f.index);
        text += static_cast<char>('0' + f.file);
    } else {
        text += letter;
        text += f.index == 0 ? '+' : '-';
    }
    text += f.action;
    text += static_cast<char>('0' + f.target);
    return text;
}

// The turn decides from which side files are counted; the style of the digits does not, so "炮2平5"
// is read for red as well.
Parsed<Move> parseChineseMove(const board::BoardGrid& grid, int turn, std::string_view text) {
    const std::u32string s = symbolsOf(text);
    const std::string quoted = quote(text);
    if (s.size() != 4) return Parsed<Move>::fail(quoted + " is not a move of four symbols");
    MovePattern p;
    if (!readSubject(p, chinesePiece(s[0]), chinesePlace(s[0]), chineseNumber(s[0]),
                     chinesePiece(s[1]), chineseNumber(s[1])))
        return Parsed<Move>::fail(quoted + " does not name a piece");
    p.action = chineseAction(s[2]);
    p.target = chineseNumber(s[3]);
    if (p.action == 0 || p.target == 0)
        return Parsed<Move>::fail(quoted + " has no direction and number");
    return findMove(grid, turn, p, text);
}

Parsed<Move> parseWxfMove(const board::BoardGrid& grid, int turn, std::string_view text) {
    std::u32string s = symbolsOf(text);
    // Full-width and small letters are brought to plain capitals first, since wxfPiece, wxfAction
    // and digitOf compare with those alone.
    for (char32_t& c : s) {
        c = narrowed(c);
        if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    }
    const std::string quoted = quote(text);
    if (s.size() != 4) return Parsed<Move>::fail(quoted + " is not a move of four symbols");
    MovePattern p;
    bool subject = false;
    // This form needs its own branch because the second symbol is a sign, which readSubject does
    // not know. In "C++1" the first plus is the place and the second the direction.
    if (wxfPiece(s[0]) && (s[1] == U'+' || s[1] == U'-') && wxfAction(s[2])) {
        // Piece then place, as in "C++1" / "P-+1".
        p.kind = wxfPiece(s[0]);
        p.place = s[1] == U'+' ? Place::Front : Place::Rear;
        subject = true;
    } else {
        // Here a sign can only lead, as in "+C+1"; a leading digit is left to readSubject as a
        // soldier's number.
        const Place place = s[0] == U'+' ? Place::Front : s[0] == U'-' ? Place::Rear : Place::Any;
        subject =
            readSubject(p, wxfPiece(s[0]), place, digitOf(s[0]), wxfPiece(s[1]), digitOf(s[1]));
    }
    if (!subject) return Parsed<Move>::fail(quoted + " does not name a piece");
    p.action = wxfAction(s[2]);
    p.target = digitOf(s[3]);
    if (p.action == 0 || p.target == 0)
        return Parsed<Move>::fail(quoted + " has no direction and number");
    return findMove(grid, turn, p, text);
}

Parsed<Move> parseIccsMove(const board::BoardGrid& grid, int turn, std::string_view text) {
    std::string plain;
    // "H2-E2" becomes "h2e2", the form handed to board::parseMove. Coordinates name both squares,
    // so no search is needed, only the legality test below.
    for (const char c : text)
        if (c != '-' && c != ' ')
            plain += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const Parsed<Move> move = board::parseMove(plain);
    if (!move) return move;
    if (!isLegal(grid, turn, move.value()))
        return Parsed<Move>::fail(quote(text) + " is not a legal move");
    return move;
}

Notation guessNotation(std::string_view text) {
    std::string plain;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = narrowed(nextCodePoint(text, pos));
        // Narrowing comes first so that WXF text in full-width letters is not taken for Chinese.
        if (cp >= 0x80) return Notation::Chinese;
        if (cp != U'-' && cp != U' ') plain += static_cast<char>(cp);
    }
    const auto file = [](char c) { return (c >= 'a' && c <= 'i') || (c >= 'A' && c <= 'I'); };
    const auto rank = [](char c) { return c >= '0' && c <= '9'; };
    // The third symbol decides: a WXF move has its direction there, never a letter. "C2-E2"
    // shrinks to "C2E2" and is ICCS, while "H8-7" shrinks to three characters and is WXF. Text of
    // no known form also ends up as WXF, whose reader then reports the error.
    if (plain.size() == 4 && file(plain[0]) && rank(plain[1]) && file(plain[2]) && rank(plain[3]))
        return Notation::Iccs;
    return Notation::Wxf;
}

Parsed<Move> parseMoveText(const board::BoardGrid& grid, int turn, std::string_view text,
                           Notation notation) {
    switch (notation) {
        case Notation::Iccs:
            return parseIccsMove(grid, turn, text);
        case Notation::Wxf:
            return parseWxfMove(grid, turn, text);
        case Notation::Chinese:
            return parseChineseMove(grid, turn, text);
    }
    return Parsed<Move>::fail("unknown notation");
}

}  // namespace records
