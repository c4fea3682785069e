// The app's reading of game-server and sign-in answers. Any body must read as an answer whose
// every member can be looked at; a sign-in answer is stored only when accepted, exactly as it
// reads, and the next requests built from the stored values must reach the game server's form
// reader as the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "net/Answer.h"
#include "net/ServerApi.h"
#include "net/SignIn.h"
#include "platform/KeyValueStore.h"
#include "server/Form.h"

namespace {

// Looks at every value the way handlers do, without recursion; a view must never claim more
// elements than it yields.
void walk(const net::JsonView& root) {
    std::vector<net::JsonView> work{root};
    while (!work.empty()) {
        const net::JsonView v = work.back();
        work.pop_back();
        v.asInt();
        v.asString();
        v.asBool();
        for (const char* member : {"status", "data", "user", "list", "id", "token", "name"}) {
            const net::JsonView child = v[member];
            if (child.isObject() || child.isArray())
                work.push_back(child);
            else
                child.asString();
        }
        if (v.isArray()) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                const net::JsonView item = v.at(i);
                FUZZ_CHECK(item.exists());
                if (item.isObject() || item.isArray()) work.push_back(item);
            }
            FUZZ_CHECK(!v.at(v.size()).exists());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const net::Answer answer = net::Answer::parse(body);
    FUZZ_CHECK(answer.delivered());
    walk(answer.root());
    // What the WeChat bridge reads from its two answers.
    answer.root().getString("access_token");
    answer.root().getString("headimgurl");

    platform::MemoryStore store;
    const platform::HttpResponse response{"", true, 200, body, ""};
    const net::SignInResult result = net::acceptSignIn(response, store, true);
    if (result != net::SignInResult::SignedIn) {
        FUZZ_CHECK(result == net::SignInResult::Refused && !answer.accepted());
        FUZZ_CHECK(store.getString(net::kKeyToken).empty() &&
                   store.getString(net::kKeyLogout).empty());
        return 0;
    }
    FUZZ_CHECK(answer.accepted());
    const net::SignIn signIn = net::readSignIn(answer["user"]);
    FUZZ_CHECK(store.getString(net::kKeyUid) == signIn.uid);
    FUZZ_CHECK(store.getString(net::kKeyToken) == signIn.token);
    FUZZ_CHECK(store.getString(net::kKeyOpenid) == signIn.openid);
    FUZZ_CHECK(store.getString(net::kKeyLogout) == "0");

    const net::ServerApi api("http://127.0.0.1:8080", store);
    const server::Form refresh =
        server::Form::parse(api.getOldToken().http.body);
    FUZZ_CHECK(refresh.text("openid") == signIn.openid);
    const server::Form info = server::Form::parse(api.getUserInfo().http.body);
    FUZZ_CHECK(info.text("uid") == signIn.uid);
    const server::Form wx = server::Form::parse(
        api.getWXToken(signIn.openid, signIn.uname, signIn.headimg, signIn.token).http.body);
    FUZZ_CHECK(wx.text("uname") == signIn.uname && wx.text("headimg") == signIn.headimg &&
               wx.text("access_token") == signIn.token);
    return 0;
}
