// The server's command line: --help wherever it stands, and the errors that keep the
// server from starting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/Options.h"

namespace server {
namespace {

// Runs the option parser on made-up command lines and checks both outcomes: the values of an
// accepted line, and a piece of the message of a refused one. The tests go through parse, which
// puts a program name in front, where main's argv has it, and passes pointers into its own copy of
// the arguments. The name goes in before the pointers are taken, because an insertion moves the
// strings.
board::Parsed<Options> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tavlon-server");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, HelpWinsWhereverItStands) {
    // The flag stands alone, after a command, after a complete option and after an unknown one;
    // the last row shows that help outranks the error --bogus gives below.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"-h"}, {"import", "--help"}, {"--port", "0", "--help"}, {"--bogus", "-h"}};
    for (const auto& args : cases) {
        const auto options = parse(args);
        ASSERT_TRUE(options) << args.front() << ": " << options.error();
        EXPECT_TRUE(options->help) << args.front();
    }
}

TEST(Options, NamesWhatItRefuses) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--port"}, "missing value after --port"},
        {{"--port", "70000"}, "bad option --port 70000"},
        {{"--signin-verify", "http://example.com"}, "bad option --signin-verify"},
        {{"--bogus", "1"}, "bad option --bogus 1"},
    };
    for (const auto& c : cases) {
        const auto options = parse(c.args);
        ASSERT_FALSE(options) << c.args.front();
        // A row holds part of the message, so the parser may say more around it.
        EXPECT_NE(options.error().find(c.error), std::string::npos) << options.error();
    }
    // The accepting side: port 0 passes although 70000 is refused above, and --log-requests takes
    // no value.
    const auto plain = parse({"--port", "0", "--log-requests"});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_FALSE(plain->help);
    EXPECT_EQ(plain->port, 0);
    EXPECT_TRUE(plain->logRequests);
}

// Clients are sent to this address for their faces: what is written out is the base alone,
// and anything a client could read otherwise (another scheme, a path, a user, a query) stops
// the start.
TEST(Options, SignInPublicUrlIsABaseAddressOrRefused) {
    const struct {
        const char* value;
        const char* written;  // null: refused
        const char* reason;
    } cases[] = {
        {"https://tavlon.example:9443", "https://tavlon.example:9443", ""},
        {"HTTP://lb.example/", "http://lb.example", ""},
        {"https://[::1]:8443", "https://[::1]:8443", ""},
        {"https://10.0.0.5", "https://10.0.0.5", ""},
        {"ftp://lb.example", nullptr, "http:// or https://"},
        {"https:/lb.example", nullptr, "http:// or https://"},
        {"lb.example:8443", nullptr, "http:// or https://"},
        {"https://", nullptr, "no host"},
        {"https://:8443", nullptr, "no host"},
        {"https://lb example", nullptr, "not a host name"},
        {"https://lb.example:70000", nullptr, "1 to 65535"},
        {"https://lb.example:0", nullptr, "1 to 65535"},
        {"https://lb.example:84x", nullptr, "1 to 65535"},
        {"https://kim@lb.example", nullptr, "user name"},
        {"https://lb.example/faces", nullptr, "path"},
        {"https://lb.example?a=1", nullptr, "query"},
        {"https://lb.example/#top", nullptr, "fragment"},
        {"https://lb.example\r\nX-Evil: 1", nullptr,
         "https://lb.example\\x0d\\x0aX-Evil: 1: it holds a control character"},
    };
    for (const auto& c : cases) {
        const auto options = parse({"--signin-public-url", c.value});
        // A null written selects the refusing branch; accepted rows leave reason empty because it
        // isn't read for them.
        if (c.written) {
            ASSERT_TRUE(options) << c.value << ": " << options.error();
            EXPECT_EQ(options->signInPublicUrl, c.written);
        } else {
            ASSERT_FALSE(options) << c.value << " was taken as " << options->signInPublicUrl;
            // The row with a line break expects the two bytes spelled out as \x0d\x0a, which keeps
            // the message on one line.
            EXPECT_NE(options.error().find(c.reason), std::string::npos) << options.error();
        }
    }
    const auto without = parse({"--port", "0"});
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(without->signInPublicUrl, "") << "no option: the service's own address";
}

}  // namespace
}  // namespace server
