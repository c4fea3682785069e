// The app shell and the login scene: the first scene from the stored sign-in, the screen set-up
// for the frame, background and foreground, and a sign-in that stops short.
#include <gtest/gtest.h>

#include <atomic>

#include "app/LoginScene.h"
#include "app/core/NodePath.h"
#include "app/driver/Screen.h"
#include "platform/core/StoreValues.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LocalServer.h"

namespace app::testing {
namespace {

// SetUp starts the server but does not launch the app, because the stored values and the
// configuration decide how a launch goes. Tests fill store_ and config_ first, then call launch
// themselves.
class ShellTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        server_.routes().Post("/api/getOldToken",
                              [this](const httplib::Request&, httplib::Response& res) {
                                  // Handlers run on the server's own threads, hence the atomic
                                  // counter. The answer text has no lock, so tests change it only
                                  // before the launch that asks for it.
                                  ++refreshes_;
                                  res.set_content(answer_, "application/json");
                              });
        ASSERT_TRUE(server_.start());
        config_.serverBaseUrl = server_.base();
    }
    bool shows(std::string_view text) {
        return driver::showsText(*scene(), VisibleArea::of(*director_), text);
    }
    void tapNode(const char* path) {
        platform::Node* node = findNode(*scene(), path);
        // A failed ASSERT returns from this helper only; the calling test goes on after it.
        ASSERT_NE(node, nullptr) << path;
        tap(driver::worldCentre(*node));
    }

    net::NetConfig config_;
    std::atomic<int> refreshes_{0};
    std::string answer_ =
        R"({"status":1,"user":{"id":9,"openid":"o-9","token":"t-9","uname":"甲","headimg":""}})";
    // Last, so it is the first to go: it stops only after its handlers, which read the
    // members above, are done.
    tavlon_test::LocalServer server_;
};

TEST_F(ShellTest, TheFirstSceneFollowsTheStoredSignIn) {
    struct Case {
        const char* openid;
        const char* logout;
        const char* answer;
        const char* first;  // the scene on show at once
        const char* then;   // after the answer (or at once when nothing is asked)
        int refreshes;
    };
    // Without an open id, or with logout at "1", the login scene opens and nothing is asked.
    // Otherwise the splash scene asks for a token refresh: status 1 leads to the main menu, status
    // 0 stays on the splash scene and starts one WeChat login.
    const Case cases[] = {
        {"", "", "", "LoginScene", "LoginScene", 0},
        {"o-9", "1", "", "LoginScene", "LoginScene", 0},
        {"o-9", "0", nullptr, "SplashScene", "MainMenu", 1},
        {"o-9", "", R"({"status":0})", "SplashScene", "SplashScene", 1},  // WeChat from here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.openid) + " logout=" + c.logout);
        store_.setString("openid", c.openid);
        store_.setString("logout", c.logout);
        // A value the launch has to overwrite, so the check for "0" cannot pass on something left
        // from before.
        store_.setString("ismain", "1");
        // Null and "" both leave the answer alone, and a new one stays for later cases. The third
        // case gets the fixture's good answer only because it runs before the fourth replaces it.
        if (c.answer != nullptr && *c.answer) answer_ = c.answer;
        refreshes_ = 0;
        // The host's counts carry over from case to case, so the launch is judged by the
        // difference.
        const int wxLogins = host_.count("WXLogin");
        launch(540, 960, config_);
        EXPECT_EQ(store_.getString("ismain"), "0") << "written before anything else";
        EXPECT_EQ(sceneName(), c.first);
        // An idle client is not enough to stop at, since the scene changes only after the answer
        // is handled. The result is not checked here; a time-out shows up in the expectations
        // below.
        frameUntil([&] {
            return platform::HttpClient::getInstance().pendingCount() == 0 &&
                   refreshes_ == c.refreshes && sceneName() == c.then;
        });
        // Extra frames give a second refresh or an unwanted scene change the chance to appear
        // before the counts are read.
        frames(3);
        EXPECT_EQ(sceneName(), c.then);
        EXPECT_EQ(refreshes_, c.refreshes);
        EXPECT_EQ(
            host_.count("WXLogin") - wxLogins,
            std::string(c.first) == "SplashScene" && std::string(c.then) == "SplashScene" ? 1 : 0);
        // Ends this launch completely, shell first and then the shared HTTP client, so that the
        // next case starts with no requests of this one. The store and the host stay.
        shell_.reset();
        platform::HttpClient::destroyInstance();
    }
    // The launch refresh keeps "logout" as it was; it stored the rest.
    EXPECT_EQ(store_.getString("uid"), "9");
}

