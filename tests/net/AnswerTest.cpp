/*
 * Checks how a server reply becomes an Answer and how its members are read. Text goes in through
 * parse(), or a whole HTTP response through read(), and operator[] then hands out JsonViews that
 * can be chained. Bad input shows as accepted() being false, a view that does not exist, or an
 * empty value.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/Answer.h"

namespace {

// status() falls back to 0 for whatever is not an integer, so 0 can mean a refusal or a reply
// without a usable status. Another integer, such as 2, is kept but still not accepted.
TEST(Answer, OnlyAnObjectWithIntegerStatusOneIsAccepted) {
    struct Case {
        const char* body;
        bool accepted;
        int status;
    };
    const Case cases[] = {
        {R"({"status":1})", true, 1},
        {R"({"status":0,"user":{}})", false, 0},
        {R"({"status":2})", false, 2},
        {R"({"status":"1"})", false, 0},  // a string is not the integer 1
        {R"({"status":1.0})", false, 0},
        {R"({"status":true})", false, 0},
        {R"({"user":{"id":3}})", false, 0},
        {R"([{"status":1}])", false, 0},  // an array at the root
        {R"("status")", false, 0},
        {"<html>502 Bad Gateway</html>", false, 0},
        {R"({"status":1} trailing)", false, 0},
        {R"({"status":1)", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        const net::Answer answer = net::Answer::parse(c.body);
        EXPECT_EQ(answer.accepted(), c.accepted) << c.body;
        EXPECT_EQ(answer.status(), c.status) << c.body;
    }
}

TEST(Answer, MissingMembersReadAsEmptyValues) {
    const net::Answer answer =
        net::Answer::parse(R"({"status":1,"user":{"id":"7","token":5},"list":[1,"a"]})");
    ASSERT_TRUE(answer.accepted());
    const net::JsonView user = answer["user"];
    EXPECT_EQ(user.getInt("id"), 0);  // wrong type reads empty
    EXPECT_EQ(user.getString("token"), "");
    EXPECT_EQ(user.getString("uname"), "");  // missing
    // A lookup on a missing view gives another missing view, so a chain needs no check at every
    // step.
    EXPECT_EQ(answer["none"]["deeper"].getInt("x"), 0);
    EXPECT_EQ(answer["list"].size(), 2u);
    EXPECT_EQ(answer["list"].at(0).asInt(), 1);
    EXPECT_EQ(answer["list"].at(1).asString(), "a");
    EXPECT_FALSE(answer["list"].at(9).exists());
    EXPECT_EQ(answer["user"].size(), 0u);  // an object is not an array
    EXPECT_EQ(answer.root().getInt("status"), 1);
}

TEST(Answer, FailedTransferIsNotDeliveredWhateverTheBody) {
    platform::HttpResponse response;
    response.succeeded = false;
    // On its own this body would be accepted; the failed transfer overrides it.
    response.body = R"({"status":1})";
    const net::Answer answer = net::Answer::read(response);
    EXPECT_FALSE(answer.delivered());
    EXPECT_FALSE(answer.accepted());
}

TEST(Answer, NestingDeeperThanTheLimitIsRefusedWithoutCrashing) {
    // nested(3) gives "[[[]]]", so `depth` is the number of arrays inside one another.
    const auto nested = [](unsigned depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    EXPECT_TRUE(net::Answer::parse(nested(net::Answer::kMaxDepth)).root().isArray());
    EXPECT_FALSE(net::Answer::parse(nested(net::Answer::kMaxDepth + 1)).root().exists());
    EXPECT_FALSE(net::Answer::parse(nested(1'000'000)).root().exists());
}

}  // namespace

namespace {

// The Answer is a temporary that dies at the end of its statement, so the view has to keep the
// parsed data alive itself; otherwise getString() would read freed memory.
TEST(Answer, ViewOutlivesTheAnswerItCameFrom) {
    // Handlers write `auto user = Answer::read(response)["user"];` without keeping the answer.
    const net::JsonView user = net::Answer::parse(R"({"status":1,"user":{"token":"t"}})")["user"];
    EXPECT_EQ(user.getString("token"), "t");
}

}  // namespace
