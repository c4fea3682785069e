/*
 * Feeds markup and colour strings to the parser and checks the flat document that comes back: a
 * list of blocks made of styled text runs, with a title, a background and a map of anchors. The
 * tests call parseHtml and parseCssColor directly and share no state. Most compare text a whole
 * block at a time, and look at single runs only where style matters.
 */
#include "platform/controls/HtmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::string blockText(const HtmlBlock& block) {
    std::string text;
    // Joined without a separator, so spaces and line breaks must already be in the runs.
    for (const TextRun& run : block.runs) text += run.text;
    return text;
}

// The style and script contents must not turn into text, and the colours on the body are there to
// be passed down to the blocks.
constexpr const char* kPolicy = R"(<!DOCTYPE html>
<html><head><title>隐私政策</title><style>p { color: red; }</style>
<script>document.write("x")</script></head>
<body style="background-color:#FFF8E7; color:#333">
<h1 style="text-align:center">隐私政策</h1>
<p>更新日期：2026年1月1日</p>
<h2>一、我们收集的信息</h2>
<p>我们仅收集<b>必要</b>的信息，例如<i>微信昵称</i>和头像。详情见<a href="https://example.com/faq">常见问题</a>。</p>
<ol><li>登录信息</li><li>学习时长<ul><li>按分钟统计</li></ul></li></ol>
<hr>
<p>联系我们：support@example.com</p>
</body></html>)";

TEST(HtmlDocument, ReadsThePolicyStructure) {
    const HtmlDocument doc = parseHtml(kPolicy);
    EXPECT_EQ(doc.title, "隐私政策");
    ASSERT_TRUE(doc.background.has_value());
    EXPECT_EQ(*doc.background, (HtmlColor{255, 248, 231, 255}));

    // Two headings, three paragraphs, two outer list items, one nested item and the rule make
    // nine.
    ASSERT_EQ(doc.blocks.size(), 9u);
    EXPECT_EQ(doc.blocks[0].kind, BlockKind::Heading);
    EXPECT_EQ(doc.blocks[0].headingLevel, 1);
    EXPECT_EQ(doc.blocks[0].align, TextAlign::Center);
    EXPECT_TRUE(doc.blocks[0].runs[0].style.bold);
    EXPECT_GT(doc.blocks[0].runs[0].style.fontScale, 1.0f);
    EXPECT_EQ(blockText(doc.blocks[1]), "更新日期：2026年1月1日");
    // Inherited from the body: #333 doubles each digit to 0x33, which is 51.
    EXPECT_EQ(doc.blocks[1].runs[0].style.color, (HtmlColor{51, 51, 51, 255}));
    EXPECT_EQ(doc.blocks[2].headingLevel, 2);

    const HtmlBlock& para = doc.blocks[3];
    EXPECT_EQ(blockText(para), "我们仅收集必要的信息，例如微信昵称和头像。详情见常见问题。");
    // A run ends wherever the style changes: plain, bold, plain, italic, plain, link, plain.
    ASSERT_EQ(para.runs.size(), 7u);
    EXPECT_TRUE(para.runs[1].style.bold);
    EXPECT_FALSE(para.runs[2].style.bold);
    EXPECT_TRUE(para.runs[3].style.italic);
    EXPECT_EQ(para.runs[5].text, "常见问题");
    EXPECT_EQ(para.runs[5].style.link, "https://example.com/faq");
    EXPECT_TRUE(para.runs[5].style.underline);
    EXPECT_TRUE(para.runs[6].style.link.empty());

    EXPECT_EQ(doc.blocks[4].kind, BlockKind::ListItem);
    EXPECT_EQ(doc.blocks[4].marker, "1.");
    EXPECT_EQ(doc.blocks[4].listDepth, 1);
    // The nested list is not part of its parent's text; it follows as a block of its own, at depth
    // 2 with a different marker.
    EXPECT_EQ(blockText(doc.blocks[5]), "学习时长");
    EXPECT_EQ(doc.blocks[5].marker, "2.");
    EXPECT_EQ(doc.blocks[6].marker, "◦");
    EXPECT_EQ(doc.blocks[6].listDepth, 2);
    EXPECT_EQ(doc.blocks[7].kind, BlockKind::Rule);
    EXPECT_EQ(blockText(doc.blocks[8]), "联系我们：support@example.com");
}

