// The driver's commands on a scene made for them: taps land where a person's finger would,
// on the top-most control, the right row and the drawn cell, and checks read what shows.
#include <gtest/gtest.h>

#include <sstream>

#include "app/core/NodePath.h"
#include "app/driver/Driver.h"
#include "app/driver/Screen.h"
#include "board/PositionText.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "tests/app/AppFixture.h"

namespace app::testing {
namespace {

// A board turned upside down: cell (c, r) is drawn where (8 - c, 9 - r) would be.
class TurnedBoard : public BoardProbe {
  public:
    // The grid is given the usual way round; only cellCenterInWorld turns it. A driver that worked
    // out places from the grid alone would tap the wrong end.
    board::BoardGrid gridOnShow() const override {
        return board::parseFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR")
            .value()
            .grid;
    }
    // Side 1 is what the driver reports as b, black to move.
    int sideOnShow() const override { return 1; }
    // Cell (0, 0) lies at x = 40 + 20 * 8 = 200, y = 160, and cell (8, 9) at x = 40, y = 160 + 90
    // = 250. The tests below expect these very numbers.
    platform::Vec2 cellCenterInWorld(int col, int row) const override {
        return {40.0f + 20 * (8 - col), 160.0f + 10 * row};
    }
};

// Holds one of each thing the driver can aim at and notes what reached it: control presses by name
// in pressed, touches on the scene itself by place in touches.
class DriverScene : public SceneBase {
  public:
    using SceneBase::SceneBase;
    std::string_view className() const override { return "DriverScene"; }
    const BoardProbe* boardProbe() const override { return &board_; }

    std::vector<std::string> pressed;
    std::vector<platform::Vec2> touches;

  protected:
    void init() override {
        platform::TouchListener listener;
        // Returning false leaves the touch unclaimed; the listener only notes where it began.
        listener.onBegan = [this](const platform::Touch& t) {
            touches.push_back(t.location);
            return false;
        };
        addTouchListener(std::move(listener));
        // Two buttons with tag 3, the later one drawn over the first; a caption on one.
        auto* menu = addChild(platform::Menu::create(), 1);
        // Each handler keeps its own copy of the pointer, which stays good because it points to a
        // string literal.
        for (const char* name : {"under", "over"}) {
            auto item = platform::MenuItemImage::create(
                res(), "loginWX.png", "", "",
                [this, name](platform::MenuItem&) { pressed.emplace_back(name); },
                platform::PictureSource::SheetFrame);
            item->setTag(3);
            item->setAnchorPoint({0.5f, 0.5f});
            // Both buttons lie on exactly the same spot, so only the drawing order can decide
            // which one a tap meets.
            item->setPosition(visible().anchor(0.5f, 0.85f));
            item->setScale(0.5f);
            menu->addItem(std::move(item));
        }
        // The caption is a single character that the free label below also contains, so tapping by
        // text has to prefer the exact match.
        auto captioned = platform::MenuItemImage::create(
            res(), "loginWX.png", "", "", [this](platform::MenuItem&) { pressed.push_back("去"); },
            platform::PictureSource::SheetFrame);
        captioned->setAnchorPoint({0.5f, 0.5f});
        captioned->setPosition(visible().anchor(0.5f, 0.7f));
        captioned->setScale(0.5f);
        const platform::Size size = captioned->contentSize();
        // The label is a child of the button and is centred in the button's own unscaled size.
        addLabel(*captioned, res(), "去", {10}, {{size.width / 2, size.height / 2}});
        menu->addItem(std::move(captioned));
        addLabel(*this, res(), "去看看吧", {10}, {visible().anchor(0.5f, 0.6f), 1, 1})
            ->setName("invite");
        addFrame(*this, res(), "loginWX.png", {visible().anchor(0.8f, 0.5f), 0.2f})
            ->setName("mark");

        // A list of 30 rows, of which only the first few show; row 0 is a heading.
        auto list = platform::ListView::create();
        list->setContentSize({200, 100});
        list->setPosition(visible().anchor(0.1f, 0.05f));
        // The heading is a bare layout without a button, so it does not count as a selectable row:
        // row 4 is the sixth item of the list. With items 30 high in a box of 100, the heading and
        // rows 0 and 1 fit whole and row 2 in part.
        list->pushBackCustomItem(platform::Layout::create({200, 30}));
        for (int i = 0; i < 30; ++i) {
            auto row = platform::Layout::create({200, 30});
            auto hit = platform::Button::create();
            hit->setScale9Enabled(true);
            hit->setContentSize({200, 30});
            hit->setAnchorPoint({0, 0});
            // The number is captured by value, so each button reports its own row and not the
            // loop's last.
            hit->addClickEventListener(
                [this, i](platform::Widget&) { pressed.push_back("row " + std::to_string(i)); });
            row->addChild(std::move(hit));
            list->pushBackCustomItem(std::move(row));
        }
        list->setName("list");
        addChild(std::move(list), 2);
    }

