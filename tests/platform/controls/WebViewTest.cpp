/*
 * Loads HTML into a WebView and checks its layout, drawing, scrolling and link handling. Most
 * tests share a fixture that loads one policy page and replaces the link opener with a recorder,
 * so no browser is started and the addresses handed on can be compared. Positions come from the
 * page layout and are turned into world coordinates for taps and pixel reads, which keeps the
 * tests independent of the exact font metrics. The address filter is tested separately, without a
 * view.
 */
#include "platform/controls/WebView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "platform/core/Resources.h"

namespace platform::test {
namespace {

// The tests rely on this order. Blocks count from 0: the heading, the long paragraph, the second
// heading, two list items, the link paragraph at 5 and the two 80-character paragraphs at 6 and 7.
// The links are a web address, a script address and a relative one.
constexpr const char* kDocument = R"HTML(<html><body style="background:#FBF6EC">
<h1>隐私政策</h1>
<p>我们深知个人信息对您的重要性，将按照法律法规的要求，尽力保护您的个人信息安全。请您在使用本应用前，仔细阅读并理解本政策的全部内容。</p>
<h2>一、我们收集的信息</h2>
<ul><li><b>登录信息</b>：微信昵称、头像和唯一标识。</li><li>学习记录：累计学习时长和已通过的残局。</li></ul>
<p>详见<a href="https://tavlon.example/help">帮助中心</a>，或<a href="javascript:alert(1)">这里</a>，或<a href="faq.html">常见问题</a>。</p>
<p>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十。</p>
<p>一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十。</p>
</body></html>)HTML";

class WebViewTest : public ControlsFixture {
  protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // Skipping in SetUp also keeps the test body from running, which matters because web is
        // still null here.
        if (director->resources().systemFontFile().empty()) {
            GTEST_SKIP() << "no CJK system font on this machine (install fonts-wqy-microhei)";
        }
        auto w = WebView::create(director->resources());
        w->setAnchorPoint({0.5f, 1});
        // Anchored at its top centre, the view covers x 0 to 320 and y 60 to 460 in world
        // coordinates.
        w->setPosition(160, 460);
        w->setContentSize({320, 400});
        w->setBounces(false);
        w->setLinkOpener([this](const std::string& url) { opened.push_back(url); });
        w->loadHTMLString(kDocument, "https://tavlon.example/docs/policy.html");
        web = scene->addChild(std::move(w));
        frame();
    }

    // Centre of the n-th link area, in world coordinates.
    Vec2 linkCentre(std::size_t n) const {
        const LinkArea& link = web->pageLayout().links.at(n);
        // Converted at each call, because the result depends on how far the page is scrolled.
        return web->pageToWorld({link.x + link.width / 2, link.y + link.height / 2});
    }

    WebView* web = nullptr;
    std::vector<std::string> opened;
};

TEST_F(WebViewTest, LaysTheDocumentOutInLineBoxesThatFit) {
    const HtmlLayout& layout = web->pageLayout();
    ASSERT_FALSE(layout.lines.empty());
    std::vector<std::size_t> linesPerBlock(web->document().blocks.size());
    float previousBottom = 0;
    for (const LineBox& line : layout.lines) {
        // The right page margin is 14 points; the half point allows for rounding in text widths.
        EXPECT_LE(line.x + line.width, 320 - 14 + 0.5f);
        EXPECT_GE(line.y, previousBottom - 0.01f);  // lines never overlap
        previousBottom = line.y + line.height;
        ++linesPerBlock[line.block];
    }
    const LineBox& heading = layout.lines.front();
    EXPECT_EQ(heading.kind, BlockKind::Heading);
    EXPECT_GT(heading.height, layout.lines[1].height);
    EXPECT_GE(linesPerBlock[1], 3u);  // the long Chinese paragraph wraps
    // The 80-character paragraphs break between characters into full lines, and the full stop
    // at the end never starts a line.
    for (const LineBox& line : layout.lines) {
        if (line.block < 6 || line.fragments.empty()) continue;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // would mean the line begins with the full stop.
        EXPECT_NE(line.fragments[0].text.rfind("。", 0), 0u);
    }
    EXPECT_GT(layout.height, 400);  // longer than the view: it scrolls
    EXPECT_FLOAT_EQ(web->innerContainerSize().height, layout.height);
}

TEST_F(WebViewTest, DrawsTextOnThePageColour) {
    const LineBox& line = web->pageLayout().lines[1];
    int inked = 0;
    // Samples a row 4 points above the baseline, where glyph strokes cross it. The page colour has
    // red 251, so a value under 150 is ink.
    for (float x = line.x; x < line.x + line.width; x += 2) {
        const Vec2 p = web->pageToWorld({x, line.y + line.baseline - 4});
        const SDL_Color c = pixelAt(p);
        if (c.r < 150) ++inked;
    }
    EXPECT_GT(inked, 10);
    const SDL_Color margin = pixelAt(web->pageToWorld({4, line.y + 4}));
    EXPECT_TRUE(sameRgb(margin, 0xFB, 0xF6, 0xEC));
}

