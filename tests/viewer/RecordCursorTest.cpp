/*
 * Checks how a cursor walks a game record and keeps the record's board, turn and markers in step
 * with the row on show. Most tests build a record, open a cursor on it, step or jump, and compare
 * the board with one replayed independently through the rules. The list of alternatives changes on
 * an explicit refresh, so tests refresh after moving and before choosing. Research moves are
 * played on the same board and must be undone before the record can go on. The last test covers
 * loading a record from its text.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "board/PositionText.h"
#include "records/RecordBuilder.h"
#include "records/RecordWriter.h"
#include "tests/viewer/StudyRecords.h"
#include "viewer/RecordCursor.h"
#include "viewer/RecordLoad.h"

namespace viewer {
namespace {

using records::ChessModel;
using records::RecordBuilder;

using viewer_test::kStudyLine;
using viewer_test::mv;
using viewer_test::studyRecord;

// ASSERT_TRUE can only return from a void function, and it leaves just this helper: a refused move
// marks the test failed, but the caller carries on.
void play(RecordBuilder& b, std::initializer_list<const char*> moves) {
    for (const char* m : moves) ASSERT_TRUE(b.play(mv(m))) << m;
}

// The grid after `moves` from the start, for comparing what the cursor shows.
board::BoardGrid after(std::initializer_list<const char*> moves) {
    board::BoardGrid grid = board::startGrid();
    int turn = board::kRed;
    // Rules works on the grid and turn it is given and updates both, so a new one for each move
    // carries on where the last stopped. That is how red and black alternate here without turn
    // being set by hand.
    for (const char* m : moves) {
        const board::Move x = mv(m);
        EXPECT_TRUE(board::Rules(grid, turn).move(x.fromCol, x.fromRow, x.toCol, x.toRow)) << m;
    }
    return grid;
}

// The cursor works on the document it was opened on, so the document must outlive it. Members are
// destroyed in reverse order, which makes the cursor go first.
struct Opened {
    std::unique_ptr<ChessModel> doc;
    std::unique_ptr<RecordCursor> cursor;
};

Opened open(std::unique_ptr<ChessModel> doc) {
    Opened o{std::move(doc), nullptr};
    // The cursor is made from o.doc because the parameter is already empty after the move above.
    // Returning the pair moves the pointers but not the document, so the cursor's hold on it stays
    // good.
    o.cursor = std::make_unique<RecordCursor>(*o.doc);
    return o;
}

TEST(RecordCursor, ListsTheLineWithNumbersAlternativesAndCommentMarks) {
    auto [doc, c] = open(studyRecord());
    // Row 0 is the start, so row n shows the board after n plies and the six moves fill rows 1 to
    // 6.
    ASSERT_EQ(c->rowCount(), kStudyLine.size() + 1);
    EXPECT_EQ(c->rowText(0), "    开局");
    EXPECT_EQ(c->rowText(1), " 1 炮二平五 3A *");  // two later alternatives, a comment
    // Black's plies carry no number. Red's take (ply + 1) / 2: ply 3 gives 2 and ply 5 gives 3.
    EXPECT_EQ(c->rowText(2), "    马８进７");
    EXPECT_EQ(c->rowText(3), " 2 马二进三");
    EXPECT_EQ(c->rowText(4), "    车９平８ 2A *");
    EXPECT_EQ(c->rowText(5), " 3 车一平二");  // depth 5: a blank, the 3 and a blank
    EXPECT_EQ(c->rowText(6), "    马２进３");
    EXPECT_FALSE(c->refusedRow());
    EXPECT_EQ(c->lastRow(), 6u);
}

TEST(RecordCursor, StepsForwardAndBackOnTheBoardWithMarkers) {
    auto [doc, c] = open(studyRecord());
    EXPECT_EQ(c->markers(), Markers{}) << "no marker after loading";
    EXPECT_EQ(c->stepForward(), Input::Moved);
    EXPECT_EQ(doc->getMap(), after({"h2e2"}));
    EXPECT_EQ(doc->getTurn(), board::kBlack);
    // The destination comes first, then the origin. Columns count from file a and rows from
    // black's back rank, so a row is 9 minus the digit: h2 is {7, 7} and e2 is {4, 7}.
    EXPECT_EQ(c->markers(), (Markers{Cell{4, 7}, Cell{7, 7}}));

    while (!c->atEnd()) ASSERT_NE(c->stepForward(), Input::Refused);
    EXPECT_EQ(c->position(), 6u);
    EXPECT_EQ(doc->getMap(), after(kStudyLine));
    EXPECT_EQ(c->stepForward(), Input::Refused) << "nothing after the last move";

    // The move taken back is b9c7, so the order of the markers turns round: its origin b9 {1, 0}
    // comes first and c7 {2, 2} second.
    ASSERT_TRUE(c->stepBack());
    // Taken back: the piece is on its origin, the selection with it.
    EXPECT_EQ(c->markers(), (Markers{Cell{1, 0}, Cell{2, 2}}));
    // stepBack answers false at the start, which ends the loop.
    while (c->stepBack()) {
    }
    EXPECT_EQ(c->position(), 0u);
    EXPECT_EQ(doc->getMap(), board::startGrid());
    EXPECT_EQ(doc->getTurn(), board::kRed);
}

TEST(RecordCursor, CapturesAndChecksAnswerTheirOwnSounds) {
    RecordBuilder b;
    // The cannon takes the centre soldier.
    play(b, {"h2e2", "h9g7", "e2e6"});
    auto [doc, c] = open(b.finish());
    EXPECT_EQ(c->stepForward(), Input::Moved);
    EXPECT_EQ(c->stepForward(), Input::Moved);
    // A cannon captures over exactly one piece: between e2 and e6 that is red's own soldier on e3.
    EXPECT_EQ(c->stepForward(), Input::Captured);
    ASSERT_TRUE(c->stepBack());
    EXPECT_EQ(doc->getMap(), after({"h2e2", "h9g7"})) << "the soldier comes back";

    // A chariot reaches the back rank of a bare general.
    RecordBuilder mate(board::parseFen("4k4/9/9/9/9/9/9/9/9/R2K5 w - - 0 1").value());
    // On a9 the chariot looks along the empty squares b9 to d9 at the general on e9. Red's own
    // general stands on the d file, so the two generals do not face each other.
    play(mate, {"a0a9"});
    auto [doc2, c2] = open(mate.finish());
    EXPECT_EQ(c2->stepForward(), Input::Check);
}

TEST(RecordCursor, JumpsToARowWithTheMarkersOfTheMoveThatLeadsThere) {
    auto [doc, c] = open(studyRecord());
    c->jumpTo(4);
    EXPECT_EQ(c->position(), 4u);
    EXPECT_EQ(doc->getMap(), after({"h2e2", "h9g7", "h0g2", "i9h9"}));
    EXPECT_EQ(c->markers(), (Markers{Cell{7, 0}, Cell{8, 0}}));
    // Jumping backwards still marks the move that leads to the row, destination first: h9g7 gives
    // {6, 2} and {7, 0}. Stepping back to the same row would mark the move taken back instead.
    c->jumpTo(2);
    EXPECT_EQ(doc->getMap(), after({"h2e2", "h9g7"}));
    EXPECT_EQ(c->markers(), (Markers{Cell{6, 2}, Cell{7, 0}}));
    c->jumpTo(99);
    EXPECT_EQ(c->position(), 6u) << "past the end is the end";
    c->jumpTo(0);
    EXPECT_EQ(doc->getMap(), board::startGrid());
    EXPECT_EQ(doc->getTurn(), board::kRed);
}

TEST(RecordCursor, ListsTheAlternativesOfTheMoveOnShow) {
    auto [doc, c] = open(studyRecord());
    // Moving the cursor does not rebuild the list, so each look at it needs a refresh first.
    c->refreshVariations();
    ASSERT_EQ(c->variationCount(), 1u) << "the start lists itself";
    c->jumpTo(1);
    c->refreshVariations();
    ASSERT_EQ(c->variationCount(), 3u);
    EXPECT_EQ(c->variationText(0), "A: 炮二平五");
    EXPECT_EQ(c->variationText(1), "B: 炮八平五");
    EXPECT_EQ(c->variationText(2), "C: 兵七进一");
    EXPECT_EQ(c->chosenVariation(), 0u);
    c->jumpTo(2);
    c->refreshVariations();
    EXPECT_EQ(c->variationCount(), 0u) << "a move without alternatives lists none";
}

TEST(RecordCursor, ChoosingAnAlternativeReplacesTheRestOfTheLine) {
    auto [doc, c] = open(studyRecord());
    c->jumpTo(1);
    c->refreshVariations();
    // The answer is the row where the line was replaced, not the index of the alternative: index 1
    // is B, and B belongs in row 1.
    ASSERT_EQ(c->chooseVariation(1), 1u);
    ASSERT_EQ(c->rowCount(), 3u) << "B and its reply";
    EXPECT_EQ(c->rowText(1), " 1 炮八平五 3B");
    EXPECT_EQ(c->rowText(2), "    马２进３");
    EXPECT_EQ(c->position(), 1u);
    EXPECT_EQ(doc->getMap(), after({"b2e2"}));
    EXPECT_EQ(c->chosenVariation(), 1u);
    EXPECT_EQ(c->variationCount(), 3u) << "the list stays";

    // Coming back to B later finds it again as the second alternative.
    c->stepForward();
    // Row 2 is now B's reply, which has no alternatives, so this refresh empties the list. The
    // next one, back on row 1, has to find B's place among its brothers again.
    c->refreshVariations();
    EXPECT_EQ(c->variationCount(), 0u);
    c->stepBack();
    c->refreshVariations();
    EXPECT_EQ(c->chosenVariation(), 1u);
    EXPECT_EQ(c->variationCount(), 3u);

    ASSERT_EQ(c->chooseVariation(0), 1u);
    EXPECT_EQ(c->rowCount(), kStudyLine.size() + 1) << "A brings the main line back";
    EXPECT_EQ(c->rowText(1), " 1 炮二平五 3A *");
    // Indexes 0 to 2 are listed, so 5 gives an empty answer.
    EXPECT_FALSE(c->chooseVariation(5)) << "not listed";
}

TEST(RecordCursor, ListsAtMostEightAlternatives) {
    RecordBuilder b;
    const char* firsts[] = {"h2e2", "b2e2", "c3c4", "g3g4", "a3a4", "i3i4", "h0g2", "b0c2", "c0e2"};
    play(b, {firsts[0]});
    for (std::size_t i = 1; i < std::size(firsts); ++i) {
        // A variation opened after a move is an alternative to that move, and ending it returns to
        // the main line. All nine moves therefore become brothers at ply 1.
        b.beginVariation();
        play(b, {firsts[i]});
        b.endVariation();
    }
    auto [doc, c] = open(b.finish());
    // The row counts all nine although the list below stops at eight; the ninth, c0e2, cannot be
    // chosen from it.
    EXPECT_EQ(c->rowText(1), " 1 炮二平五 9A");
    c->jumpTo(1);
    c->refreshVariations();
    ASSERT_EQ(c->variationCount(), 8u);
    EXPECT_EQ(c->variationText(6), "G: 马二进三");
    EXPECT_EQ(c->variationText(7), "马八进七") << "the eighth has no letter";
    // Index 7 is b0c2, the last one listed. It can be chosen like the others, and its row ends in
    // a bare 8 because it has no letter.
    ASSERT_EQ(c->chooseVariation(7), 1u);
    EXPECT_EQ(c->rowText(1), " 1 马八进七 8");
}

// A refused move in the record: the cursor never plays it nor anything after it.
struct Refusal {
    const char* what;
    int ply;      // 1-based ply of the move made refused
    int badCode;  // the record move it gets instead
};

// Each case spoils one ply of the study record, and the same test then checks that the line is
// listed up to that ply and played up to the one before.
class RefusedMove : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedMove, EndsTheLineAtTheLastGoodPly) {
    const Refusal r = GetParam();
    auto doc = studyRecord();
    records::MoveNode* node = doc->getRoot();
    // The root stands for the start, so going down r.ply first children reaches the node of that
    // ply: two steps for ply 2. The move is spoiled before the cursor is opened, because opening
    // already finds the refused row.
    for (int i = 0; i < r.ply; ++i) node = node->getChild_first();
    node->setMove(r.badCode);
    auto [d, c] = open(std::move(doc));

    ASSERT_EQ(c->refusedRow(), static_cast<std::size_t>(r.ply));
    EXPECT_EQ(c->rowCount(), static_cast<std::size_t>(r.ply) + 1) << "nothing listed after it";
    // The refused move keeps a row of its own, marked with a cross, so the reader sees where the
    // line breaks.
    EXPECT_NE(c->rowText(r.ply).find("×"), std::string::npos);
    while (c->stepForward() != Input::Refused) {
    }
    EXPECT_EQ(c->position(), static_cast<std::size_t>(r.ply - 1));
    // Jumping to the refused row stops at the last good ply, as stepping does: for ply 4 the
    // position stays 3.
    c->jumpTo(r.ply);
    EXPECT_EQ(c->position(), static_cast<std::size_t>(r.ply - 1));
    board::BoardGrid expected = board::startGrid();
    int turn = board::kRed;
    // Plays the plies before the refused one: for ply 3, i takes 0 and 1. For ply 1 the loop does
    // nothing and the start is expected.
    for (int i = 0; i + 1 < r.ply; ++i) {
        const board::Move m = mv(kStudyLine.begin()[i]);
        board::Rules(expected, turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
    }
    EXPECT_EQ(d->getMap(), expected);
}

// makeRecordMove takes column and row of the origin, then of the destination. The case at ply 1
// sends the chariot on a0 to b0, where red's own horse stands. Test names are built from the ply
// and must be unique, so a new case needs a ply not yet used.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedMove,
    ::testing::Values(
        // The horse at h9 (row 0, column 7) jumping straight ahead three rows.
        Refusal{"an impossible jump", 2, records::makeRecordMove(7, 0, 7, 3)},
        // At ply 3 red moves; a black soldier is not red's to move.
        Refusal{"the other side's piece", 3, records::makeRecordMove(0, 3, 0, 4)},
        Refusal{"an empty origin", 4, records::makeRecordMove(4, 4, 4, 5)},
        Refusal{"a square off the board", 5, 0xffff},
        Refusal{"the very first move", 1, records::makeRecordMove(0, 9, 1, 9)}),
    [](const auto& info) { return "ply" + std::to_string(info.param.ply); });

TEST(RecordCursor, ARefusedAlternativeLeavesThePositionBeforeIt) {
    auto doc = studyRecord();
    // The first child of the root is A, and its next brother is B.
    records::MoveNode* b = doc->getRoot()->getChild_first()->getBrother();
    b->setMove(records::makeRecordMove(1, 7, 2, 6));  // a cannon cannot move diagonally
    auto [d, c] = open(std::move(doc));
    c->jumpTo(1);
    c->refreshVariations();
    // Choosing a refused alternative still succeeds and puts it in row 1. Only playing it fails,
    // so the position falls back to row 0.
    ASSERT_EQ(c->chooseVariation(1), 1u);
    EXPECT_EQ(c->refusedRow(), 1u);
    EXPECT_EQ(c->position(), 0u);
    EXPECT_EQ(d->getMap(), board::startGrid());
    // The list still offers the alternatives to the first move, and A is playable.
    ASSERT_EQ(c->chooseVariation(0), 1u);
    EXPECT_EQ(c->position(), 1u);
    EXPECT_EQ(c->rowCount(), kStudyLine.size() + 1);
    // The refusal belonged to the line through B and goes away with it.
    EXPECT_FALSE(c->refusedRow());
}

TEST(RecordCursor, ResearchMovesEitherSideInTurnAndTakesThemBack) {
    auto [doc, c] = open(studyRecord());
    c->jumpTo(2);
    // A copy, since the document's own grid changes with the moves below.
    const board::BoardGrid before = doc->getMap();
    const Markers markersBefore = c->markers();
    EXPECT_EQ(c->researchTap({1, 7}), Input::Refused) << "not researching yet";

    c->beginResearch();
    EXPECT_EQ(c->stepForward(), Input::Refused) << "the record holds still meanwhile";
    EXPECT_EQ(c->researchTap({1, 0}), Input::Refused) << "black's horse: not red's turn";
    EXPECT_EQ(c->researchTap({4, 4}), Input::Refused) << "nothing selected";
    EXPECT_EQ(c->researchTap({1, 7}), Input::Selected);
    // Tapping another piece of the side to move changes the selection rather than trying a move,
    // so the horse on b0 is the one that moves next.
    EXPECT_EQ(c->researchTap({1, 9}), Input::Selected) << "another red piece instead";
    EXPECT_EQ(c->researchTap({1, 5}), Input::Refused) << "a horse cannot go there";
    EXPECT_EQ(c->researchTap({2, 7}), Input::Moved);
    EXPECT_EQ(c->markers(), (Markers{Cell{2, 7}, Cell{1, 9}}));
    EXPECT_EQ(c->researchTap({6, 3}), Input::Selected) << "black's turn now";
    EXPECT_EQ(c->researchTap({6, 4}), Input::Moved);
    const board::BoardGrid afterTwo = doc->getMap();
    EXPECT_EQ(c->researchTap({4, 7}), Input::Selected);
    // The soldier on e3 is again the one piece to jump over on the way from e2 to e6.
    EXPECT_EQ(c->researchTap({4, 3}), Input::Captured) << "the cannon takes the centre soldier";
    EXPECT_EQ(c->researchMoves(), 3u);

    // With false one move is taken back, here the capture, so the soldier returns and it is red's
    // turn again.
    ASSERT_TRUE(c->takeBack(false));
    EXPECT_EQ(doc->getMap(), afterTwo);
    EXPECT_EQ(doc->getTurn(), board::kRed);
    // With true both remaining moves go at once, black's and then red's, which leaves the same
    // side to move.
    ASSERT_TRUE(c->takeBack(true));
    EXPECT_EQ(doc->getMap(), before);
    EXPECT_EQ(doc->getTurn(), board::kRed);
    EXPECT_FALSE(c->takeBack(true)) << "nothing left";

    EXPECT_EQ(c->researchTap({8, 9}), Input::Selected);
    EXPECT_EQ(c->researchTap({8, 8}), Input::Moved);
    // One research move is still on the board. Ending research undoes it and also restores the
    // markers from before.
    c->endResearch();
    EXPECT_EQ(doc->getMap(), before);
    EXPECT_EQ(c->markers(), markersBefore);
    EXPECT_EQ(c->position(), 2u);
    EXPECT_EQ(c->stepForward(), Input::Moved) << "the record goes on from where it was";
}

// The analysis is handed the moves that led to the position on show, so they must replay from
// the start to exactly that position, through the line, an alternative and research moves.
TEST(RecordCursor, TheMovesOnShowReplayFromTheStartToTheBoardOnShow) {
    auto [doc, c] = open(studyRecord());
    // Compares the turn as well as the grid, so a list that is one ply short or long cannot pass.
    const auto replays = [&](std::size_t count) {
        const std::vector<board::Move> moves = c->movesOnShow();
        EXPECT_EQ(moves.size(), count);
        board::Position p = c->start();
        for (const board::Move& m : moves)
            EXPECT_TRUE(board::Rules(p.grid, p.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow));
        EXPECT_EQ(p, (board::Position{doc->getMap(), doc->getTurn()}));
    };
    EXPECT_EQ(c->start(), (board::Position{board::startGrid(), board::kRed}));
    replays(0);
    c->jumpTo(4);
    replays(4);
    c->stepBack();
    replays(3);
    c->jumpTo(1);
    c->refreshVariations();
    ASSERT_GE(c->variationCount(), 2u);
    ASSERT_TRUE(c->chooseVariation(1));
    // The moves of the replaced line must be gone: B alone leads to this board.
    EXPECT_EQ(c->movesOnShow(), std::vector<board::Move>{mv("b2e2")});
    replays(1);
    c->beginResearch();
    // Research moves are added to those of the record: one from B and two here make three.
    ASSERT_EQ(c->researchMove(mv("h9g7")), Input::Moved);
    ASSERT_EQ(c->researchMove(mv("h0g2")), Input::Moved);
    replays(3);
    ASSERT_TRUE(c->takeBack(false));
    replays(2);
    c->endResearch();
    replays(1);
}

// A move chosen from a list (the opening explorer) is played whole, whatever was selected.
TEST(RecordCursor, AResearchMoveFromAListPlaysByTheRulesAndTakesBackLikeATappedOne) {
    auto [doc, c] = open(studyRecord());
    c->jumpTo(2);
    const board::BoardGrid before = doc->getMap();
    EXPECT_EQ(c->researchMove(mv("b0c2")), Input::Refused) << "not researching yet";
    c->beginResearch();
    EXPECT_EQ(c->researchTap({8, 9}), Input::Selected);
    // The chariot tapped above stays out of it: the move names its own origin, and the rules judge
    // that piece.
    EXPECT_EQ(c->researchMove(mv("b9c7")), Input::Refused) << "black's horse: not red's turn";
    EXPECT_EQ(c->researchMove(mv("b0b2")), Input::Refused) << "a horse cannot go there";
    // Refused moves must leave the board as it was.
    EXPECT_EQ(doc->getMap(), before);
    EXPECT_EQ(c->researchMove(mv("b0c2")), Input::Moved);
    EXPECT_EQ(c->markers(), (Markers{Cell{2, 7}, Cell{1, 9}}));
    EXPECT_EQ(c->researchMoves(), 1u);
    EXPECT_EQ(doc->getTurn(), board::kBlack);
    ASSERT_TRUE(c->takeBack(false));
    EXPECT_EQ(doc->getMap(), before);
}

TEST(RecordCursor, ResearchRefusesFacingGeneralsAndAnswersCheck) {
    // A red chariot alone between the two generals on the middle file.
    const auto position = board::parseFen("4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1").value();
    auto [doc, c] = open(RecordBuilder(position).finish());
    c->beginResearch();
    EXPECT_EQ(c->researchTap({4, 8}), Input::Selected);
    // Stepping off the middle file would leave nothing between the generals. Moving along it to e7
    // keeps the chariot between them and attacks the black general two squares away.
    EXPECT_EQ(c->researchTap({0, 8}), Input::Refused) << "the generals would face";
    EXPECT_EQ(c->researchTap({4, 2}), Input::Check);
}

TEST(RecordCursor, AnAlternativeChosenAfterAutoPlayGoesInItsOwnRow) {
    auto [doc, c] = open(studyRecord());
    c->jumpTo(1);
    c->refreshVariations();
    // Auto-play steps on without refreshing the list.
    c->stepForward();
    c->stepForward();
    // The position is now 3, but the list was made for row 1, so C replaces row 1 and drops what
    // follows. C has no reply, which leaves two rows.
    ASSERT_EQ(c->chooseVariation(2), 1u);
    EXPECT_EQ(c->position(), 1u);
    EXPECT_EQ(doc->getMap(), after({"c3c4"}));
    EXPECT_EQ(c->rowCount(), 2u);
}

TEST(RecordLoad, RefusesWhatCannotBeShownAndOpensARecordWithoutMoves) {
    EXPECT_FALSE(openRecord("not json"));
    EXPECT_FALSE(openRecord("[1,2]"));
    EXPECT_FALSE(openRecord(R"({"map":[[1,2,3]],"turn":1})"));
    EXPECT_FALSE(openRecord(R"({"turn":1})")) << "no board at all";

    auto doc = studyRecord();
    // Without a root there is no move tree at all, yet the board is still written, so the record
    // opens with just the start row.
    doc->setRoot(nullptr);
    const auto opened = openRecord(records::writeRecordJson(*doc));
    ASSERT_TRUE(opened) << opened.error();
    // The cursor works on the document held by opened, which must stay alive as long as it does.
    RecordCursor c(*opened.value());
    EXPECT_EQ(c.rowCount(), 1u);
    EXPECT_EQ(c.stepForward(), Input::Refused);

    const auto study = openRecord(records::writeRecordJson(*studyRecord()));
    ASSERT_TRUE(study);
    EXPECT_EQ(RecordCursor(*study.value()).rowCount(), kStudyLine.size() + 1);
}

}  // namespace
}  // namespace viewer