  private:
    TurnedBoard board_;
};

class DriverTest : public AppFixture {
  protected:
    // The base SetUp comes first, since the video driver has to be chosen before launch makes the
    // window. The sprite sheet is loaded before the scene is opened, because the scene's init asks
    // for sheet pictures.
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        ctx().resources().addSpriteSheet("plist/Chess-1.plist");
        ctx().navigator().add("DriverScene",
                              [](AppContext& c) { return SceneBase::build<DriverScene>(c); });
        ctx().go("DriverScene");
        // Gives the scene change a frame before scene() is read.
        frames(1);
    }
    // The cast is unchecked and holds only while a DriverScene is running. Call it afresh each
    // time: a script can open a new scene, and a kept reference would then point to the old one.
    DriverScene& shown() { return *static_cast<DriverScene*>(scene()); }
    // Runs script text; the report.
    std::string run(const std::string& text, int* status = nullptr,
                    std::istream* hookAnswers = nullptr) {
        std::ostringstream out;
        // Every call makes a new driver, so line numbers and totals start again, while the scene
        // and the app's settings carry over from one call to the next.
        driver::Driver driver(ctx(), out, {{}, false, hookAnswers});
        // Lines that cannot be parsed do not make value() fail; they reach the driver, which
        // reports them.
        const int rc = driver.run(driver::parseScript(text).value());
        if (status) *status = rc;
        return out.str();
    }
};

// The first four commands meet controls and must show up in pressed in script order; the last two
// go to bare places and are checked by coordinates.
TEST_F(DriverTest, TapsLandOnWhatAPersonWouldPress) {
    int status = -1;
    const std::string report =
        run("tap tag 3\n"
            "tap text 去\n"  // the caption that is exactly the text, not the longer label
            "tap row 4\n"
            "tap row 25\n"  // scrolled into view first
            "tap cell 0 0\n"
            "tap at 100 200\n",
            &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(shown().pressed, (std::vector<std::string>{"over", "去", "row 4", "row 25"}));
    // Taps on controls may have been noted here too, so the count is only a lower bound and the
    // two places are read from the end.
    ASSERT_GE(shown().touches.size(), 2u);
    const auto last = shown().touches.size() - 1;
    // Column 0 of the turned board is at 40 + 20 * 8 = 200. Half a unit is allowed for the way
    // through frame pixels and back.
    EXPECT_NEAR(shown().touches[last - 1].x, 200, 0.5)
        << "cell 0 0 of a turned board is drawn right";
    EXPECT_NEAR(shown().touches[last - 1].y, 160, 0.5);
    EXPECT_NEAR(shown().touches[last].x, 100, 0.5);
    EXPECT_NEAR(shown().touches[last].y, 200, 0.5);
}

// A screen-cell names the place as seen, a cell the square of the grid. Screen place (0, 9) is
// grid cell (8, 0), drawn at (40, 160); screen place (8, 0) is grid cell (0, 9), drawn at (200,
// 250).
TEST_F(DriverTest, RepeatsTapsAndTapsTheBoardWhereAPlaceIsDrawn) {
    int status = -1;
    const std::string report =
        run("repeat 3 tap row 4\n"
            "tap screen-cell 0 9\n"   // the lower left of the turned board: grid cell (8, 0)
            "tap screen-cell 8 0\n",  // the upper right: grid cell (0, 9)
            &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(shown().pressed, (std::vector<std::string>{"row 4", "row 4", "row 4"}));
    ASSERT_GE(shown().touches.size(), 2u);
    const auto last = shown().touches.size() - 1;
    EXPECT_NEAR(shown().touches[last - 1].x, 40, 0.5);
    EXPECT_NEAR(shown().touches[last - 1].y, 160, 0.5);
    EXPECT_NEAR(shown().touches[last].x, 200, 0.5);
    EXPECT_NEAR(shown().touches[last].y, 250, 0.5);

    // Opening the scene again builds a new object, so shown() now returns one whose record starts
    // empty.
    EXPECT_EQ(run("open DriverScene\n", &status).find("FAIL"), std::string::npos);
    EXPECT_TRUE(shown().pressed.empty()) << "a new scene of the class";
}

TEST_F(DriverTest, ADragScrollsTheListItStartsOnAndNeverPressesARow) {
    const platform::Node* list = findNode(*scene(), "list");
    ASSERT_NE(list, nullptr);
    // The script takes plain coordinates, so they are worked out from where the list really lies
    // and not written down as numbers.
    const platform::Rect box = driver::worldBox(*list);
    const float x = box.origin.x + 100;
    // From the top of the box, 30 for the heading and 15 for half a row.
    const float row0 = box.origin.y + box.size.height - 45;  // under the heading
    const auto at = [](float v) { return std::to_string(v); };
    int status = -1;
    // The finger goes from 5 to 65 above the lower edge, 60 units or two rows, in half a second.
    // The wait lets the list come to rest before the tap on the place where row 0 was.
    const std::string report =
        run("drag " + at(x) + " " + at(box.origin.y + 5) + " " + at(x) + " " +
                at(box.origin.y + 65) + " 0.5\nwait 3\ntap at " + at(x) + " " + at(row0) + "\n",
            &status);
    EXPECT_EQ(status, 0) << report;
    // The one press is the final tap's; a drag that pressed a row as well would leave two. Which
    // row lies there depends on how far the list ran on, so the test rules out row 0 only.
    ASSERT_EQ(shown().pressed.size(), 1u) << "the drag pressed nothing";
    EXPECT_NE(shown().pressed[0], "row 0") << "the rows moved up under the finger";
}

// Each hook takes one line of the answers: "ok" or a blank line passes, other text fails the hook
// and is quoted, and the end of the stream counts as nobody answering. A failed hook does not end
// the script, since the fourth is still asked.
TEST_F(DriverTest, AHookWaitsForTheAnswerOfWhoeverRunsTheScript) {
    std::istringstream answers("ok\n\nthe server did not stop\n");
    int status = -1;
    const std::string report = run("hook a\nhook b\nhook c\nhook d\n", &status, &answers);
    EXPECT_EQ(status, 1);
    // The hook's own line has to come before its result, because whoever runs the script must read
    // it in order to answer.
    for (const char* line : {"hook a\nok 1: hook a", "hook b\nok 2: hook b",
                             "FAIL 3: hook c: the hook answered: the server did not stop",
                             "FAIL 4: hook d: nobody answered the hook"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

TEST_F(DriverTest, ChecksSayWhatTheyFound) {
    struct Case {
        const char* line;
        bool passes;
        const char* says;  // in the report
    };
    // The pairs mark where each check draws its line. A board matches on piece placement alone:
    // the full FEN says w while the board has b to move, and still passes. Text checks accept a
    // part, so 看看 is found in 去看看吧. Rows run from 0 to 29, so row 30 fails expect-row but passes
    // expect-no-row. A repeat cannot hold another repeat.
    const Case cases[] = {
        {"expect-text 去看看", true, ""},
        {"expect-text 不在这里", false, "on screen: DriverScene with"},
        {"expect-no-text 去看看", false, "\"去看看\" shows"},
        {"expect-board rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR", true, ""},
        {"expect-board rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", true,
         ""},
        {"expect-board rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR", false,
         "the board shows rnbakabnr/"},
        {"expect-turn b", true, ""},
        {"expect-turn w", false, "the board shows b to move"},
        {"repeat 2 expect-turn b", true, ""},
        {"repeat 2 repeat 1 expect-turn b", false, "repeat needs a command to repeat"},
        {"repeat 3 expect-turn w", false, "time 1: the board shows b"},
        {"tap row 1 nothing/here", false, "no list view at \"nothing/here\""},
        {"expect-row 0", true, ""},
        {"expect-row 25 list", false, "row 25 does not show"},
        {"expect-row 30", false, "the list has 30 selectable rows"},
        {"expect-no-row 25", true, ""},
        {"expect-no-row 30", true, ""},
        {"expect-no-row 0", false, "row 0 shows"},
        {"expect-text-at invite 看看", true, ""},
        {"expect-text-at invite 不去", false, "invite shows \"去看看吧\""},
        {"expect-text-at nothing 不去", false, "no node at \"nothing\""},
        {"print-text invite", true, "text invite 去看看吧"},
        {"print-board", true,
         "board rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b"},
        {"expect-picture mark loginWX.png", true, ""},
        {"expect-picture mark dlgBg.png", false, "mark shows loginWX.png"},
        {"expect-picture nothing dlgBg.png", false, "no node at \"nothing\""},
        {"expect-setting ismain 0", true, ""},
        {"expect-setting ismain 1", false, "ismain holds \"0\""},
        {"tap tag 99", false, "nothing touchable with tag 99 shows"},
        {"tap text 去看看吧", false, "no touchable control shows"},
        {"scene MainMenu 0.5", false, "no MainMenu after 0.5 s"},
        {"shot x.png", false, "no --shots folder"},
    };
    for (const auto& c : cases) {
        // Names the script line in any failure, which the shared assertions below would not tell.
        SCOPED_TRACE(c.line);
        int status = -1;
        // All cases run on the one scene opened in SetUp. The tapping cases are meant to fail, so
        // the list stays at its top; a case that scrolled it would change what the row checks
        // after it find.
        const std::string report = run(std::string(c.line) + "\n", &status);
        EXPECT_EQ(status == 0, c.passes) << report;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
    }
}

TEST_F(DriverTest, AScriptWithABadLineRunsNothing) {
    int status = -1;
    const std::string report = run("tap tag 3\ntap nothing\nwait\nwait 1 2\n", &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(shown().pressed.empty()) << "the good line did not run either";
    EXPECT_NE(report.find("FAIL 2: tap nothing: no such command"), std::string::npos) << report;
    EXPECT_NE(report.find("FAIL 3: wait: usage: wait S"), std::string::npos) << report;
    EXPECT_NE(report.find("FAIL 4: wait 1 2: usage: wait S"), std::string::npos) << report;
    EXPECT_NE(report.find("script: 0 ok, 3 failed (not run)"), std::string::npos) << report;
}

TEST_F(DriverTest, WaitsRunOnVirtualTimeAndHoldWhileTheNetworkWorks) {
    const double before = director_->virtualTime();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(run("wait 30\n").find("ok 1: wait 30"), std::string::npos);
    // The tolerance of 0.05 seconds is three frames, as a wait can only end on a whole frame.
    EXPECT_NEAR(director_->virtualTime() - before, 30, 0.05);
    // Real time is bounded loosely so a slow machine passes; waiting in real time would take 30
    // seconds and fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20))
        << "half a minute of the app must not take half a minute";

    // A transfer under way holds the clock: the wait's time passes only once it is over.
    net::ApiRequest request;
    // The address is on this machine, and the answer is of no interest: the transfer only has to
    // begin and end, with or without success.
    request.http.url = "http://127.0.0.1:1/api/x";
    net::ServerApi::send(std::move(request),
                         [](platform::HttpClient&, const platform::HttpResponse&) {});
    // Asserts that the transfer is still under way before the wait starts; without this the last
    // check would prove nothing.
    EXPECT_TRUE(ctx().waitingForOutside());
    run("wait 0.1\n");
    // A tenth of a second of app time has passed and the transfer is over, so the clock cannot
    // have run on while it was pending.
    EXPECT_FALSE(ctx().waitingForOutside());
}

}  // namespace
}  // namespace app::testing
