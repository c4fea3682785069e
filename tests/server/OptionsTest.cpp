// The server's command line: --help wherever it stands, and the errors that keep the
// server from starting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/Options.h"

namespace server {
namespace {

board::Parsed<Options> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tavlon-server");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, HelpWinsWhereverItStands) {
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
        EXPECT_NE(options.error().find(c.error), std::string::npos) << options.error();
    }
    const auto plain = parse({"--port", "0", "--log-requests"});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_FALSE(plain->help);
    EXPECT_EQ(plain->port, 0);
    EXPECT_TRUE(plain->logRequests);
}

}  // namespace
}  // namespace server
