// The script language: one entry per command in the table at the end, each a function of a
// few lines that taps or checks through the driver.
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/core/NodePath.h"
#include "app/core/SceneBase.h"
#include "app/driver/Driver.h"
#include "app/driver/Screen.h"
#include "board/PositionText.h"
#include "engine/AIModel.h"
#include "platform/controls/ListView.h"
#include "platform/controls/RadioButton.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Director.h"
#include "platform/core/Input.h"
#include "platform/core/Label.h"
#include "platform/core/Sprite.h"

namespace app::driver {
namespace {

using Args = std::vector<std::string>;

constexpr double kDefaultWait = 15;

// The whole text must be the number: "1.5" passes, "1.5s" does not, though value may already hold
// 1.5 by then, so callers use it only after true. from_chars also reads "inf" and "nan"; isfinite
// turns them away, or a wait could have no end.
bool readNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Decimal whole numbers only: "12" passes, while "12.0", "+12" and a number too large for int
// fail.
bool readInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The optional last argument: seconds to wait.
bool waitSeconds(const Args& args, std::size_t at, double& seconds) {
    seconds = kDefaultWait;
    // False is returned only when the argument is there but bad or negative, so a caller may quote
    // args[at] in its message without checking the size again.
    return args.size() <= at || (readNumber(args[at], seconds) && seconds >= 0);
}

// A stream writes 15 as "15", where std::to_string would give "15.000000".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

std::string notANumber(const std::string& text) {
    return "\"" + text + "\" is not a number";
}

// Commands return "" for success and the reason for a failure otherwise. This adds what is on
// screen at the moment of failing, so the reader of a script's output sees where the app stood.
std::string withScreen(Driver& d, std::string why) {
    return why + "; " + d.describeScreen();
}

// --- waiting ---------------------------------------------------------------------------------

std::string sceneIs(Driver& d, const Args& a) {
    double seconds = 0;
    if (!waitSeconds(a, 1, seconds)) return notANumber(a[1]);
    // The scene is fetched again at each check, since it may be null or replaced while time
    // passes; a pointer taken before the wait could be left dangling.
    const bool there = d.waitUntil(
        [&] { return d.scene() != nullptr && d.scene()->className() == a[0]; }, seconds);
    return there ? "" : withScreen(d, "no " + a[0] + " after " + secondsText(seconds) + " s");
}

std::string wait(Driver& d, const Args& a) {
    double seconds = 0;
    if (!readNumber(a[0], seconds) || seconds < 0) return notANumber(a[0]);
    d.pass(seconds);
    return "";
}

std::string untilText(Driver& d, const Args& a) {
    double seconds = 0;
    if (!waitSeconds(a, 1, seconds)) return notANumber(a[1]);
    // The time limit covers the scene changing as well: the text may show on a scene that does not
    // exist yet when the wait starts.
    const bool shown = d.waitUntil(
        [&] { return d.scene() != nullptr && showsText(*d.scene(), d.visible(), a[0]); }, seconds);
    return shown ? "" : withScreen(d, "\"" + a[0] + "\" did not show");
}

// --- tapping ---------------------------------------------------------------------------------

std::string tapTag(Driver& d, const Args& a) {
    int tag = 0;
    if (!readInt(a[0], tag)) return notANumber(a[0]);
    // Being touchable is part of the search, not a check on its result, so a label or picture that
    // carries the same tag higher up does not hide the control beneath it.
    platform::Node* item = topmost(*d.scene(), d.visible(), [tag](platform::Node& n) {
        return n.tag() == tag && isTouchable(n);
    });
    if (item == nullptr) return withScreen(d, "nothing touchable with tag " + a[0] + " shows");
    d.tapAt(worldCentre(*item));
    return "";
}

std::string tapText(Driver& d, const Args& a) {
    const auto point = pointForText(*d.scene(), d.visible(), a[0]);
    if (!point) return withScreen(d, "no touchable control shows \"" + a[0] + "\"");
    d.tapAt(*point);
    return "";
}

// Asks only that the node exists and shows. Unlike the tag and text forms it does not ask whether
// the node takes touches, so the command can succeed with a tap that has no effect.
std::string tapName(Driver& d, const Args& a) {
    platform::Node* node = findNode(*d.scene(), a[0]);
    if (node == nullptr) return withScreen(d, "no node at \"" + a[0] + "\"");
    if (!showsOnScreen(*node, d.visible())) return withScreen(d, a[0] + " does not show");
    d.tapAt(worldCentre(*node));
    return "";
}

// The list a row command means: the one at a name path, else the top-most that shows.
platform::ListView* listOf(Driver& d, const Args& a, std::size_t pathAt, std::string& why) {
    platform::ListView* list = nullptr;
    if (a.size() > pathAt) {
        // A scene with several lists names the one meant.
        list = dynamic_cast<platform::ListView*>(findNode(*d.scene(), a[pathAt]));
        if (list == nullptr)
            why = withScreen(d, "no list view at \"" + a[pathAt] + "\"");
        else if (!showsOnScreen(*list, d.visible()))
            why = withScreen(d, a[pathAt] + " does not show");
        // Here why tells whether the list was turned down, a list that exists but does not show
        // included. Callers must therefore pass it in empty.
        if (!why.empty()) return nullptr;
    } else {
        // The static cast holds because the search admits list views alone, and casting a null
        // result stays null.
        list = static_cast<platform::ListView*>(topmost(
            *d.scene(), d.visible(),
            [](platform::Node& n) { return dynamic_cast<platform::ListView*>(&n) != nullptr; }));
    }
    if (list == nullptr) why = withScreen(d, "no list view shows");
    return list;
}

// Row N of a list (counting selectable rows), or why there is none.
platform::Node* rowOf(Driver& d, const Args& a, std::string& why,
                      platform::ListView** in = nullptr) {
    int index = 0;
    // A negative index is refused here, with the same message as a word, so the cast to size_t
    // below cannot wrap round to a huge row number.
    if (!readInt(a[0], index) || index < 0) {
        why = notANumber(a[0]);
        return nullptr;
    }
    platform::ListView* list = listOf(d, a, 1, why);
    if (list == nullptr) return nullptr;
    // Rows are numbered among the selectable ones, which need not match the list's own item index:
    // if item 0 were a heading that cannot be selected, row 0 would be item 1.
    const auto rows = selectableRows(*list);
    if (static_cast<std::size_t>(index) >= rows.size()) {
        // expectNoRow recognises this case by the words "the list has" at the start of the
        // message. Change them in both places, or a row that is not there stops counting as one
        // that does not show.
        why = withScreen(d, "the list has " + std::to_string(rows.size()) + " selectable rows");
        return nullptr;
    }
    if (in != nullptr) *in = list;
    return rows[static_cast<std::size_t>(index)];
}

std::string tapRow(Driver& d, const Args& a) {
    std::string why;
    platform::ListView* list = nullptr;
    platform::Node* row = rowOf(d, a, why, &list);
    if (row == nullptr) return why;
    // The tap goes to the part of the row that takes touches, and it is that part which has to be
    // visible, not the row as a whole: a wide row may show while its button is still outside.
    platform::Node* part = touchablePart(*row);
    // Scrolled out of view, as a person would scroll it in.
    if (!showsOnScreen(*part, d.visible())) {
        // The script's row number counts selectable rows, so the list is asked for the row's own
        // index before the jump. The two middle points bring the middle of the row to the middle
        // of the list.
        list->jumpToItem(static_cast<std::size_t>(list->getIndex(row)), {0.5f, 0.5f}, {0.5f, 0.5f});
        // A frame passes between the jump and the tap, and the centre is worked out after it, so
        // the tap goes to where the row stands now and not to where it was.
        d.frame();
    }
    d.tapAt(worldCentre(*part));
    return "";
}

// Whether row N shows, without scrolling: where a list stands.
std::string expectRow(Driver& d, const Args& a) {
    std::string why;
    platform::Node* row = rowOf(d, a, why);
    if (row == nullptr) return why;
    // The same test tapRow makes before it scrolls, so a row that passes here is tapped without a
    // jump.
    return showsOnScreen(*touchablePart(*row), d.visible())
               ? ""
               : withScreen(d, "row " + a[0] + " does not show");
}

std::string expectNoRow(Driver& d, const Args& a) {
    std::string why;
    platform::Node* row = rowOf(d, a, why);
    // A list too short for the row proves that the row does not show. Other reasons, such as a bad
    // number or no list at all, stay failures; otherwise a mistyped path would pass.
    if (row == nullptr) return why.starts_with("the list has") ? "" : why;
    return showsOnScreen(*touchablePart(*row), d.visible())
               ? withScreen(d, "row " + a[0] + " shows")
               : "";
}

std::string tapCell(Driver& d, const Args& a) {
    int col = 0, row = 0;
    if (!readInt(a[0], col)) return notANumber(a[0]);
    if (!readInt(a[1], row)) return notANumber(a[1]);
    // The board has nine files and ten ranks, so columns run from 0 to 8 and rows from 0 to 9. The
    // check comes before the board is asked, as the probe is given these numbers as they are.
    if (col < 0 || col > 8 || row < 0 || row > 9) return "no cell " + a[0] + " " + a[1];
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    // The board itself says where the cell is drawn, so the script's numbers keep meaning the same
    // grid cell when the board is turned.
    d.tapAt(board->cellCenterInWorld(col, row));
    return "";
}

// The C-th file from the left and the R-th rank from the top as the board is drawn, whichever
// grid cell that is (on a turned board the lower left is the grid's top right).
std::string tapScreenCell(Driver& d, const Args& a) {
    int col = 0, row = 0;
    if (!readInt(a[0], col)) return notANumber(a[0]);
    if (!readInt(a[1], row)) return notANumber(a[1]);
    if (col < 0 || col > 8 || row < 0 || row > 9) return "no place " + a[0] + " " + a[1];
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    // Count the files left of and the ranks above each cell's centre as drawn.
    std::vector<platform::Vec2> centres;
    // Filled row by row, so cell (c, r) lies at r * 9 + c. The counts below rely on it: centres[c]
    // runs along grid row 0 and gives one centre per file, centres[r * 9] runs down grid column 0
    // and gives one per rank.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 9; ++c) centres.push_back(board->cellCenterInWorld(c, r));
    for (const platform::Vec2& p : centres) {
        int left = 0, above = 0;
        // Half a unit of slack keeps centres of the same file, whose x may differ by rounding,
        // from counting as left of each other. On a turned board grid column 8 has no file to its
        // left and counts 0, while column 0 has eight and counts 8.
        for (int c = 0; c < 9; ++c) left += centres[c].x < p.x - 0.5f ? 1 : 0;
        // World y grows upwards, so a larger y is a higher rank, and the top rank as drawn counts
        // 0.
        for (int r = 0; r < 10; ++r) above += centres[r * 9].y > p.y + 0.5f ? 1 : 0;
        if (left == col && above == row) {
            d.tapAt(p);
            return "";
        }
    }
    return withScreen(d, "no cell is drawn there");
}

std::string open(Driver& d, const Args& a) {
    double seconds = 0;
    if (!waitSeconds(a, 1, seconds)) return notANumber(a[1]);
    // The wait after this compares class names. Without the frame in between, opening "EndLevel"
    // from a running EndLevel would be satisfied at once by the old scene. A name that opens a
    // scene of some other class fails when the seconds run out.
    d.ctx().go(a[0]);
    d.frame();  // the scene it replaces may be of the same class
    const bool there = d.waitUntil(
        [&] { return d.scene() != nullptr && d.scene()->className() == a[0]; }, seconds);
    return there ? "" : withScreen(d, "no " + a[0] + " after " + secondsText(seconds) + " s");
}

std::string tapAt(Driver& d, const Args& a) {
    double x = 0, y = 0;
    if (!readNumber(a[0], x)) return notANumber(a[0]);
    if (!readNumber(a[1], y)) return notANumber(a[1]);
    // Nothing is looked up here: the point is tapped whether or not a control lies there, so the
    // script has to check the effect itself.
    d.tapAt({static_cast<float>(x), static_cast<float>(y)});
    return "";
}

// A drag as a finger makes it; a short one flings the list it starts on.
std::string drag(Driver& d, const Args& a) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Each text is paired with the variable it fills, and reading stops at the first bad one, so
    // the message names the earliest wrong argument.
    for (const auto& [text, value] :
         {std::pair{&a[0], &x1}, {&a[1], &y1}, {&a[2], &x2}, {&a[3], &y2}})
        if (!readNumber(*text, *value)) return notANumber(*text);
    double seconds = 0.2;
    // With four arguments the 0.2 seconds stand. Zero is allowed, and a negative time is reported
    // in the same words as text that is no number.
    if (a.size() > 4 && (!readNumber(a[4], seconds) || seconds < 0)) return notANumber(a[4]);
    const auto at = [](double x, double y) {
        return platform::Vec2{static_cast<float>(x), static_cast<float>(y)};
    };
    d.dragAlong(at(x1, y1), at(x2, y2), seconds);
    return "";
}

// The test that runs the script does something the app cannot (stops or starts its server)
// while the app waits, and answers "ok" (or an empty line, by hand at a terminal).
std::string hook(Driver& d, const Args& a) {
    // The flush matters: the line must reach the other side before getline blocks, or the test
    // would wait for the hook while the hook waits for the test.
    d.out() << "hook " << a[0] << "\n" << std::flush;
    std::istream* answers = d.options().hookAnswers;
    std::string reply;
    // No answer stream and a stream at its end are treated alike, so a script whose input is
    // closed fails here instead of going on without the test's action.
    if (answers == nullptr || !std::getline(*answers, reply)) return "nobody answered the hook";
    return reply.empty() || reply == "ok" ? "" : "the hook answered: " + reply;
}

std::string keyBack(Driver& d, const Args&) {
    // Escape is one of the two keys that SceneBase's default onKeyReleased sends to onBack().
    d.pressKey(platform::kKeyEscape);
    return "";
}

// --- playing ---------------------------------------------------------------------------------

bool readSide(const std::string& text, int& side) {
    // These are the numbers sideOnShow() uses, so playUntil can compare the two directly. For any
    // other word side keeps its value.
    if (text == "red")
        side = 0;
    else if (text == "black")
        side = 1;
    else
        return false;
    return true;
}

bool readLevel(const std::string& text, int& level) {
    return readInt(text, level) && level >= engine::MIN_LEVEL && level <= engine::MAX_LEVEL;
}

// The engine's own choice at `level` for the side to move on the board on show, tapped as a
// person would tap it: the piece, then its target. The scene's search, if one runs, ends
// first, so the engine is free.
std::string playEngineChoice(Driver& d, int level) {
    d.frame();  // a search the scene has queued begins
    // The search must be over because the scene and this command use the same engine from the app
    // context, and position() and setMyLevel() below would change it under a running search. After
    // 60 seconds the command gives up.
    if (!d.waitUntil([&] { return d.scene() != nullptr && !d.scene()->isBusy(); }, 60))
        return withScreen(d, "the scene stays busy");
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    // The engine gets the board as shown, with the side to move, so the choice fits what a user
    // would see even if the engine last looked at another position.
    const std::string fen = board::formatFen({board->gridOnShow(), board->sideOnShow()});
    engine::AIModel& engine = d.ctx().engine();
    if (engine.position(fen) != 1) return "the engine refuses the board " + fen;
    engine.setMyLevel(level);
    const engine::Move90 move = engine.golevel();
    // Zero would mean from cell 0 to cell 0, which is no move, so zero and below both count as
    // none found.
    if (move <= 0) return "the engine finds no move on " + fen;
    // A move holds the start cell times 256 plus the target cell, and a cell is row * 9 + column.
    // For example 16451 is 64 * 256 + 67: from cell 64, column 1 and row 7, to cell 67, column 4
    // and row 7.
    const int from = move / 256, to = move % 256;
    // A copy, not a reference: the taps change the grid on show, and the old one is needed to see
    // whether they did.
    const board::BoardGrid before = board->gridOnShow();
    d.tapAt(board->cellCenterInWorld(from % 9, from / 9));
    d.tapAt(board->cellCenterInWorld(to % 9, to / 9));
    // The probe is fetched again because a tap may have replaced the scene that owned the first
    // one. The grid has to differ as soon as the second tap returns; there is no further wait for
    // it.
    const BoardProbe* after = d.scene()->boardProbe();
    if (after == nullptr || after->gridOnShow() == before)
        return withScreen(
            d, "the board did not take " + board::formatMove({from % 9, from / 9, to % 9, to / 9}));
    return "";
}

std::string playMove(Driver& d, const Args& a) {
    int level = 0;
    if (!readLevel(a[0], level)) return "\"" + a[0] + "\" is no level 1-8";
    return playEngineChoice(d, level);
}

std::string playUntil(Driver& d, const Args& a) {
    int side = 0, level = 0, most = 300;
    if (!readSide(a[1], side)) return "\"" + a[1] + "\" is neither red nor black";
    if (!readLevel(a[2], level)) return "\"" + a[2] + "\" is no level 1-8";
    if (a.size() > 3 && (!readInt(a[3], most) || most < 0)) return notANumber(a[3]);
    // Counts only the moves this command makes, not the other side's replies. The text is looked
    // for before the limit is checked, so the last move may still bring it: with MOVES at 1, one
    // move is played, then the text or the next turn is awaited, and only then does the command
    // fail.
    for (int moves = 0;; ++moves) {
        const auto shows = [&] {
            return d.scene() != nullptr && showsText(*d.scene(), d.visible(), a[0]);
        };
        // Both halves matter: the board may already show this side to move while the scene is
        // still searching.
        const auto yourTurn = [&] {
            const BoardProbe* board = d.scene() ? d.scene()->boardProbe() : nullptr;
            return board != nullptr && board->sideOnShow() == side && !d.scene()->isBusy();
        };
        // The 120 seconds apply to each round anew, not to the whole game, so a long game does not
        // run out of time as long as replies keep coming.
        if (!d.waitUntil([&] { return shows() || yourTurn(); }, 120))
            return withScreen(d, "neither \"" + a[0] + "\" nor " + a[1] + "'s move came");
        // Checked before playing because both conditions can hold at once: when the result is up
        // and the board still names this side, no further move must be tapped.
        if (shows()) return "";
        if (moves == most)
            return withScreen(d, "no \"" + a[0] + "\" after " + std::to_string(most) + " moves");
        if (std::string why = playEngineChoice(d, level); !why.empty()) return why;
    }
}

// --- checking --------------------------------------------------------------------------------

std::string expectText(Driver& d, const Args& a) {
    // A single look at the screen as it is now. Text that appears only after an answer or an
    // animation needs until-text first.
    return showsText(*d.scene(), d.visible(), a[0])
               ? ""
               : withScreen(d, "\"" + a[0] + "\" does not show");
}

std::string expectNoText(Driver& d, const Args& a) {
    return showsText(*d.scene(), d.visible(), a[0]) ? withScreen(d, "\"" + a[0] + "\" shows") : "";
}

// The text of the label at a name path that shows on screen, or why there is none.
std::string labelTextAt(Driver& d, const std::string& path, std::string& text) {
    platform::Node* node = findNode(*d.scene(), path);
    if (node == nullptr) return withScreen(d, "no node at \"" + path + "\"");
    // The kind of node is checked before its visibility, so a wrong path is reported as such even
    // while the node is hidden. The caller's text is written only on success.
    const auto* label = dynamic_cast<const platform::Label*>(node);
    if (label == nullptr) return path + " is no label";
    if (!showsOnScreen(*node, d.visible())) return withScreen(d, path + " does not show");
    text = label->getString();
    return "";
}

std::string expectTextAt(Driver& d, const Args& a) {
    std::string text;
    if (std::string why = labelTextAt(d, a[0], text); !why.empty()) return why;
    return text.find(a[1]) != std::string::npos ? "" : a[0] + " shows \"" + text + "\"";
}

std::string printText(Driver& d, const Args& a) {
    std::string text;
    if (std::string why = labelTextAt(d, a[0], text); !why.empty()) return why;
    // Line breaks become blanks so that each print-text gives exactly one line of output, which a
    // program reading it line by line can rely on.
    for (char& c : text)
        if (c == '\n') c = ' ';
    d.out() << "text " << a[0] << " " << text << "\n";
    return "";
}

std::string expectNode(Driver& d, const Args& a) {
    platform::Node* node = findNode(*d.scene(), a[0]);
    if (node == nullptr) return withScreen(d, "no node at \"" + a[0] + "\"");
    return showsOnScreen(*node, d.visible()) ? "" : withScreen(d, a[0] + " does not show");
}

std::string expectNoNode(Driver& d, const Args& a) {
    platform::Node* node = findNode(*d.scene(), a[0]);
    // A node that is missing and one that is hidden or off screen both pass, so a mistyped path
    // passes too.
    return node != nullptr && showsOnScreen(*node, d.visible()) ? withScreen(d, a[0] + " shows")
                                                                : "";
}

std::string expectPicture(Driver& d, const Args& a) {
    platform::Node* node = findNode(*d.scene(), a[0]);
    if (node == nullptr) return withScreen(d, "no node at \"" + a[0] + "\"");
    if (!showsOnScreen(*node, d.visible())) return withScreen(d, a[0] + " does not show");
    const auto* sprite = dynamic_cast<const platform::Sprite*>(node);
    if (sprite == nullptr) return a[0] + " is no picture";
    // The whole name must match, unlike the text checks, which accept a part.
    return sprite->pictureName() == a[1] ? "" : a[0] + " shows " + sprite->pictureName();
}

std::string expectSetting(Driver& d, const Args& a) {
    const std::string held = d.ctx().store().getString(a[0]);
    // Settings are compared as stored text, not as numbers: a float of 1 is kept with six decimals
    // and matches "1.000000", not "1". A key never written reads as "", so expecting that does not
    // tell unset from emptied.
    return held == a[1] ? "" : a[0] + " holds \"" + held + "\"";
}

std::string boardField(const BoardProbe& board) {
    const std::string fen = board::formatFen({board.gridOnShow(), board.sideOnShow()});
    // The fields of a FEN are separated by blanks and the pieces come first, so this cuts off the
    // side to move and all that follows.
    return fen.substr(0, fen.find(' '));
}

std::string repeat(Driver& d, const Args& a) {
    int times = 0;
    if (!readInt(a[0], times) || times < 0) return notANumber(a[0]);
    // What follows the count is a command line of its own. "repeat 3 tap tag 7" leaves "tap",
    // "tag", "7"; the name takes two words, so nameWords is 2, count is 1 and the command gets
    // just "7".
    const std::vector<std::string> words(a.begin() + 1, a.end());
    std::size_t nameWords = 0;
    const Command* command = findCommand(words, &nameWords);
    const int count = static_cast<int>(words.size() - nameWords);
    // A repeat inside a repeat is refused. If no command is found nameWords stays 0 and count
    // means nothing, so this test has to come before the usage check.
    if (command == nullptr || command->run == repeat) return "repeat needs a command to repeat";
    // The command functions index their arguments without looking at the size, so the table's
    // limits must be applied to the inner command before it runs.
    if (count < command->minArgs || count > command->maxArgs)
        return "usage: " + std::string(command->name) + " " + std::string(command->usage);
    const Args args(words.begin() + static_cast<long>(nameWords), words.end());
    // Counted from 1 for the message. Zero times succeeds without running anything, but only once
    // the command and its arguments were found well formed.
    for (int i = 1; i <= times; ++i) {
        if (std::string why = command->run(d, args); !why.empty())
            return "time " + std::to_string(i) + ": " + why;
    }
    return "";
}

std::string expectBoard(Driver& d, const Args& a) {
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    // The FEN may come as one quoted word or as its fields. Written out again, equal boards
    // compare equal however they were spelt.
    std::string fen;
    for (const std::string& field : a) fen += (fen.empty() ? "" : " ") + field;
    const auto expected = board::parseFen(fen);
    // Text that does not parse as a FEN is compared as it was given, so a bad one simply fails to
    // match, and the message shows the board to copy from.
    std::string want = expected ? board::formatFen(expected.value()) : fen;
    // Only the pieces are compared. A side to move given in the FEN has no effect here;
    // expect-turn checks that.
    want = want.substr(0, want.find(' '));
    const std::string shown = boardField(*board);
    return shown == want ? "" : "the board shows " + shown;
}

std::string expectTurn(Driver& d, const Args& a) {
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    // After this the argument is exactly one letter, so comparing its first character below is
    // enough. Red is w, as in the FEN text.
    if (a[0] != "w" && a[0] != "b") return "the side to move is w or b";
    const char shown = board->sideOnShow() == 0 ? 'w' : 'b';
    return shown == a[0][0] ? "" : std::string("the board shows ") + shown + " to move";
}

std::string printBoard(Driver& d, const Args&) {
    const BoardProbe* board = d.scene()->boardProbe();
    if (board == nullptr) return withScreen(d, "the scene shows no board");
    d.out() << "board " << boardField(*board) << ' ' << (board->sideOnShow() == 0 ? 'w' : 'b')
            << "\n";
    return "";
}

std::string expectSelected(Driver& d, const Args& a) {
    int tag = 0;
    if (!readInt(a[0], tag)) return notANumber(a[0]);
    // The tag has to sit on a radio button, so another control that uses the same number is passed
    // over.
    platform::Node* shown = topmost(*d.scene(), d.visible(), [tag](platform::Node& n) {
        return n.tag() == tag && dynamic_cast<platform::RadioButton*>(&n) != nullptr;
    });
    if (shown == nullptr) return withScreen(d, "no radio button with tag " + a[0] + " shows");
    if (static_cast<platform::RadioButton*>(shown)->isSelected()) return "";
    std::string selected;
    // Meant as a hint only: it is the topmost selected radio button on the whole screen, which may
    // belong to a different group from the one asked about.
    platform::Node* other = topmost(*d.scene(), d.visible(), [](platform::Node& n) {
        const auto* button = dynamic_cast<platform::RadioButton*>(&n);
        return button != nullptr && button->isSelected();
    });
    return "tag " + a[0] + " is not selected" +
           (other ? "; tag " + std::to_string(other->tag()) + " is" : std::string());
}

std::string expectHostCalls(Driver& d, const Args& a) {
    int expected = 0;
    if (!readInt(a[1], expected)) return notANumber(a[1]);
    // The total must match exactly and runs from the start of the app, so after a second share a
    // script expects 2, not 1.
    const int made = d.ctx().hostCallCount(a[0]);
    return made == expected ? "" : "the host was asked " + std::to_string(made) + " times";
}

std::string expectClipboard(Driver&, const Args& a) {
    // The desktop clipboard is not the app's own, so text that was there before the script began
    // can satisfy this check.
    const std::string held = platform::clipboardText();
    return held.find(a[0]) != std::string::npos ? "" : "the clipboard holds \"" + held + "\"";
}

std::string shot(Driver& d, const Args& a) {
    if (d.options().shots.empty()) return "no --shots folder was given";
    const std::filesystem::path name(a[0]);
    // Only a bare file name is taken, which keeps shots inside the shots folder: "a/b.png" and
    // "../b.png" have a parent path and are refused. The ending is compared as written, so "b.PNG"
    // is refused as well.
    if (name.has_parent_path() || name.extension() != ".png") return "a shot is NAME.png";
    std::error_code ignored;
    // A failure to make the folder is not reported here, as saving into it then fails and gives
    // its own reason.
    std::filesystem::create_directories(d.options().shots, ignored);
    std::string error;
    return d.director().saveScreenshot((d.options().shots / name).string(), &error) ? "" : error;
}

std::string expectExit(Driver& d, const Args&) {
    // Allows one second, since the app may end a few frames after the tap or key that asked for
    // it.
    return d.waitUntil([&] { return d.appEnded(); }, 1) ? "" : withScreen(d, "the app still runs");
}

}  // namespace

