// Record files as other programs, sites and converters write them: footers after the game,
// Chinese result words, tags beyond the record's own fields, broken tag lines, and files
// meant for programs that read only GBK or Big5.
#include <gtest/gtest.h>

#include "RecordTreeCompare.h"
#include "records/PgnReader.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"
#include "records/TextEncoding.h"

namespace records {
namespace {

// Placed behind another game to show that reading picks up again at the next tag section. Its own
// event name and single ply tell it apart from whatever came before.
constexpr const char* kNextGame = "[Event \"next\"]\n\n1. 兵七进一 *\n";

int pliesOf(const ChessModel& model) {
    // The chain includes the root, which holds no move: after two moves it is 3 long, which makes
    // 2 plies. It follows first children, so moves in variations are not counted.
    return model.getRoot()->getChainNum() - 1;
}

// Matches part of a line, so a case can give just the telling piece of a warning and leave out its
// line number.
bool mentions(const std::vector<std::string>& lines, std::string_view text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// For text that holds exactly one game. On failure it returns null with the reason already
// reported, so a caller has to check the pointer before using it.
std::unique_ptr<ChessModel> convertOne(const std::string& pgn) {
    auto converted = convertPgn(pgn);
    EXPECT_TRUE(converted) << converted.error();
    if (!converted) return nullptr;
    EXPECT_EQ(converted.value().games.size(), 1u);
    ConvertedGame& game = converted.value().games.front();
    EXPECT_NE(game.model, nullptr) << game.error;
    // The list of games dies with converted when this function returns, so the model has to be
    // moved out of it.
    return std::move(game.model);
}

TEST(PgnFromOtherPrograms, TextAfterTheMovesIsNotPartOfTheGame) {
    const struct {
        const char* name;
        std::string game;
        int plies;
        // 1 when red wins, 2 when black wins, 0 when the game is open or gives no result. Only a
        // result at the top level of the moves counts: 1-0 inside a variation leaves the code at
        // 0, and 1-0 inside a comment gives way to the 0-1 that ends the game.
        int result;
        const char* warning;  // null: none expected
    } cases[] = {
        {"footer lines after the result",
         "[Event \"a\"]\n\n1. 炮二平五 马８进７ "
         "*\n======================\nhttp://www.example.com/\n"
         "欢迎访问本站\n",
         2, 0, "line 4: text after the moves is not part of the game (\"======================\")"},
        {"footer on the result's own line", "1. 炮二平五 马８进７ 1-0 ==== www.example.com\n", 2, 1,
         "(\"==== www.example.com\")"},
        {"a Chinese result word ends the moves", "1. 炮二平五 马８进７ 红胜\n本局完\n", 2, 1,
         "(\"本局完\")"},
        {"no result, a blank line, then a footer", "1. 炮二平五 马８进７\n\n==========\n", 2, 0,
         "not part of the game"},
        {"a result inside a variation", "1. 炮二平五 (1. 兵七进一 1-0) 马８进７ *\n", 2, 0,
         nullptr},
        {"a result inside a comment", "1. 炮二平五 {1-0 红胜 *} 马８进７ 0-1\n", 2, 2, nullptr},
        {"moves go on after a blank line", "1. 炮二平五\n\n1... 马８进７ 2. 马二进三 *\n", 3, 0,
         nullptr},
    };
    for (const auto& c : cases) {
        // The added newline puts a blank line between the case's text and the next game's tag.
        const auto converted = convertPgn(c.game + "\n" + kNextGame);
        ASSERT_TRUE(converted) << c.name << ": " << converted.error();
        const auto& games = converted.value().games;
        // A fatal check, because both games are indexed below.
        ASSERT_EQ(games.size(), 2u) << c.name;
        ASSERT_NE(games[0].model, nullptr) << c.name << ": " << games[0].error;
        EXPECT_EQ(pliesOf(*games[0].model), c.plies) << c.name;
        EXPECT_EQ(games[0].model->getResult(), c.result) << c.name;
        // A case without an expected warning must produce none at all, so a needless warning fails
        // the test as well.
        if (c.warning != nullptr)
            EXPECT_TRUE(mentions(games[0].warnings, c.warning))
                << c.name << ": " << ::testing::PrintToString(games[0].warnings);
        else
            EXPECT_TRUE(games[0].warnings.empty())
                << c.name << ": " << ::testing::PrintToString(games[0].warnings);
        // The leftover text must neither swallow the following game nor add moves to it.
        ASSERT_NE(games[1].model, nullptr) << c.name << ": " << games[1].error;
        EXPECT_EQ(games[1].model->getEvent(), "next") << c.name;
        EXPECT_EQ(pliesOf(*games[1].model), 1) << c.name;
    }
}

constexpr const char* kEveryTag =
    "[Id \"club-0042\"]\n[Game \"Chinese Chess\"]\n[Event \"春季赛\"]\n[Round \"第三轮\"]\n"
    "[Date \"2001.02.03\"]\n[Site \"北京\"]\n[Red \"甲\"]\n[RedTeam \"广东\"]\n[Black \"乙\"]\n"
    "[BlackTeam \"上海\"]\n[Opening \"中炮对屏风马\"]\n[Result \"红胜\"]\n[ECCO \"C45\"]\n\n"
    "1. 炮二平五 {中炮} 马８进７ 2. 马二进三 车９平８ 红胜\n";

TEST(PgnFromOtherPrograms, KeepsEveryTagThroughJsonAndPgn) {
    const auto model = convertOne(kEveryTag);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getEvent(), "春季赛");
    EXPECT_EQ(model->getRed(), "甲");
    EXPECT_EQ(model->getBlack(), "乙");
    EXPECT_EQ(model->getResult(), 1);
    EXPECT_EQ(model->getEcco(), "C45");
    // The round is given in words, so the number stays 0 and the text is kept among the tags
    // below.
    EXPECT_EQ(model->getRoundn(), 0);
    // Every tag the header fields have no place for, in its order; the Game tag every written
    // game carries is not one of them.
    EXPECT_EQ(model->tags(), (std::vector<RecordTag>{{"Id", "club-0042"},
                                                     {"Round", "第三轮"},
                                                     {"Date", "2001.02.03"},
                                                     {"Site", "北京"},
                                                     {"RedTeam", "广东"},
                                                     {"BlackTeam", "上海"},
                                                     {"Opening", "中炮对屏风马"}}));

    const auto fromJson = ChessModel::loadRecord(writeRecordJson(*model));
    ASSERT_TRUE(fromJson) << fromJson.error();
    EXPECT_EQ(pictureOf(*fromJson.value()), pictureOf(*model));
    // The reader is not told which notation was written. It has to work that out from the text and
    // still arrive at the same record for all three.
    for (const Notation n : {Notation::Chinese, Notation::Wxf, Notation::Iccs}) {
        const auto pgn = writePgn(*model, {n});
        ASSERT_TRUE(pgn) << pgn.error();
        const auto reread = convertOne(pgn.value());
        ASSERT_NE(reread, nullptr) << pgn.value();
        EXPECT_EQ(pictureOf(*reread), pictureOf(*model)) << pgn.value();
    }
}

TEST(PgnFromOtherPrograms, ReadsResultTagsAndSaysWhatItDrops) {
    const struct {
        const char* tags;
        // The same codes as above, with 3 for a draw. A loss counts for the other side: 黑负, black
        // loses, gives 1 just as 红胜 does. A repeated tag is reported only when its value differs
        // from the first.
        int result;
        const char* warning;  // null: none expected
    } cases[] = {
        {"[Result \"红胜\"]", 1, nullptr},
        {"[Result \"紅勝\"]", 1, nullptr},
        {"[Result \"黑负\"]", 1, nullptr},
        {"[Result \"黑胜\"]", 2, nullptr},
        {"[Result \"紅負\"]", 2, nullptr},
        {"[Result \"和棋\"]", 3, nullptr},
        {"[Result \"和局\"]", 3, nullptr},
        {"[Result \"未知\"]", 0, nullptr},
        {"[Result \"1/2-1/2\"]", 3, nullptr},
        {"[Result \"\"]", 0, nullptr},
        {"[Result \"红方超时\"]", 0, "the Result tag \"红方超时\" is not a result"},
        {"[Event \"a\"]\n[Event \"b\"]", 0, "a second Event tag is dropped (\"b\")"},
        {"[Event \"a\"]\n[Event \"a\"]", 0, nullptr},
    };
    for (const auto& c : cases) {
        // The moves end without a result of their own, so the code can come only from the tag.
        const auto converted = convertPgn(std::string(c.tags) + "\n\n1. 炮二平五\n");
        ASSERT_TRUE(converted) << c.tags;
        const ConvertedGame& game = converted.value().games.front();
        ASSERT_NE(game.model, nullptr) << c.tags << ": " << game.error;
        EXPECT_EQ(game.model->getResult(), c.result) << c.tags;
        if (c.warning != nullptr)
            EXPECT_TRUE(mentions(game.warnings, c.warning))
                << c.tags << ": " << ::testing::PrintToString(game.warnings);
        else
            EXPECT_TRUE(game.warnings.empty())
                << c.tags << ": " << ::testing::PrintToString(game.warnings);
    }
}

TEST(PgnFromOtherPrograms, ATagLeftOpenBreaksOnlyItsOwnGame) {
    const struct {
        const char* name;
        std::string text;
        std::size_t broken;  // which of the two games fails
        const char* error;
    } cases[] = {
        {"a value that runs onto the next line",
         "[Event \"春季\n赛\"]\n[Red \"甲\"]\n\n1. 炮二平五 *\n\n" + std::string(kNextGame), 0,
         "line 1: the value of tag Event runs onto the next line"},
        {"a value that never closes",
         "[Event \"春季\n[Red \"甲\"]\n\n1. 炮二平五 *\n\n" + std::string(kNextGame), 0,
         "line 1: the value of tag Event runs onto the next line"},
        {"the second game's tag",
         "[Event \"one\"]\n\n1. 炮二平五 *\n\n[Event \"two\n\"]\n\n1. 兵七进一 *\n", 1,
         "line 5: the value of tag Event runs onto the next line"},
        {"text after the closing quote",
         "[Event \"one\" and more]\n\n1. 炮二平五 *\n\n" + std::string(kNextGame), 0,
         "line 1: malformed tag Event"},
    };
    for (const auto& c : cases) {
        const auto converted = convertPgn(c.text);
        // A bad tag does not fail the conversion as a whole. The broken game keeps its place in
        // the list, with a null model and its own error.
        ASSERT_TRUE(converted) << c.name;
        const auto& games = converted.value().games;
        ASSERT_EQ(games.size(), 2u) << c.name;
        const ConvertedGame& broken = games[c.broken];
        // With two games, 1 - broken is the index of the other one: 0 gives 1, and 1 gives 0.
        const ConvertedGame& sound = games[1 - c.broken];
        EXPECT_EQ(broken.model, nullptr) << c.name;
        EXPECT_NE(broken.error.find(c.error), std::string::npos) << c.name << ": " << broken.error;
        ASSERT_NE(sound.model, nullptr) << c.name << ": " << sound.error;
        EXPECT_EQ(pliesOf(*sound.model), 1) << c.name;
    }
}

TEST(PgnFromOtherPrograms, ReadsTagLinesOtherProgramsWrite) {
    // Several tags on one line, and quotes inside a value left unescaped.
    const auto model = convertOne(
        "[Event \"第1届\"友谊\"杯\"]\n[Red \"甲\"] [Black \"乙\"]  [Date \"2001\"]\n\n"
        "1. 炮二平五 *\n");
    ASSERT_NE(model, nullptr);
    // A quote ends the value only where the tag closes, so the inner ones stay part of the name.
    // Text between the last quote and the bracket, as in the malformed case above, is an error
    // instead.
    EXPECT_EQ(model->getEvent(), "第1届\"友谊\"杯");
    EXPECT_EQ(model->getRed(), "甲");
    EXPECT_EQ(model->getBlack(), "乙");
    // Red and Black went into header fields, which leaves Date as the one extra tag.
    EXPECT_EQ(model->tags(), (std::vector<RecordTag>{{"Date", "2001"}}));
}

// A game without a Title gets one from its players; a record in traditional characters gets
// the traditional 對, and Big5 output always writes the one it can hold.
TEST(PgnWriter, TitlesMadeFromThePlayersTakeTheScriptOfTheirText) {
    const struct {
        const char* moves;
        const char* title;
    } cases[] = {
        {"1. 炮二平五 马８进７ *", "甲 对 乙"},
        {"1. 炮二平五 馬８進７ *", "甲 對 乙"},
    };
    for (const auto& c : cases) {
        // Both names look the same in either script, so the horse in the moves, 马 or 馬, is what
        // decides between 对 and 對.
        const auto model = convertOne(std::string("[Red \"甲\"]\n[Black \"乙\"]\n\n") + c.moves);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getTitle(), c.title) << c.moves;
        for (const Encoding e : {Encoding::Utf8, Encoding::Gbk, Encoding::Big5}) {
            const auto pgn = writePgn(*model, {Notation::Chinese, false, e});
            ASSERT_TRUE(pgn) << encodingName(e) << ": " << pgn.error();
            // The text from writePgn is still UTF-8 even when another encoding is asked for; this
            // step makes the actual bytes. The option matters earlier, since it settles which
            // characters the writer may use.
            const auto bytes = fromUtf8(pgn.value(), e);
            ASSERT_TRUE(bytes) << encodingName(e) << ": " << bytes.error();
            // The bytes go in without naming their encoding, so the reader has to recognise it.
            const auto reread = convertOne(bytes.value());
            ASSERT_NE(reread, nullptr);
            // Big5 has no 对, so a title made in simplified characters comes back changed there,
            // while UTF-8 and GBK return it as it was.
            EXPECT_EQ(reread->getTitle(), e == Encoding::Big5 ? "甲 對 乙" : c.title)
                << encodingName(e);
        }
    }
}

TEST(PgnWriter, NamesTheFieldAndCharacterAnEncodingCannotHold) {
    const struct {
        const char* pgn;
        Encoding encoding;
        // The message leads to the exact spot: a tag name, the comment before the first move, or
        // the ply a comment belongs to. The move in parentheses replaces the first move, so it is
        // ply 1 in a variation.
        const char* error;
    } cases[] = {
        {"[Event \"这一局\"]\n\n1. 炮二平五 *", Encoding::Big5,
         "Event: '这' (U+8FD9) has no Big5 form"},
        {"[Event \"대국\"]\n\n1. 炮二平五 *", Encoding::Gbk,
         "Event: '대' (U+B300) has no GBK form"},
        {"[Site \"广州\"]\n\n1. 炮二平五 *", Encoding::Big5, "Site: '广' (U+5E7F)"},
        {"{开局}\n1. 炮二平五 *", Encoding::Big5,
         "the comment before the first move: '开' (U+5F00)"},
        {"1. 炮二平五 马８进７ {这步} *", Encoding::Big5, "the comment of ply 2: '这'"},
        {"1. 炮二平五 (1. 兵七进一 {这步}) *", Encoding::Big5,
         "the comment of ply 1 in a variation: '这'"},
        {"[Event \"\xF0\x9F\x98\x80\"]\n\n1. 炮二平五 *", Encoding::Gbk,
         "(U+1F600) has no GBK form"},
    };
    for (const auto& c : cases) {
        const auto model = convertOne(c.pgn);
        ASSERT_NE(model, nullptr) << c.pgn;
        const auto pgn = writePgn(*model, {Notation::Chinese, false, c.encoding});
        // A character that does not fit stops the writing; it is not replaced or dropped in
        // silence.
        ASSERT_FALSE(pgn) << c.pgn;
        EXPECT_NE(pgn.error().find(c.error), std::string::npos) << c.pgn << ": " << pgn.error();
        // The same model written with the default options succeeds, which shows that the encoding
        // alone caused the failure.
        EXPECT_TRUE(writePgn(*model)) << "UTF-8 holds everything";
    }
}

}  // namespace
}  // namespace records