TEST_F(WebViewTest, TappingALinkOpensOnlyWebAddresses) {
    ASSERT_EQ(web->pageLayout().links.size(), 3u);
    // While the finger is on a link a light box shows behind it.
    const LinkArea& help = web->pageLayout().links[0];
    // One point left of the link text, so the light box has to reach slightly beyond the text for
    // this pixel to change.
    const Vec2 halo = web->pageToWorld({help.x - 1, help.y + 2});
    EXPECT_TRUE(sameRgb(pixelAt(halo), 0xFB, 0xF6, 0xEC));
    down(linkCentre(0));
    EXPECT_FALSE(sameRgb(pixelAt(halo), 0xFB, 0xF6, 0xEC));
    up(linkCentre(0));
    EXPECT_TRUE(sameRgb(pixelAt(halo), 0xFB, 0xF6, 0xEC));
    // The press and release above already opened the first link; the record restarts so that only
    // the three taps below count.
    opened.clear();
    tap(linkCentre(0));
    tap(linkCentre(1));  // a script address is never handed on
    tap(linkCentre(2));  // relative: resolved against the base address
    EXPECT_EQ(opened, (std::vector<std::string>{"https://tavlon.example/help",
                                                "https://tavlon.example/docs/faq.html"}));

    drag(linkCentre(0), linkCentre(0) + Vec2{0, 60});  // a drag over a link scrolls instead
    settle();
    EXPECT_EQ(opened.size(), 2u);
    // The top of the page is at 400 minus the page height; a larger offset means the page moved.
    EXPECT_GT(web->innerContainerPosition().y, 400 - web->innerContainerSize().height);
}

TEST_F(WebViewTest, ScrollsByFingerAndKeysAndHidesUntilShown) {
    const float top = web->innerContainerPosition().y;
    ASSERT_LT(top, -100);  // the page is over 100 points longer than the view
    drag({160, 100}, {160, 300}, 20, false);
    settle(0.3);
    up({160, 300});
    EXPECT_FLOAT_EQ(web->innerContainerPosition().y, 0);  // dragged to its end

    web->jumpToTop();
    director->keyReleased(kKeyDownArrow);
    settle(1);
    // Scrolling down raises the container, so its y grows from the negative top offset towards 0.
    EXPECT_GT(web->innerContainerPosition().y, top);

    web->setVisible(false);
    tap(linkCentre(0));
    EXPECT_TRUE(opened.empty());
}

TEST_F(WebViewTest, InPageLinksScrollToTheirAnchor) {
    std::string html = "<p><a href='#terms'>第五条</a> <a href='#nowhere'>缺失</a></p>";
    // Forty paragraphs before the heading push it out of view, and forty after it leave enough
    // page for it to scroll up to the view's top instead of stopping at the page's end.
    for (int i = 0; i < 40; ++i) html += "<p>第 " + std::to_string(i) + " 段</p>";
    html += "<h2 id='terms'>第五条 账号注销</h2>";
    for (int i = 0; i < 40; ++i) html += "<p>后 " + std::to_string(i) + " 段</p>";
    web->loadHTMLString(html);
    frame();
    const HtmlLayout& layout = web->pageLayout();
    const auto heading =
        std::find_if(layout.lines.begin(), layout.lines.end(),
                     [](const LineBox& l) { return l.kind == BlockKind::Heading; });
    ASSERT_NE(heading, layout.lines.end());
    // The view's lower edge is at y = 60, so the heading starts more than a whole view height
    // beneath it.
    ASSERT_LT(web->pageToWorld({0, heading->y}).y, 60 - 400);  // far below the view

    tap(linkCentre(1));  // no such anchor: nothing moves
    settle(1);
    // This is still the top offset, which is why the missing anchor is tried before the real one.
    EXPECT_FLOAT_EQ(web->innerContainerPosition().y, 400 - web->innerContainerSize().height);
    tap(linkCentre(0));
    settle(1);
    // Converted again after the scroll; the layout position is unchanged but its place on screen
    // is not.
    const float headingTop = web->pageToWorld({0, heading->y}).y;
    EXPECT_LT(headingTop, 460);  // now inside the view, near its top
    EXPECT_GT(headingTop, 460 - 40);
    // Anchors are handled inside the page and never reach the link opener.
    EXPECT_TRUE(opened.empty());
}

// Uses no fixture, so it runs even where the font is absent.
TEST(WebViewUrls, OnlyWebAndMailAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme is matched without regard to case. A relative address is refused because it has
    // to be resolved against the base first, and a line break rules out even an https address.
    const Case cases[] = {
        {"https://tavlon.example/a?b=c", true},
        {"HTTP://x.example", true},
        {"mailto:help@tavlon.example", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan#Intent;end", false},
        {"faq.html", false},
        {"https://x.example/\n--flag", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WebView::isOpenableUrl(c.url), c.openable) << c.url;
}

}  // namespace
}  // namespace platform::test
