// The tab container's pages and dialogs against a small stand-in server: where the home rows
// lead, what the account page does with the answers it gets (good, refused, hostile), and
// how an account cancellation that fails leaves everything as it was.
#include <gtest/gtest.h>

#include <mutex>

#include "app/MainTab.h"
#include "app/Tab1.h"
#include "app/core/ComingSoon.h"
#include "app/core/NodePath.h"
#include "app/driver/Screen.h"
#include "net/LibraryCategories.h"
#include "platform/controls/ListView.h"
#include "tests/app/AppFixture.h"
#include "tests/support/LocalServer.h"
#include "tests/support/PictureBytes.h"

namespace app::testing {
namespace {

std::string pngOf(int width, int height) {
    return tavlon_test::pictureBytes(width, height, tavlon_test::PictureFormat::Png);
}

// The app runs against three routes whose bodies are plain strings, which a test swaps through
// answers() before it opens a tab or presses a button. SetUp leaves the app launched and a user
// stored, but no tab open yet.
class TabsTest : public AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        auto answer = [this](const char* what) {
            return [this, what](const httplib::Request&, httplib::Response& res) {
                // Held until the body has been copied into the response, so a test replacing the
                // strings cannot change one halfway through.
                std::lock_guard lock(mutex_);
                // Building a string makes this compare the text; two bare pointers would compare
                // addresses.
                const std::string& body = what == std::string("profile") ? profile_ : cancel_;
                res.set_content(body, "application/json");
            };
        };
        server_.routes().Post("/api/getUserInfo", answer("profile"));
        server_.routes().Post("/api/cancelAccount", answer("cancel"));
        server_.routes().Get("/head.png", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(head_, "image/png");
        });
        ASSERT_TRUE(server_.start());
        net::NetConfig config;
        config.serverBaseUrl = server_.base();
        launch(540, 960, config);
        // Stored only after the launch: an open id present at the start, with logout at "0", would
        // make the shell ask for a token refresh, and this server has no route for that.
        for (const auto& [key, value] : {std::pair{"openid", "o-1"},
                                         {"token", "t-1"},
                                         {"uid", "7"},
                                         {"uname", "棋友乙"},
                                         {"headimg", ""},
                                         {"logout", "0"}})
            store_.setString(key, value);
    }
    // Replaces all three answers under one lock, so no request sees a mix of old and new within a
    // string. Nothing falls back to the defaults; an empty argument becomes an empty body.
    void answers(std::string profile, std::string cancel, std::string head) {
        std::lock_guard lock(mutex_);
        profile_ = std::move(profile);
        cancel_ = std::move(cancel);
        head_ = std::move(head);
    }
    void openTab(int tab) {
        // The container takes its starting tab from the store, counted from 0, so this must come
        // before the scene change: 0 is the home page and 4 the account page.
        store_.setString("curLayerPos", std::to_string(tab));
        ctx().go("MainTab");
        frames(2);
        ASSERT_EQ(sceneName(), "MainTab");
    }
    bool shows(std::string_view text) {
        return driver::showsText(*scene(), VisibleArea::of(*director_), text);
    }
    // False both for a node that does not exist and for one that exists but is not on screen.
    bool showsNode(std::string_view path) {
        platform::Node* node = findNode(*scene(), path);
        return node != nullptr && driver::showsOnScreen(*node, VisibleArea::of(*director_));
    }
    // Touches the place where the node is instead of calling it, so anything lying over it that
    // takes touches gets the tap.
    void press(std::string_view path) {
        platform::Node* node = findNode(*scene(), path);
        ASSERT_NE(node, nullptr) << path;
        tap(driver::worldCentre(*node));
    }
    // Looks for the topmost touchable node, because tags are not unique across a scene: with a
    // dialog open, its button is found before one with the same tag beneath it.
    void pressTag(int tag) {
        platform::Node* item = driver::topmost(
            *scene(), VisibleArea::of(*director_),
            [tag](platform::Node& n) { return n.tag() == tag && driver::isTouchable(n); });
        ASSERT_NE(item, nullptr) << tag;
        tap(driver::worldCentre(*item));
    }
    // Frames until the server's answers are in and the tick has shown them.
    void settle() {
        // Returns at once when no request is under way, so the action that sends one has to come
        // first. A time-out is not reported here but fails the caller's checks.
        frameUntil([] { return platform::HttpClient::getInstance().pendingCount() == 0; });
        frames(12);
    }

    // Guards the three answers below, which the test writes and the server's threads read.
    std::mutex mutex_;
    std::string profile_ = R"({"status":1,"user":{"study":0}})";
    std::string cancel_ = R"({"status":1})";
    std::string head_;
    // Last, so it is the first to go: it stops only after its handlers, which read the
    // answers above, are done.
    tavlon_test::LocalServer server_;
};