const std::vector<Command>& commands() {
    // Each entry holds name, usage, fewest and most arguments, help text and function. The
    // argument limits are what lets the functions index without checks, so they must agree with
    // what a function reads. The table is built on the first call and lives to the end of the
    // program, so pointers into it stay valid.
    static const std::vector<Command> table = {
        {"scene", "NAME [S]", 1, 2,
         "wait until the running scene is of class NAME, at most S seconds (default 15)", sceneIs},
        {"tap tag", "N", 1, 1, "tap the visible, touchable item with tag N that is topmost",
         tapTag},
        {"tap text", "TEXT", 1, 1,
         "tap the visible touchable control whose label or own text shows TEXT", tapText},
        {"tap name", "PATH", 1, 1, "tap the node at a name path (\"notice/accept\", \"list/3\")",
         tapName},
        {"tap row", "N [PATH]", 1, 2,
         "tap row N (0-based, counting selectable rows) of the visible list view, or of the "
         "list view at a name path",
         tapRow},
        {"tap cell", "C R", 2, 2, "tap the board cell of grid column C, row R, where it is drawn",
         tapCell},
        {"tap screen-cell", "C R", 2, 2,
         "tap the board where the C-th file from the left and the R-th rank from the top are "
         "drawn (0-based), whichever grid cell that is",
         tapScreenCell},
        {"tap at", "X Y", 2, 2, "tap design coordinates", tapAt},
        {"open", "NAME [S]", 1, 2,
         "replace the running scene by a new one of class NAME, as the scene before it would, "
         "and wait for it (for scenes whose way in is not built)",
         open},
        {"drag", "X1 Y1 X2 Y2 [S]", 4, 5,
         "put a finger down at X1 Y1, move it to X2 Y2 over S seconds (default 0.2; a quick "
         "drag flings a list) and lift it",
         drag},
        {"key back", "", 0, 0, "press and release the back key", keyBack},
        {"play-move", "LEVEL", 1, 1,
         "tap the engine's choice at LEVEL (1-8) for the side to move on the board", playMove},
        {"play-until", "TEXT red|black LEVEL [MOVES]", 3, 4,
         "play the engine's choice at LEVEL whenever that side is to move, until a label shows "
         "TEXT, at most MOVES moves (default 300)",
         playUntil},
        {"wait", "S", 1, 1, "let S seconds pass (animations, timers and answers go on)", wait},
        {"until-text", "TEXT [S]", 1, 2,
         "wait until a visible label or web view shows TEXT, at most S seconds (default 15)",
         untilText},
        {"expect-text", "TEXT", 1, 1, "a visible label or web view shows TEXT", expectText},
        {"expect-no-text", "TEXT", 1, 1, "no visible label or web view shows TEXT", expectNoText},
        {"expect-text-at", "PATH TEXT", 2, 2, "the label at a name path shows TEXT (a part of it)",
         expectTextAt},
        {"print-text", "PATH", 1, 1, "print \"text PATH <its text>\" for the label at a name path",
         printText},
        {"expect-node", "PATH", 1, 1, "the node at a name path shows on screen", expectNode},
        {"expect-no-node", "PATH", 1, 1, "no node at that name path shows on screen", expectNoNode},
        {"expect-picture", "PATH NAME", 2, 2,
         "the picture at a name path shows the file or sheet frame NAME", expectPicture},
        {"expect-row", "N [PATH]", 1, 2,
         "row N (0-based, counting selectable rows) of the visible list view, or of the list "
         "view at a name path, shows without scrolling",
         expectRow},
        {"expect-no-row", "N [PATH]", 1, 2, "row N of the list does not show (or there is none)",
         expectNoRow},
        {"expect-setting", "KEY VALUE", 2, 2,
         "the settings store holds VALUE at KEY (\"\" for empty)", expectSetting},
        {"repeat", "N COMMAND...", 2, 16,
         "run a command N times, stopping at the first time it fails", repeat},
        {"expect-board", "FEN", 1, 6, "the board on show holds this FEN's board field",
         expectBoard},
        {"expect-turn", "w|b", 1, 1, "the board on show has red (w) or black (b) to move",
         expectTurn},
        {"print-board", "", 0, 0, "print \"board <FEN board field> <w|b>\" for the board on show",
         printBoard},
        {"expect-selected", "TAG", 1, 1, "the radio button with tag TAG is the selected one",
         expectSelected},
        {"expect-host-calls", "METHOD N", 2, 2,
         "the app has called the host method METHOD (WXShareMsgToFriends, marketComment, ...) N "
         "times",
         expectHostCalls},
        {"expect-clipboard", "TEXT", 1, 1, "the desktop clipboard holds TEXT (a part of it)",
         expectClipboard},
        {"shot", "NAME.png", 1, 1, "screenshot into the shots folder", shot},
        {"hook", "NAME", 1, 1,
         "print \"hook NAME\" and wait for a line on standard input: the test running the "
         "script acts meanwhile (stops or starts its server) and answers \"ok\"",
         hook},
        {"expect-exit", "", 0, 0, "the app has ended (an exit button or the back key)", expectExit},
    };
    return table;
}

// Finds the entry for a line already split into words and says how many of them were its name, so
// the caller knows where the arguments begin. nameWords must point somewhere; it is written only
// on a match.
const Command* findCommand(const std::vector<std::string>& words, std::size_t* nameWords) {
    if (words.empty()) return nullptr;
    for (const Command& command : commands()) {
        const std::string_view name = command.name;
        const auto blank = name.find(' ');
        if (blank == std::string_view::npos) {
            if (words[0] != name) continue;
            *nameWords = 1;
            return &command;
        }
        // A two-word name needs both words: "tap", "row", "3" matches "tap row" and leaves "3" as
        // the argument, while "tap" alone matches nothing.
        if (words.size() >= 2 && words[0] == name.substr(0, blank) &&
            words[1] == name.substr(blank + 1)) {
            *nameWords = 2;
            return &command;
        }
    }
    return nullptr;
}

}  // namespace app::driver
