// The launch, login, main menu and document journeys, as a person goes through them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/support/AppJourney.h"

namespace {

using tavlon_test::AppJourney;

// The journeys of the shell's own scenes.
using ShellJourney = AppJourney;

// The script plays the person and checks the screens; the lines after it check what a screen
// cannot show, the stored settings and the requests the server received.
TEST_F(ShellJourney, FirstRunGoesFromTheNoticeToTheMainMenu) {
    const auto run = launch("first_run.script");
    ASSERT_TRUE(run) << run;
    // The server makes these values, so the test asks only that they are there.
    EXPECT_FALSE(setting("openid").empty());
    EXPECT_FALSE(setting("token").empty());
    EXPECT_NE(setting("headimg").find("/dev/headimg/"), std::string::npos);
    EXPECT_EQ(requests("/api/getWXToken"), 1);
    EXPECT_EQ(requests("/api/getOldToken"), 0) << "nothing was stored to refresh";
}

TEST_F(ShellJourney, RelaunchWithAStoredSignInGoesStraightToTheMainMenu) {
    ASSERT_TRUE(launch("first_run.script"));
    // Taken before the second launch, which overwrites the stored token.
    const std::string firstToken = setting("token");
    const auto run = launch("relaunch_signed_in.script");
    ASSERT_TRUE(run) << run;
    // Settings and request counts carry over between launches of one test: the single getWXToken
    // below is still the first run's.
    EXPECT_EQ(requests("/api/getOldToken"), 1);
    EXPECT_EQ(requests("/api/getWXToken"), 1) << "no second WeChat sign-in";
    EXPECT_NE(setting("token"), firstToken) << "the refresh issues a fresh sign-in";
}

TEST_F(ShellJourney, AfterLogoutTheLoginSceneOpensWithoutARequest) {
    ASSERT_TRUE(launch("first_run.script"));
    // Set after the first run, so a complete sign-in is stored and only the logout mark differs
    // from a plain relaunch.
    preset("logout", "1");
    const auto run = launch("logged_out.script");
    ASSERT_TRUE(run) << run;
    // The one refresh is the login button's; the launch sent none.
    EXPECT_EQ(requests("/api/getOldToken"), 1);
    EXPECT_EQ(requests("/api/getWXToken"), 1);
}

TEST_F(ShellJourney, ServerDownAtLaunchOpensTheLoginSceneWithAToast) {
    ASSERT_TRUE(launch("first_run.script"));
    // The first run needs the server to store a sign-in; only with one stored does the next launch
    // have something to refresh.
    stopServer();
    const auto run = launch("server_down.script");
    ASSERT_TRUE(run) << run;
    EXPECT_EQ(setting("logout"), "0") << "a failed refresh changes nothing stored";
}

TEST_F(ShellJourney, ARefusedStoredSignInGoesThroughWeChatFromTheSplash) {
    preset("firstLogin", "1");
    // No script has run before, so these presets are all the app finds. The server does not know
    // this openid: the one refresh is refused, and one WeChat sign-in replaces the stored value.
    preset("openid", "o-nobody-knows");
    preset("token", "stale");
    const auto run = launch("wechat_at_launch.script");
    ASSERT_TRUE(run) << run;
    EXPECT_EQ(requests("/api/getOldToken"), 1);
    EXPECT_EQ(requests("/api/getWXToken"), 1);
    EXPECT_NE(setting("openid"), "o-nobody-knows");
}

TEST_F(ShellJourney, AFailedWeChatSignInAtLaunchEndsOnTheLoginScene) {
    preset("firstLogin", "1");
    preset("openid", "o-nobody-knows");
    // The sign-in service is somewhere nothing listens.
    std::ofstream(dir() / "net.conf", std::ios::app) << "wx_host = https://127.0.0.1:1\n";
    // The line added to net.conf is on disk by now, as the temporary stream closed at the end of
    // its statement. Append mode kept the settings already there.
    const auto run = launch("wechat_fails_at_launch.script");
    ASSERT_TRUE(run) << run;
    EXPECT_EQ(setting("openid"), "o-nobody-knows");
}

TEST_F(ShellJourney, DecliningOrClosingTheNoticeLeavesTheApp) {
    // The second script starts from what the first left behind, so it meets the notice again only
    // because leaving stores no firstLogin.
    for (const char* script : {"decline_notice.script", "close_notice.script"}) {
        SCOPED_TRACE(script);
        const auto run = launch(script);
        // EXPECT and not ASSERT, so the second script is tried even when the first fails.
        EXPECT_TRUE(run) << run;
        EXPECT_EQ(setting("firstLogin"), "");
    }
}

// Here and in the next two tests the script holds all the checks, and its result carries the
// report printed on failure.
TEST_F(ShellJourney, DocumentsOpenFromTheLoginLinksAndReturnThere) {
    const auto run = launch("documents.script");
    EXPECT_TRUE(run) << run;
}

TEST_F(ShellJourney, BackOnTheLoginSceneLeavesTheApp) {
    const auto run = launch("back_exits_login.script");
    EXPECT_TRUE(run) << run;
}

TEST_F(ShellJourney, TheMainMenuExitDialogAndWhereItsButtonsLead) {
    // Stores a sign-in beforehand, so the script can begin at the main menu and not with the
    // notice and login.
    signIn();
    const auto run = launch("main_menu.script");
    EXPECT_TRUE(run) << run;
}

}  // namespace
