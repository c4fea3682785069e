/*
 * Feeds from_fen well-formed, malformed and randomly damaged position text, and checks the return
 * value, the error text and the engine's global position. from_fen answers 1 once the new position
 * is in place, or 0, after which the position from before the call must still stand. Each check
 * therefore first uses set_fen to load a known position and then looks at the globals the reader
 * could have changed: key, move counter, side to move, history and board. The counter _mvcc is 1
 * for text without moves and grows by one for each move in the list.
 */
#include <random>

#include "tests/engine/CoreFixture.h"

namespace {

using namespace engine;
using enginetest::set_fen;

// The board field alone, so that a case can leave out the side to move or append its own.
const std::string kStartBoard = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

struct BadText {
    const char* what;
    std::string text;
    const char* reason;  // a word the error must contain
};

// Each pass adds four moves, a knight of each side out and back, so the board returns to the start
// and every further pass is as legal as the first. 250 passes give 1000 moves, which must be
// refused; 239 give 956, which must be accepted.
std::string long_move_list(int pairs) {
    std::string text = std::string(_startfen) + " moves";
    for (int i = 0; i < pairs; ++i) text += " b0c2 b9c7 c2b0 c7b9";
    return text;
}

TEST(FenInput, MalformedTextIsRefusedAndLeavesThePositionAlone) {
    // The move list cases need full legality, not just the way a piece moves: d0e0 is a normal
    // king step but lands under the rook on e1. In "second move illegal" the first h2e2 has
    // already been played when the second finds h2 empty, so the refusal has to take back a move
    // too.
    const BadText cases[] = {
        {"empty", "", "empty"},
        {"blanks only", "   ", "empty"},
        {"short row", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKAB w", "cells"},
        {"long row", "rnbakabnrr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "cells"},
        {"digits overflow a row", "rnbakabnr/91/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR",
         "cells"},
        {"nine rows", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "10 rows"},
        {"eleven rows", "rnbakabnr/9/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "rows"},
        {"unknown letter", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNX w",
         "letter"},
        {"letter H is not a horse", "rhbakabhr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",
         "letter"},
        {"two red kings", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/4K4/RNBAKABNR w",
         "too many"},
        {"no black king", "rnba1abnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w",
         "general"},
        {"king outside the palace",
         "rnba1abnr/9/1c5c1/p1p1p1p1p/4k4/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w", "palace"},
        {"king in the wrong palace",
         "rnbaKabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAkABNR w", "palace"},
        {"third rook", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/4R4/RNBAKABNR w",
         "too many"},
        {"sixth pawn", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/P8/RNBAKABNR w",
         "too many"},
        {"unknown side", kStartBoard + " x", "side"},
        {"bad move text", std::string(_startfen) + " moves h2e", "move"},
        {"move off the board letters", std::string(_startfen) + " moves z2e2", "move"},
        {"empty origin", std::string(_startfen) + " moves e2e3", "illegal"},
        {"wrong side moves", std::string(_startfen) + " moves h7e7", "illegal"},
        {"impossible step", std::string(_startfen) + " moves h0h5", "illegal"},
        {"second move illegal", std::string(_startfen) + " moves h2e2 h2e2", "illegal"},
        {"move into check", "5k3/9/9/9/9/9/9/9/4r4/3K5 w - - 0 1 moves d0e0", "illegal"},
        {"too many moves", long_move_list(250), "more than"},
    };
    for (const BadText& c : cases) {
        // Start one move into a game: the key, the count of 2 and black to move all differ from a
        // fresh start position, so a reader that resets the board before it fails is caught.
        set_fen(std::string(_startfen) + " moves h2e2");
        const tagZOBRIST key = _zobcurrent;
        std::string error;
        EXPECT_EQ(from_fen(c.text, &error), 0) << c.what;
        // Only the one word is searched for, so the message can be reworded as long as that word
        // stays.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(_zobcurrent, key) << c.what;
        EXPECT_EQ(_mvcc, 2) << c.what;
        EXPECT_EQ(get_turn(), BLACK) << c.what;
    }
}

// Text without a side field means red to move, "r" works like "w", blanks may repeat, and "moves"
// may be followed by nothing. With h2e2 and h9g7 played, the counter is 1 + 2 = 3 and red is to
// move again.
TEST(FenInput, AcceptedVariants) {
    const struct {
        std::string text;
        int turn;
        int mvcc;
    } cases[] = {
        {kStartBoard, RED, 1},
        {kStartBoard + " r", RED, 1},
        {kStartBoard + " b - - 0 1", BLACK, 1},
        {"  " + kStartBoard + "   w  - -  0 1  moves   h2e2   h9g7 ", RED, 3},
        {kStartBoard + " moves h2e2", BLACK, 2},
        {std::string(_startfen) + " moves", RED, 1},
        {long_move_list(239), RED, 1 + 4 * 239},  // the longest list that leaves room to search
    };
    for (const auto& c : cases) {
        set_fen(c.text);
        EXPECT_EQ(get_turn(), c.turn) << c.text;
        EXPECT_EQ(_mvcc, c.mvcc) << c.text;
    }
}

// The refused list plays three legal moves before c7c3 fails, since a knight cannot go straight
// down the file. Those moves may already have overwritten history entries of the earlier game, so
// restoring the board alone is not enough.
TEST(FenInput, ARefusedMoveListRestoresTheHistory) {
    set_fen(std::string(_startfen) + " moves h2e2 h9g7");
    const tagHISTORY second = _aryhispath[2];
    EXPECT_EQ(from_fen(std::string(_startfen) + " moves b2e2 b9c7 c3c4 c7c3"), 0);
    EXPECT_EQ(_aryhispath[2].move, second.move);
    EXPECT_EQ(_aryhispath[2].key, second.key);
    EXPECT_EQ(get_qiz(enginetest::sq("e2")), CANNON | RED_BIT);
    // This square tells the two games apart: the refused list moves the cannon from b2 to e2,
    // while e2 holds a red cannon in both.
    EXPECT_EQ(get_qiz(enginetest::sq("b2")), CANNON | RED_BIT);
}

// Damaged text in bulk: whatever the reader accepts must be a position the generator can
// work on (the sanitizers catch any stray write), and whatever it refuses must leave the
// previous position in place.
TEST(FenInput, RandomDamageNeverBreaksThePosition) {
    const std::string alphabet = "rnbakcpRNBAKCP0123456789/ wb-moves";
    // The base text has a board, a side, counters and two moves, so an edit can land in any part
    // of the format.
    const std::string base =
        "r3ka2r/4a4/n3b3n/p3N1pc1/2b6/P7p/4P1P1P/4B2C1/9/R2AKABNR w - - 3 12 moves e6c7 a9a8";
    // A fixed seed, with % in place of a library distribution, gives the same texts on each run,
    // so a failing text can be reproduced.
    std::mt19937 rng(5);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The index may equal the length: inserting there appends, while erasing or
            // overwriting would run past the end and is skipped.
            const std::size_t at = rng() % (text.size() + 1);
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
                case 0:
                    text.insert(text.begin() + static_cast<long>(at), c);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = c;
            }
        }
        // Go back to the start position each round, so that a refusal can be checked against one
        // constant key whatever the previous round accepted.
        set_fen(_startfen);
        if (from_fen(text) == 1) {
            ++accepted;
            // The count is not compared, as damaged text has no reference value; the call is there
            // to generate, make and unmake moves on the accepted board.
            perft(2);
            EXPECT_EQ(_mvcc >= 1 && _mvcc <= 1 + MAX_FEN_MOVES, true) << text;
        } else {
            EXPECT_EQ(_zobcurrent.key0, 0xE6DB463Eu) << text;
        }
    }
    // Without one accepted text the perft branch would never run and the test would pass without
    // exercising it.
    EXPECT_GT(accepted, 0);
}

}  // namespace
