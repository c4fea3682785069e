/*
 * Checks the rules for network settings and the way they are gathered. parseNetConfig() turns text
 * into a NetConfig, loadNetConfig() lays environment values over those of a file and over the
 * defaults, and checkNetConfig() judges the outcome. The check functions return an error text that
 * is empty when the value is good, while parsing and loading return either a config or an error. A
 * setting that breaks a rule therefore stops the load with a message instead of surfacing at the
 * first request.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "net/NetConfig.h"

namespace {

// The port runs from 1 to 65535 without a leading zero, and an address has exactly four parts of
// at most 255. A trailing slash is refused as strictly as a path.
TEST(NetConfig, ServerBaseUrlIsHttpIpv4WithAnOptionalPortAndNothingAfter) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1", true},
        {"http://192.168.1.20:8080", true},
        {"http://10.0.0.1:65535", true},
        {"https://127.0.0.1", false},     // plain HTTP only
        {"http://127.0.0.1/", false},     // trailing slash
        {"http://127.0.0.1/api", false},  // path
        {"http://127.0.0.1:", false},     // empty port
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1:08080", false},
        {"http://127.0.0.256", false},
        {"http://127.0.0", false},
        {"http://127.0.0.1.5", false},
        {"http://010.0.0.1", false},       // leading zero reads as octal elsewhere
        {"http://localhost:8080", false},  // a host name, not an IPv4 address
        {"http://127.0.0.1:80?x=1", false},
        {"http://user@127.0.0.1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string error = net::checkServerBaseUrl(c.url);
        EXPECT_EQ(error.empty(), c.ok) << c.url << ": " << error;
        if (!c.ok) {
            // The https row does not contain this text itself, so a message that merely repeated
            // the URL would fail here.
            EXPECT_NE(error.find("http://"), std::string::npos) << "the message says the rule";
        }
    }
}

// Unlike the server's base URL, this one has to be https and may be a host name, with or without a
// port. A label may be neither empty, as in "a..b", nor begin with a hyphen.
TEST(NetConfig, WeChatHostIsHttpsWithoutPath) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://127.0.0.1:8443", true},
        {"https://oauth.example.org", true},
        {"http://oauth.example.org", false},
        {"https://oauth.example.org/", false},
        {"https://oauth.example.org/sns", false},
        {"https://-bad.example.org", false},
        {"https://a..b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::checkWeChatHost(c.url).empty(), c.ok) << c.url;
    }
}

// The share and rating pages, and any address that came from outside before it is fetched.
TEST(NetConfig, AWebAddressIsHttpOrHttpsWithAHostAndNoBlanks) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"https://tavlon.example/share?from=app", true},
        {"HTTPS://thirdwx.example/mmopen/132", true},
        {"http://a", true},
        {"https://", false},
        {"https:///path", false},
        {"ftp://tavlon.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://tavlon.example/a b", false},
        {"https://tavlon.example/\n", false},
        {"tavlon.example", false},
        {"", false},
    };
    // The scheme is matched without regard to case, and a path or query is allowed here, which the
    // two host checks above refuse.
    for (const auto& c : cases) EXPECT_EQ(net::isWebAddress(c.url), c.ok) << c.url;
}

TEST(NetConfig, DefaultsPassAndBadIdentitiesAreRefused) {
    EXPECT_EQ(net::checkNetConfig({}), "");

    // Each config from here on changes one field of the defaults, which have just passed, so an
    // error can come from that field alone.
    net::NetConfig shortId;
    shortId.appId = "wx123";
    EXPECT_NE(net::checkNetConfig(shortId).find("AppID"), std::string::npos);

    net::NetConfig badSecret;
    // It has the right length of 32, so the upper-case letters are what is refused. The message
    // has to name the field without quoting its value.
    badSecret.appSecret = "0123456789ABCDEF0123456789abcdef";  // upper case
    const std::string error = net::checkNetConfig(badSecret);
    EXPECT_NE(error.find("secret"), std::string::npos);
    EXPECT_EQ(error.find(badSecret.appSecret), std::string::npos) << "the secret was repeated";

    net::NetConfig goodSecret;
    goodSecret.appSecret = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(net::checkNetConfig(goodSecret), "");

    net::NetConfig missingCa;
    missingCa.caFile = "/nonexistent/ca.pem";
    EXPECT_NE(net::checkNetConfig(missingCa).find("/nonexistent/ca.pem"), std::string::npos);

    // A name the system refuses to look up is a missing file, not an exception.
    net::NetConfig overlongCa;
    // One path component of 5000 characters is over the usual file system limit, so the lookup
    // itself fails instead of answering "not found". An existence test that throws on such errors
    // would let an exception escape from the check.
    overlongCa.caFile = "/" + std::string(5000, 'c');
    EXPECT_NE(net::checkNetConfig(overlongCa).find("does not exist"), std::string::npos);
}

TEST(NetConfig, FileThenEnvironmentOverDefaults) {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes that run at the same time from writing to one another's
    // file.
    const auto file = (dir / ("tavlon-net-" + std::to_string(::getpid()) + ".conf")).string();
    {
        // The stream lives in its own block so that the text is flushed and the file closed before
        // loadNetConfig() reads it. The lines mix spacing around the equals sign, a blank line, a
        // comment and a CRLF ending; the secret must come out without its carriage return.
        std::ofstream out(file);
        out << "# local servers\n"
               "server_url = http://127.0.0.1:9000\n"
               "\n"
               "wx_secret=0123456789abcdef0123456789abcdef\r\n"
               "share_url = https://tavlon.example/share\n"
               "rate_url = https://market.example/tavlon\n"
               "nickname = 老 王\n";
    }
    // std::less<> lets find() take the string_view that the lookup receives; with the default
    // comparator that call would not compile.
    const std::map<std::string, std::string, std::less<>> env = {
        {"TAVLON_SERVER_URL", "http://10.1.2.3:7000"}, {"TAVLON_NICKNAME", "小 李 "}};
    // nullopt means that the variable is not set, which leaves the value from the file, or else
    // the default, in force.
    const net::EnvLookup lookup = [&](std::string_view name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    const auto loaded = net::loadNetConfig(file, lookup);
    // Removed before the assertion, which would leave the function on failure and the file on
    // disk.
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->serverBaseUrl, "http://10.1.2.3:7000");
    EXPECT_EQ(loaded->appSecret, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(loaded->sharePage, "https://tavlon.example/share");
    EXPECT_EQ(loaded->ratePage, "https://market.example/tavlon");
    // Neither the file nor the environment names this host, so the default has to survive both
    // layers.
    EXPECT_EQ(loaded->weChatHost, net::NetConfig{}.weChatHost);
    EXPECT_EQ(loaded->nickname, "小 李") << "the environment wins, trimmed";
}

// The keys `appid` and `secret` are understood as well as `wx_secret` in the test above, and both
// secret keys fill appSecret. Parsing on its own reads no environment, and the result is passed to
// checkNetConfig() as a separate step.
TEST(NetConfig, ReadsTheSignInServiceSettingsFileAsItStands) {
    const auto parsed = net::parseNetConfig(
        "# Development sign-in service: AppID and app secret.\n"
        "appid=wx0123456789abcdef\nsecret=fedcba9876543210fedcba9876543210\n");
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->appId, "wx0123456789abcdef");
    EXPECT_EQ(parsed->appSecret, "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(net::checkNetConfig(parsed.value()), "");
}

TEST(NetConfig, MalformedSettingsAreRefusedAtStartUp) {
    const net::EnvLookup none = [](std::string_view) { return std::optional<std::string>(); };
    EXPECT_FALSE(net::loadNetConfig("/nonexistent/tavlon.conf", none));

    const auto unknown = net::parseNetConfig("server_url = http://127.0.0.1\nserverurl = x\n");
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().find("line 2"), std::string::npos) << unknown.error();
    EXPECT_FALSE(net::parseNetConfig("just words\n"));

    // A value from the environment has to pass the same URL rule as any other, and the reason
    // given by the check has to reach the error of the load.
    const net::EnvLookup badUrl = [](std::string_view name) -> std::optional<std::string> {
        if (name == "TAVLON_SERVER_URL") return "http://127.0.0.1:8080/";
        return std::nullopt;
    };
    const auto refused = net::loadNetConfig("", badUrl);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("trailing slash"), std::string::npos) << refused.error();
}

}  // namespace
