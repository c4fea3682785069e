// The scene base: request handlers, buttons and keys bound to the scene, the network failure
// dialog's retry, and the placeholder for scenes nobody registered.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/core/ComingSoon.h"
#include "app/core/DialogFrame.h"
#include "app/core/NetFailDialog.h"
#include "app/core/NodePath.h"
#include "app/driver/Screen.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LocalServer.h"

namespace app::testing {
namespace {

// A scene that sends what the test tells it and counts what reaches it.
class ProbeScene : public SceneBase {
  public:
    using SceneBase::SceneBase;
    std::string_view className() const override { return "ProbeScene"; }

    net::ApiRequest get(const std::string& url) {
        net::ApiRequest request;
        request.http.url = url;
        request.http.connectTimeout = std::chrono::milliseconds(2000);
        return request;
    }
    void sendTo(const std::string& url, bool leaveOnAnswer = false) {
        send(get(url), [this, leaveOnAnswer](const platform::HttpResponse&) {
            ++answers;
            if (leaveOnAnswer) go("ProbeScene");
        });
    }
    void sendRetrying(const std::string& url) {
        sendOrOfferRetry(get(url), [this](const platform::HttpResponse&) { ++answers; });
    }
    void onBack() override { ++backs; }
    using SceneBase::go;
    using SceneBase::netFailDialog;

    int answers = 0;
    int backs = 0;
};

class SceneBaseTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        server_.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            server_.sleepUnlessStopping(std::chrono::milliseconds(150));
            res.set_content("{}", "application/json");
        });
        server_.routes().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        ASSERT_TRUE(server_.start());
        launch();
        ctx().navigator().add("ProbeScene",
                              [](AppContext& c) { return std::make_unique<ProbeScene>(c); });
        ctx().go("ProbeScene");
        frames(1);
    }
    ProbeScene& probe() { return *static_cast<ProbeScene*>(scene()); }

    tavlon_test::LocalServer server_;
};

TEST_F(SceneBaseTest, AHandlerThatReplacesItsSceneDropsWhatElseWasDueForIt) {
    ProbeScene* first = &probe();
    first->sendTo(server_.url("/fast"), true);
    first->sendTo(server_.url("/fast"), true);
    // Both answers are in before the next frame, which delivers them one after the other.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    director_->stepFrame(1.0f / 60);
    EXPECT_EQ(first->answers, 1) << "the second answer reached a scene that asked to leave";
    frames(1);
    EXPECT_NE(scene(), first);

    // An answer due after its scene has gone reaches nobody.
    probe().sendTo(server_.url("/slow"));
    probe().go("ProbeScene");
    frames(1);
    ProbeScene* third = &probe();
    frameUntil([] { return platform::HttpClient::getInstance().pendingCount() == 0; });
    frames(2);
    EXPECT_EQ(third->answers, 0);

    // Between asking to leave and being replaced, no key reaches a scene either.
    third->go("ProbeScene");
    director_->keyReleased(platform::kKeyEscape);
    EXPECT_EQ(third->backs, 0);
}

TEST_F(SceneBaseTest, NoAnswerOffersRetryWhichSendsTheRequestAgain) {
    // A port nothing listens on: the connection is refused at once.
    const std::string dead = "http://127.0.0.1:1/api/x";
    probe().sendRetrying(dead);
    NetFailDialog& dialog = probe().netFailDialog();
    ASSERT_TRUE(frameUntil([&] { return dialog.isShown(); }));
    EXPECT_EQ(probe().answers, 0) << "the handler sees only delivered answers";

    platform::Node* retry = findNode(*scene(), "netfail/retry");
    ASSERT_NE(retry, nullptr);
    // Checked as the finger lifts: the next frame may already bring the refusal back.
    const platform::Vec2 at = director_->view().designToFrame(driver::worldCentre(*retry));
    director_->touchBegan(0, at);
    frames(1);
    director_->touchEnded(0, at);
    EXPECT_FALSE(dialog.isShown());
    ASSERT_TRUE(frameUntil([&] { return dialog.isShown(); })) << "tried again, failed again";

    tap(driver::worldCentre(*findNode(*scene(), "netfail/exit")));
    EXPECT_TRUE(director_->hasEnded());
    EXPECT_EQ(host_.count("eixtMyProg"), 1);
}

TEST_F(SceneBaseTest, TheDialogTakesEveryTouchWhileItShows) {
    probe().sendRetrying("http://127.0.0.1:1/api/x");
    ASSERT_TRUE(frameUntil([&] { return probe().netFailDialog().isShown(); }));
    // Anywhere but its two buttons: nothing happens, the dialog stays.
    tap(VisibleArea::of(*director_).anchor(0.1f, 0.9f));
    EXPECT_TRUE(probe().netFailDialog().isShown());
    EXPECT_FALSE(director_->hasEnded());
}

// A popup dialog as the account page and the tab container build theirs on the frame.
class TestDialog : public DialogFrame {
  public:
    TestDialog(AppContext& ctx, std::vector<int>& taps)
        : DialogFrame(ctx, {6,
                            {"btnBgGreen.png", "dlgBtnOK.png", 72},
                            {"btnBgBrown.png", "dlgBtnCancel.png", 56},
                            56}),
          taps_(taps) {}

  protected:
    void buttonCallBack(platform::MenuItem& sender) override { taps_.push_back(sender.tag()); }

  private:
    std::vector<int>& taps_;
};

TEST_F(SceneBaseTest, ThePopupFrameBuildsOnEntryAndPassesEveryButtonByItsTag) {
    store_.setString("scaleX", "0.75");
    // A button of the scene under the dialog's faint layer.
    const platform::Vec2 under = VisibleArea::of(*director_).anchor(0.5f, 0.95f);
    int pressed = 0;
    auto* menu = scene()->addChild(platform::Menu::create());
    addFrameItem(*menu, director_->resources(), "loginWX.png", 1, {under, 0.75f},
                 [&pressed](platform::MenuItem&) { ++pressed; });
    tap(under);
    ASSERT_EQ(pressed, 1);
    std::vector<int> taps;
    auto owned = std::make_unique<TestDialog>(ctx(), taps);
    TestDialog* dialog = scene()->addChild(std::move(owned), 201);
    EXPECT_FLOAT_EQ(dialog->scale(), 0.75f);
    const platform::Vec2 c = dialog->centre();
    const platform::Size bg = dialog->backgroundSize();
    const float s = dialog->scale();
    ASSERT_GT(bg.width, 0) << "the dialog background is loaded";
    tap({c.x - bg.width * s * 0.2f, c.y - bg.height * s * 0.2f});
    tap({c.x + bg.width * s * 0.2f, c.y - bg.height * s * 0.2f});
    tap(driver::worldCentre(*findNode(*dialog, "close")));
    tap(under);  // outside the dialog: swallowed
    EXPECT_EQ(taps, (std::vector<int>{72, 56, 56}));
    EXPECT_EQ(pressed, 1) << "the scene under the dialog was pressed";
}

TEST_F(SceneBaseTest, ASceneNobodyRegisteredOpensThePlaceholderWhichGoesBack) {
    probe().go("RobotGame");
    frames(1);
    ASSERT_EQ(sceneName(), "ComingSoon");
    EXPECT_EQ(static_cast<ComingSoon*>(scene())->wanted(), "RobotGame");
    EXPECT_TRUE(driver::showsText(*scene(), VisibleArea::of(*director_), "AI辅助学习"));
    director_->keyReleased(platform::kKeyEscape);
    frames(1);
    EXPECT_EQ(sceneName(), "ProbeScene");
}

}  // namespace
}  // namespace app::testing
