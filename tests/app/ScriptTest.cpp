/*
 * Checks script reading in three stages: a line is split into words, a whole text is reduced to
 * numbered command lines, and the leading words are matched to a known command. The stages are
 * tested apart, with plain words or text as input, so no app or scene has to run. Joining is
 * tested along with splitting, because joined words have to split back unchanged.
 */
#include <gtest/gtest.h>

#include "app/driver/Driver.h"
#include "app/driver/Script.h"

namespace {

using app::driver::joinWords;
using app::driver::parseScript;
using app::driver::splitWords;
using Words = std::vector<std::string>;

TEST(Script, SplitsLinesIntoWords) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"tap tag 1", {"tap", "tag", "1"}},
        {"  scene\tMainMenu   20 ", {"scene", "MainMenu", "20"}},
        {R"(until-text "登录 失败" 5)", {"until-text", "登录 失败", "5"}},
        {R"(expect-setting openid "")", {"expect-setting", "openid", ""}},
        {R"(expect-text "say \"hi\" \\ bye")", {"expect-text", R"(say "hi" \ bye)"}},
        {"tap tag 1   # the login button", {"tap", "tag", "1"}},
        {"# only a comment", {}},
        {"expect-text C#", {"expect-text", "C#"}},
        {R"(expect-text "# not a comment")", {"expect-text", "# not a comment"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto words = splitWords(c.line);
        ASSERT_TRUE(words) << words.error();
        EXPECT_EQ(words.value(), c.words);
        // What the report shows splits back into the same words.
        EXPECT_EQ(splitWords(joinWords(c.words)).value(), c.words);
    }
    // A quote that never closes and a closing quote with a letter right behind it are both errors;
    // the second is not read as "a" followed by a new word.
    for (const char* bad : {R"(expect-text "open)", R"(expect-text "a"b)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(splitWords(bad));
    }
}

TEST(Script, KeepsCommandLinesWithTheirNumbers) {
    // Comment and blank lines yield no entry but still count, so the scene command is number 3 and
    // the tap number 4. The kept text has lost its indent, its carriage return and its trailing
    // comment.
    const auto script = parseScript("# a journey\n\nscene LoginScene\r\n  tap tag 6 # accept\n");
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->size(), 2u);
    EXPECT_EQ(script.value()[0].number, 3);
    EXPECT_EQ(script.value()[0].text, "scene LoginScene");
    EXPECT_EQ(script.value()[1].number, 4);
    EXPECT_EQ(script.value()[1].text, "tap tag 6");

    const auto broken = parseScript("scene LoginScene\nexpect-text \"open\n");
    ASSERT_FALSE(broken);
    // Searching backwards from position 0 can match only at the start, so 0 means the message
    // begins with the line number.
    EXPECT_EQ(broken.error().rfind("line 2:", 0), 0u) << broken.error();
}

TEST(Script, FindsOneAndTwoWordCommands) {
    struct Case {
        Words words;
        const char* name;  // null: none
        std::size_t nameWords;
    };
    // A first word that needs a second one finds nothing alone or with an unknown partner, and
    // "scenes" shows that a mere prefix match is not enough.
    const Case cases[] = {
        {{"scene", "MainMenu"}, "scene", 1},
        {{"tap", "tag", "1"}, "tap tag", 2},
        {{"tap", "cell", "4", "9"}, "tap cell", 2},
        {{"key", "back"}, "key back", 2},
        {{"tap"}, nullptr, 0},
        {{"tap", "nothing"}, nullptr, 0},
        {{"scenes"}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joinWords(c.words));
        // Receives how many words the name takes up; for "tap tag 1" it is 2, which leaves "1" as
        // the argument.
        std::size_t nameWords = 0;
        const auto* command = app::driver::findCommand(c.words, &nameWords);
        if (c.name == nullptr) {
            EXPECT_EQ(command, nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(nameWords, c.nameWords);
    }
}

}  // namespace