TEST_F(TabsTest, EachHomeRowOpensItsCategorysListFromTheTop) {
    for (std::size_t row = 0; row < Tab1::kRowCategories.size(); ++row) {
        const int id = Tab1::kRowCategories[row];
        SCOPED_TRACE("category " + std::to_string(id));
        store_.setString("folder", "7");  // left by an earlier visit
        store_.setString("posCblY", "-340.5");
        openTab(0);
        auto* list = dynamic_cast<platform::ListView*>(findNode(*scene(), "categories"));
        ASSERT_NE(list, nullptr);
        const auto rows = driver::selectableRows(*list);
        ASSERT_EQ(rows.size(), 12u) << "the decoration row is not one of them";
        // The row's place in the list is looked up because the decoration row takes a place too,
        // so it can differ from the loop's number. Both halves put the middle of the row at the
        // middle of the view, where a tap can reach it.
        list->jumpToItem(static_cast<std::size_t>(list->getIndex(rows[row])), {0.5f, 0.5f},
                         {0.5f, 0.5f});
        // Lets the jump take effect before the row's position is read for the tap.
        frames(1);
        tap(driver::worldCentre(*driver::touchablePart(*rows[row])));
        frames(2);
        // The list scenes are not registered in this test, so the placeholder opens and keeps the
        // name that was asked for. A tap that led nowhere gives null here.
        const auto* next = dynamic_cast<const ComingSoon*>(scene());
        ASSERT_NE(next, nullptr) << sceneName();
        const bool folders = net::findCategory(id)->hasFolders;
        EXPECT_EQ(next->wanted(), folders ? "FolderMenu" : "CblMenu");
        // The expected scene comes from the category table itself, so this pins the table too:
        // only categories 1 and 8 have folders.
        EXPECT_EQ(folders, id == 1 || id == 8);
        EXPECT_EQ(store_.getString("cblType"), std::to_string(id));
        EXPECT_EQ(store_.getString("folder"), "0");
        EXPECT_EQ(store_.getString("posCblY"), "1000");
        EXPECT_EQ(store_.getString("posFolderY"), "1000");
    }
}