TEST_F(ShellTest, TheScreenFollowsTheFrameHeightAndAResize) {
    struct Case {
        int width, height;
        float scale;
        const char* set;  // the picture set searched first
    };
    // The pairs sit on both sides of a border at the same width, so it is the height that decides:
    // 480 is still small and 481 medium, 1024 still medium and 1025 large. The scale divides by
    // the design height of 480, which gives about 2.13 for medium and 4.27 for large.
    const Case cases[] = {
        {320, 480, 1.0f, "-small"},
        {320, 481, 1024.0f / 480, "-medium"},
        {768, 1024, 1024.0f / 480, "-medium"},
        {768, 1025, 2048.0f / 480, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        launch(c.width, c.height, config_);
        EXPECT_FLOAT_EQ(director_->contentScaleFactor(), c.scale);
        EXPECT_EQ(director_->resources().searchPaths().front(),
                  std::string(TAVLON_ASSET_DIR) + c.set);
        EXPECT_EQ(director_->designSize(), (platform::Size{320, 480}));
        EXPECT_EQ(director_->windowTitle(), "Tavlon");
        shell_.reset();
    }

    launch(540, 960, config_);
    SceneBase* before = scene();
    const float scaleBefore = platform::getFloat(store_, "scaleX");
    // A height of 1440 is also above 1024, so this one resize moves from the medium set to the
    // large one.
    director_->setFrameSize(1440, 1440);  // square: the visible area changes shape
    frames(30);
    EXPECT_FLOAT_EQ(director_->contentScaleFactor(), 2048.0f / 480);
    // The old pointer is only compared, never followed, because its scene may be gone by now.
    EXPECT_NE(scene(), before) << "laid out again for the new area";
    EXPECT_EQ(sceneName(), "LoginScene");
    EXPECT_NE(platform::getFloat(store_, "scaleX"), scaleBefore);
}

TEST_F(ShellTest, BackgroundStopsTheFrameLoopAndForegroundGoesOnWithTheSameScene) {
    launch(540, 960, config_);
    SceneBase* shown = scene();
    const auto framesBefore = director_->frameCount();
    shell_->applicationDidEnterBackground();
    frames(5);
    EXPECT_EQ(director_->frameCount(), framesBefore);
    shell_->applicationWillEnterForeground();
    frames(5);
    EXPECT_EQ(scene(), shown);
    // Exactly five more: the frames asked for in the background are not made up afterwards.
    EXPECT_EQ(director_->frameCount(), framesBefore + 5);
}

TEST_F(ShellTest, ASignInThatStopsShortGivesTheLoginButtonBack) {
    struct Case {
        const char* name;
        platform::HostCallStatus host;
        bool hostAnswers;  // with an empty code
        double wait;       // seconds after the tap
        const char* toast;
    };
    // The three ways to stop short are a host that refuses the call, one that answers with an
    // empty code, and one that accepts and then stays silent. Only the last has to outlast the
    // login scene's patience, so it waits one second longer than that.
    const Case cases[] = {
        {"host without WeChat", platform::HostCallStatus::NotFound, false, 0.1, "无法启动微信登录"},
        {"no code", platform::HostCallStatus::Ok, true, 0.1, "微信授权未完成"},
        {"no answer at all", platform::HostCallStatus::Ok, false, LoginScene::kSignInPatience + 1,
         "登录超时"},
    };
    store_.setString("firstLogin", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_.answer = c.host;
        launch(540, 960, config_);
        tapNode("tickbox");
        const int before = host_.count("WXLogin");
        tapNode("login");
        platform::Node* login = findNode(*scene(), "login");
        // Only an accepted call leaves a sign-in waiting, so only then is the button expected to
        // be hidden.
        if (c.host == platform::HostCallStatus::Ok) {
            EXPECT_FALSE(login->isVisible());
            tapNode("login");  // a second quick tap finds no button
            EXPECT_EQ(host_.count("WXLogin"), before + 1);
        }
        // Comes after the second tap, so that tap falls while the sign-in is still open.
        if (c.hostAnswers) host_.callBack("onResp", {""});
        director_->advance(c.wait);
        frames(2);
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(shows(c.toast));
        // The login pointer belongs to this launch's scene and must not be used past this point.
        shell_.reset();
    }
}

TEST_F(ShellTest, TheLoginRefreshThatFailsOnTheNetworkSaysSo) {
    store_.setString("firstLogin", "1");
    store_.setString("openid", "o-9");
    // Logout at "1" makes the launch stop at the login scene despite the stored open id. The id is
    // what lets the button try a refresh before WeChat.
    store_.setString("logout", "1");
    // Has to be set before launch, which takes the configuration. Nothing listens on this port, so
    // the fixture's own server is never asked.
    config_.serverBaseUrl = "http://127.0.0.1:1";
    launch(540, 960, config_);
    tapNode("tickbox");
    tapNode("login");
    platform::Node* login = findNode(*scene(), "login");
    // The button's return marks the end of the attempt, so the message and the host count are read
    // only after it.
    ASSERT_TRUE(frameUntil([&] { return login->isVisible(); }));
    EXPECT_TRUE(shows("无法连接服务器"));
    EXPECT_EQ(host_.count("WXLogin"), 0) << "no answer is no reason to start WeChat";
}

}  // namespace
}  // namespace app::testing
