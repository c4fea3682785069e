#include "platform/controls/HtmlLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Utf8.h"

namespace platform {
namespace {

// Wide characters advance one em, everything else half an em: line boxes can be worked out
// by hand.
class FixedMeasure final : public TextMeasure {
  public:
    float advance(std::string_view text, const RunFont& font) const override {
        float width = 0;
        for (std::size_t at = 0; at < text.size();) {
            const CodePoint cp = decodeUtf8(text, at);
            at += cp.length;
            width += isWideScript(cp.value) ? font.size : font.size / 2;
        }
        return width;
    }
    float lineHeight(const RunFont& font) const override { return font.size; }
    float ascent(const RunFont& font) const override { return font.size * 0.8f; }
};

HtmlLayoutStyle plainStyle() {
    HtmlLayoutStyle style;
    style.baseFontSize = 10;
    style.pagePadding = 5;
    style.paragraphSpacing = 4;
    style.lineSpacing = 1.0f;
    style.listIndent = 20;
    return style;
}

std::string lineText(const LineBox& line) {
    std::string text;
    for (const LineFragment& f : line.fragments) {
        if (!f.isMarker) text += f.text;
    }
    return text;
}

std::vector<std::string> lineTexts(const HtmlLayout& layout) {
    std::vector<std::string> out;
    for (const LineBox& line : layout.lines) out.push_back(lineText(line));
    return out;
}

// Page width 110 leaves 100 px of text: ten Chinese characters or twenty Latin ones.
HtmlLayout lay(const std::string& html, float width = 110) {
    return layoutHtml(parseHtml(html), width, FixedMeasure{}, plainStyle());
}

using Lines = std::vector<std::string>;

TEST(HtmlLayout, WrapsChineseBetweenAnyCharacters) {
    const HtmlLayout layout = lay("<p>一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰</p>");
    EXPECT_EQ(lineTexts(layout),
              (Lines{"一二三四五六七八九十", "甲乙丙丁戊己庚辛壬癸", "子丑寅卯辰"}));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        EXPECT_FLOAT_EQ(layout.lines[i].x, 5);
        EXPECT_FLOAT_EQ(layout.lines[i].y, 5 + 10.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(layout.lines[i].height, 10);
        EXPECT_LE(layout.lines[i].width, 100);
    }
    EXPECT_FLOAT_EQ(layout.height, 5 + 30 + 5);
}

TEST(HtmlLayout, KeepsPunctuationOffTheWrongLineEdge) {
    struct Case {
        const char* html;
        Lines lines;
    };
    const Case cases[] = {
        // The comma would start line two: its character goes down with it.
        {"<p>一二三四五六七八九十，甲乙</p>", {"一二三四五六七八九", "十，甲乙"}},
        // An opening bracket would end line one: it goes down to what it opens.
        {"<p>一二三四五六七八九「甲」乙</p>", {"一二三四五六七八九", "「甲」乙"}},
        // Latin words break at spaces only, and the space is not drawn at the line end.
        {"<p>alpha beta gamma delta epsilon</p>", {"alpha beta gamma", "delta epsilon"}},
        // A word longer than the line is cut between its characters.
        {"<p>https://example.com/a/very/long/path</p>",
         {"https://example.com/", "a/very/long/path"}},
        // Latin inside Chinese breaks at the script change but not inside the word.
        {"<p>一二三四五六七八九WeChat登录</p>", {"一二三四五六七八九", "WeChat登录"}},
        // A word split across styles is still one word.
        {"<p>aaaaaaaaaaaaaaaaa Tav<b>lon</b></p>", {"aaaaaaaaaaaaaaaaa", "Tavlon"}},
        {"<p>one<br><br>three</p>", {"one", "", "three"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lineTexts(lay(c.html)), c.lines) << c.html;
}

TEST(HtmlLayout, HeadingsListsAndRules) {
    const HtmlLayout layout =
        lay("<h1>标题</h1><p>正文</p><ul><li>第一项</li><li>第二项比较长的内容需要换行</li></ul>"
            "<hr><ol start=\"7\"><li>七</li></ol>");
    ASSERT_EQ(layout.lines.size(), 7u);
    const LineBox& heading = layout.lines[0];
    EXPECT_EQ(heading.kind, BlockKind::Heading);
    EXPECT_FLOAT_EQ(heading.height, 16);  // 1.6 em
    EXPECT_TRUE(heading.fragments[0].font.bold);
    const LineBox& body = layout.lines[1];
    EXPECT_FLOAT_EQ(body.y, 5 + 16 + 4 * 0.6f);

    const LineBox& item = layout.lines[2];
    EXPECT_EQ(item.kind, BlockKind::ListItem);
    EXPECT_FLOAT_EQ(item.x, 25);  // padding plus one list indent
    ASSERT_EQ(item.fragments.size(), 2u);
    EXPECT_TRUE(item.fragments[0].isMarker);
    EXPECT_EQ(item.fragments[0].text, "•");
    EXPECT_LT(item.x + item.fragments[0].x + item.fragments[0].width, item.x);  // hangs left

    // The long item wraps inside its indent (80 px: eight characters), marker on line one only.
    EXPECT_EQ(lineText(layout.lines[3]), "第二项比较长的内");
    EXPECT_EQ(lineText(layout.lines[4]), "容需要换行");
    EXPECT_FLOAT_EQ(layout.lines[4].x, 25);
    EXPECT_FALSE(layout.lines[4].fragments[0].isMarker);

    EXPECT_EQ(layout.lines[5].kind, BlockKind::Rule);
    EXPECT_FLOAT_EQ(layout.lines[5].width, 100);
    EXPECT_EQ(layout.lines[6].fragments[0].text, "7.");
}

TEST(HtmlLayout, AlignmentAndLinks) {
    const HtmlLayout layout =
        lay("<p style='text-align:center'>中间</p><p align=right>右</p>"
            "<p>见<a href='https://example.com/p'>政策</a>。</p>");
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_FLOAT_EQ(layout.lines[0].x, 5 + 40);
    EXPECT_FLOAT_EQ(layout.lines[1].x, 5 + 90);

    const LineBox& line = layout.lines[2];
    ASSERT_EQ(layout.links.size(), 1u);
    const LinkArea& link = layout.links[0];
    EXPECT_EQ(link.href, "https://example.com/p");
    EXPECT_FLOAT_EQ(link.x, 15);
    EXPECT_FLOAT_EQ(link.width, 20);
    EXPECT_EQ(layout.linkAt(link.x + 1, line.y + 1), &link);
    EXPECT_EQ(layout.linkAt(link.x - 1, line.y + 1), nullptr);  // the character before it
    EXPECT_EQ(layout.linkAt(link.x + 1, line.y + line.height + 1), nullptr);
}

TEST(HtmlLayout, NarrowAndDeepLayoutsStayReadable) {
    // A page narrower than its padding still gets a column of a few characters.
    const HtmlLayout narrow = lay("<p>一二三</p>", 4);
    EXPECT_EQ(lineTexts(narrow), (Lines{"一二", "三"}));

    std::string nested;
    for (int i = 0; i < 30; ++i) nested += "<ul><li>层";
    const HtmlLayout deep = lay(nested, 200);
    ASSERT_FALSE(deep.lines.empty());
    for (const LineBox& line : deep.lines) EXPECT_LE(line.x + line.width, 200);
}

}  // namespace
}  // namespace platform