TEST(HtmlDocument, CollapsesWhitespaceLikeABrowser) {
    struct Case {
        const char* html;
        const char* text;
    };
    // Only the pre case keeps its double space and its line break, and even there a tab comes out
    // as one space.
    const Case cases[] = {
        {"<p>  a \n\t b  </p>", "a b"},
        {"<p>中文\n  字符</p>", "中文字符"},    // a source line break inside Chinese is no gap
        {"<p>中文 字符</p>", "中文 字符"},      // a typed space is kept
        {"<p>one<br>two<br></p>", "one\ntwo"},  // trailing break adds no empty line
        {"<p>a <b> b </b> c</p>", "a b c"},     // one space where styles meet
        {"<pre>a  b\n\tc</pre>", "a  b\n c"},
        {"<p>x &amp; y &lt;z&gt;</p>", "x & y <z>"},
        {"<p><img alt=\"棋盘\" src=\"x.png\">图</p>", "棋盘图"},
    };
    for (const Case& c : cases) {
        const HtmlDocument doc = parseHtml(c.html);
        // Stops here on a wrong count, because the next line reads block 0.
        ASSERT_EQ(doc.blocks.size(), 1u) << c.html;
        EXPECT_EQ(blockText(doc.blocks[0]), c.text) << c.html;
    }
}

TEST(HtmlDocument, InlineStylesAndBrokenMarkup) {
    const HtmlDocument doc = parseHtml(
        "<div>loose <span style='font-weight:700;font-size:24px;color:rgb(200,0,0)'>big"
        "</span><p>unclosed <em>para<p>next</div><h3 style='font-size:10px'>small</h3>");
    // The loose text forms a block of its own, and the second p ends the first one, which was
    // never closed.
    ASSERT_EQ(doc.blocks.size(), 4u);
    EXPECT_EQ(blockText(doc.blocks[0]), "loose big");
    const InlineStyle& big = doc.blocks[0].runs[1].style;
    EXPECT_TRUE(big.bold);
    // Sizes are relative to 16 px, so 24 px gives 1.5.
    EXPECT_FLOAT_EQ(big.fontScale, 1.5f);
    EXPECT_EQ(big.color, (HtmlColor{200, 0, 0, 255}));
    EXPECT_EQ(blockText(doc.blocks[1]), "unclosed para");
    EXPECT_TRUE(doc.blocks[2].runs[0].style.italic);  // the unclosed <em> carries over
    // The size given on the element replaces the heading's usual enlargement: 10 / 16 is 0.625.
    EXPECT_FLOAT_EQ(doc.blocks[3].runs[0].style.fontScale, 10.0f / 16.0f);
}

TEST(HtmlDocument, EmptyAndHostileInputs) {
    EXPECT_TRUE(parseHtml("").blocks.empty());
    EXPECT_TRUE(parseHtml("<html><body>   </body></html>").blocks.empty());
    // The length is passed because the text holds a zero byte, where the string would otherwise
    // end after two bytes.
    EXPECT_TRUE(parseHtml(std::string("\xff\xfe\0<", 4)).blocks.size() <= 1);

    // Nesting far deeper than the walker recurses: the text survives, nothing overflows.
    std::string deep;
    // None of these spans is closed, so the text sits 2000 levels down.
    for (int i = 0; i < 2000; ++i) deep += "<span>";
    deep += "深";
    const HtmlDocument doc = parseHtml(deep);
    ASSERT_EQ(doc.blocks.size(), 1u);
    EXPECT_EQ(blockText(doc.blocks[0]), "深");
}

TEST(HtmlDocument, AnchorsPointAtTheBlockTheyStart) {
    const HtmlDocument doc = parseHtml(
        "<p id=intro>x</p><section id=s2><h2><a name='b'></a>Title</h2></section>"
        "<p>t <span id=inline>in</span></p><div id=end></div>");
    ASSERT_EQ(doc.blocks.size(), 3u);
    // An id on a container points at the first block inside it, so s2 shares block 1 with the
    // heading. The empty div at the end has no block, and its anchor falls back to the last one,
    // index 2, and not to 3.
    const std::map<std::string, std::size_t, std::less<>> expected{
        {"intro", 0}, {"s2", 1}, {"b", 1}, {"inline", 2}, {"end", 2}};
    // Compares whole maps, so an extra anchor fails as well as a wrong index.
    EXPECT_EQ(doc.anchors, expected);
}

TEST(HtmlDocument, CssColours) {
    struct Case {
        const char* text;
        std::optional<HtmlColor> colour;
    };
    // Values out of range are clamped: 300 becomes 255 and -5 becomes 0. An alpha of 0.5 is 127.5,
    // cut to 127, while the hex pair 80 gives 128. Five digits, two components or an unclosed
    // bracket yield no colour at all, not a partial one.
    const Case cases[] = {
        {"#fff", HtmlColor{255, 255, 255, 255}},
        {"#1a2B3c", HtmlColor{26, 43, 60, 255}},
        {"#11223380", HtmlColor{17, 34, 51, 128}},
        {" rgb(1, 2, 3) ", HtmlColor{1, 2, 3, 255}},
        {"rgba(10,20,30,0.5)", HtmlColor{10, 20, 30, 127}},
        {"rgb(300,-5,100%)", HtmlColor{255, 0, 255, 255}},
        {"Grey", HtmlColor{128, 128, 128, 255}},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3", std::nullopt},
        {"chartreuse-ish", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseCssColor(c.text), c.colour) << c.text;
}

}  // namespace
}  // namespace platform
