/*
 * Takes one valid record and one valid PGN text, damages copies at random and feeds them to the
 * loaders. Whatever still loads goes on through useEverywhere, so the writers and the describer
 * also meet odd but accepted documents, and the record test tries a move and its reversal as well.
 * Each test seeds its own generator with a constant, which makes a failing round repeat on the
 * next run.
 */
#include <gtest/gtest.h>

#include <random>

#include "records/ChessModel.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"

// Damaged records and PGN files must come back as errors or as documents every tool can
// handle; the sanitizers turn any crash, overflow or leak here into a failure.
namespace records {
namespace {

constexpr const char* kRecord =
    R"({"title":"t","turn":1,"result":1,"map":[[8,9,10,11,12,11,10,9,8],[0,0,0,0,0,0,0,0,0],)"
    R"([0,13,0,0,0,0,0,13,0],[14,0,14,0,14,0,14,0,14],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],)"
    R"([7,0,7,0,7,0,7,0,7],[0,6,0,0,0,0,0,6,0],[0,0,0,0,0,0,0,0,0],[1,2,3,4,5,4,3,2,1]],)"
    R"("root":{"tree_id":1,"comment":"c","child_first":{"tree_id":2,"depth":1,"move":17222,)"
    R"("movestr":"炮二平五","brother":{"tree_id":3,"depth":1,"move":17216},)"
    R"("child_first":{"tree_id":4,"depth":2,"move":6151,"comment":"x"}}}})";

// Chinese, letter-and-digit and coordinate moves share one game with a comment and a variation, so
// an edit can land in each of these forms.
constexpr const char* kPgn =
    "[Event \"e\"]\n[FEN \"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w\"]\n\n"
    "1. 炮二平五 {c} (1. 兵七进一 卒７进１) 马８进７ 2. H2+3 i9h9 3. 前车进一 1-0\n";

std::string mutate(std::string text, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    // An empty text ends the edits early, because random() % text.size() would then divide by
    // zero.
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const std::size_t at = random() % text.size();
        switch (random() % 4) {
            case 0:
                text[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            case 2:
                // substr returns a separate string, so inserting a piece of text into itself does
                // not read from the buffer being shifted.
                text.insert(at, text.substr(random() % text.size(), 1 + random() % 12));
                break;
            default:
                text.resize(at);
                break;
        }
    }
    return text;
}

void useEverywhere(const ChessModel& model) {
    const std::string json = writeRecordJson(model);
    // What the writer produces from an accepted document must load again; the two calls below only
    // have to return.
    EXPECT_TRUE(ChessModel::loadRecord(json)) << json;
    (void)describeRecord(model);
    (void)writePgn(model);
}

TEST(BadInput, DamagedRecordsNeverCrash) {
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = mutate(kRecord, random);
        if (auto model = ChessModel::loadRecord(text)) {
            useEverywhere(*model.value());
            // The rule operations refuse to act unless the board is real.
            model.value()->move(1, 7, 4, 7);
            model.value()->revert(4, 7, 1, 7, 0);
        }
    }
}

TEST(BadInput, DamagedPgnNeverCrashes) {
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        const auto converted = convertPgn(mutate(kPgn, random));
        if (!converted) continue;
        for (const ConvertedGame& game : converted.value().games) {
            if (game.model) {
                useEverywhere(*game.model);
                EXPECT_TRUE(writePgn(*game.model)) << "a document read from PGN is always legal";
            } else {
                EXPECT_FALSE(game.error.empty());
            }
        }
    }
}

}  // namespace
}  // namespace records
