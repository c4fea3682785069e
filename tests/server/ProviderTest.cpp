// The game server with another sign-in provider that is broken or hostile: its answers are
// read with caps on size and nesting and a deadline, so the worst it can do is refuse a
// sign-in.
#include <chrono>

#include "../support/HostileHttpServer.h"
#include "ServerFixture.h"
#include "server/RemoteVerifier.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;
using tavlon_test::HostileAnswer;
using tavlon_test::HostileHttpServer;

platform::HttpClientOptions quickLimits() {
    platform::HttpClientOptions limits = RemoteVerifier::defaultLimits();
    limits.deadlineSeconds = 2;
    return limits;
}

TEST(RemoteVerifierTest, OnlyAWellFormedYesConfirmsAndNoAnswerCanHurt) {
    struct Case {
        const char* name;
        HostileAnswer answer;
        bool confirms;
    };
    const Case cases[] = {
        {"an honest yes", {R"({"errcode":0,"errmsg":"ok"})"}, true},
        {"an honest no", {R"({"errcode":40001,"errmsg":"invalid credential"})"}, false},
        {"errcode as text", {R"({"errcode":"0"})"}, false},
        {"no errcode", {R"({"errmsg":"ok"})"}, false},
        {"not JSON", {"<html>ok</html>"}, false},
        {"nested three million deep", {std::string(3'000'000, '[')}, false},
        {"a body without end", {std::string(64 * 1024, ' '), {}, true}, false},
        {"a yes one byte every 100 ms", {std::string(100, ' ') + R"({"errcode":0})", 100ms}, false},
    };
    HostileHttpServer provider({});
    ASSERT_TRUE(provider.start());
    const RemoteVerifier verifier(provider.base(), "", quickLimits());
    for (const Case& c : cases) {
        provider.setAnswer(c.answer);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(verifier.confirms("token", "o-open-id"), c.confirms) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << c.name;
    }
}

// The same through the endpoint that needs no sign-in: the server answers, and goes on.
class HostileProviderTest : public EndpointFixture {
  protected:
    const AccessTokenVerifier& verifier() const override { return remote_; }
    HostileHttpServer provider_{{std::string(3'000'000, '[')}};
    bool started_ = provider_.start();
    RemoteVerifier remote_{provider_.base(), "", quickLimits()};
};
TAVLON_ON_EVERY_BACKEND(HostileProviderTest);

TEST_P(HostileProviderTest, SignInIsRefusedAndTheServerKeepsServing) {
    ASSERT_TRUE(started_);
    const std::string body = "openid=o-someone&uname=x&headimg=&access_token=t";
    EXPECT_EQ(statusOf(call("/api/getWXToken", body)), kStatusSignInRefused);
    provider_.setAnswer({std::string(64 * 1024, ' '), {}, true});
    EXPECT_EQ(statusOf(call("/api/getWXToken", body)), kStatusSignInRefused);
    provider_.setAnswer({R"({"errcode":0})"});
    EXPECT_EQ(statusOf(call("/api/getWXToken", body)), 1);
    EXPECT_EQ(provider_.requests(), 3);
}

}  // namespace
}  // namespace server::testing