TEST_F(TabsTest, TheAccountPageShowsOnlyWhatDecodesAsAHeadPictureAndAGoodProfile) {
    // A null study text means the label has to stand without a number. The profile and the picture
    // are judged apart: with a study time of 3, the minutes still show when the picture is
    // rejected.
    const struct {
        const char* what;
        std::string profile;
        std::string head;
        std::string address;  // "" for the stand-in server's /head.png
        const char* study;
        bool picture;
    } cases[] = {
        {"a profile and a picture", R"({"status":1,"user":{"study":95}})", pngOf(132, 132), "",
         "累计学习： 95分钟", true},
        {"no study yet", R"({"status":1,"user":{"study":0}})", pngOf(64, 64), "",
         "累计学习： 0分钟", true},
        {"a refused profile, bytes that are no picture", R"({"status":-1})", "not a picture", "",
         nullptr, false},
        {"a body that is no answer, a picture claiming a huge size", "<html>",
         [] {
             std::string png = pngOf(8, 8);
             // A PNG's width is four bytes from offset 16, highest first. Changing the first turns
             // 8 into 0x7f000008, or 2130706440, while the file itself stays tiny.
             png[16] = '\x7f';  // the header's width, now some two thousand million pixels
             return png;
         }(),
         "", nullptr, false},
        {"a picture over the size cap", R"({"status":1,"user":{"study":3}})",
         pngOf(8, 8) + std::string(net::ServerApi::kHeadPictureMaxBytes, '\0'), "",
         "累计学习： 3分钟", false},
        {"an address that is no web address", R"({"status":1,"user":{"study":3}})", pngOf(8, 8),
         "file:///etc/hostname", "累计学习： 3分钟", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers(c.profile, R"({"status":1})", c.head);
        // Has to be stored before the tab opens, as the page takes the address from there.
        store_.setString("headimg", c.address.empty() ? server_.url("/head.png") : c.address);
        openTab(4);
        EXPECT_TRUE(shows("棋友乙")) << "the stored nickname at once";
        settle();
        // With no usable profile the unit must be missing as well, so a made-up "0" minutes would
        // fail.
        EXPECT_TRUE(c.study ? shows(c.study) : shows("累计学习： ") && !shows("分钟"));
        EXPECT_EQ(showsNode("headimg"), c.picture);
    }
}

TEST_F(TabsTest, ACancellationThatFailsKeepsTheAccountAndTheDialogAndSaysWhy) {
    answers(R"({"status":1,"user":{"study":0}})", R"({"status":-1,"msg":"sign-in required"})", "");
    openTab(4);
    settle();
    press("cancel");
    frames(2);
    ASSERT_TRUE(showsNode("canceldialog"));
    // 72 is the tag of the dialog's confirming button, 56 that of its cancel button.
    pressTag(72);
    settle();
    EXPECT_TRUE(shows("注销失败"));
    EXPECT_TRUE(showsNode("canceldialog"));
    EXPECT_EQ(store_.getString("token"), "t-1");
    EXPECT_EQ(store_.getString("logout"), "0");

    // The same open dialog is used again, which also shows that a refusal leaves its button
    // working.
    server_.stop();  // no answer at all this time
    pressTag(72);
    frameUntil([&] { return shows("网络连接失败"); });
    EXPECT_TRUE(shows("网络连接失败，账号未注销"));
    EXPECT_TRUE(showsNode("canceldialog"));
    EXPECT_EQ(store_.getString("openid"), "o-1");
    // About 3.3 seconds at 60 frames a second, well past the 1.5 seconds within which a confirmed
    // cancellation leaves for the login scene.
    frames(200);
    EXPECT_EQ(sceneName(), "MainTab") << "nothing leaves for the login scene";
}

TEST_F(TabsTest, ACancellationTheServerConfirmsForgetsTheSignInThenOpensTheLoginScene) {
    // Progress kept on the device, planted here so that the check for empty values has something
    // to find if it is not wiped.
    store_.setString("gameStr", "1,3|2,1");
    store_.setString("endUnsent", "17");
    store_.setString("endHints", "1,3,2");
    openTab(4);
    settle();
    press("cancel");
    frames(2);
    pressTag(72);
    // Its last 12 frames are only 0.2 seconds, so the message is still up and the page has not
    // been left yet.
    settle();
    EXPECT_TRUE(shows("已注销！"));
    for (const char* key :
         {"openid", "token", "uid", "uname", "headimg", "gameStr", "endUnsent", "endHints"})
        EXPECT_EQ(store_.getString(key), "") << key;
    // Set to "1", not emptied like the keys above.
    EXPECT_EQ(store_.getString("logout"), "1");
    pressTag(56);  // the dialog's cancel does not bring back a page of an account now gone
    frames(2);
    EXPECT_TRUE(showsNode("canceldialog"));
    frames(90);  // 1.5 s
    EXPECT_EQ(sceneName(), "LoginScene");
}

}  // namespace
}  // namespace app::testing
