/*
 * Hands argument lists to the parser without starting the app and checks either the fields it
 * fills in or that it gives back no options at all.
 */
#include <gtest/gtest.h>

#include "app/program/ProgramOptions.h"

namespace {

using Args = std::vector<std::string>;

TEST(ProgramOptions, ReadsTheCommandLine) {
    const auto none = app::parseProgramOptions({});
    ASSERT_TRUE(none);
    // With no --size the frame falls back to 540x960, so an empty list is valid input, not an
    // error.
    EXPECT_EQ(none->width, 540);
    EXPECT_EQ(none->height, 960);
    EXPECT_FALSE(none->headless);

    const auto all = app::parseProgramOptions(
        {"--headless", "--size", "1080x1920", "--data-dir", "d", "--config", "c.conf", "--assets",
         "a", "--script", "s.script", "--shots", "out", "--timings"});
    ASSERT_TRUE(all) << all.error();
    EXPECT_TRUE(all->headless);
    EXPECT_EQ(all->width, 1080);
    EXPECT_EQ(all->height, 1920);
    EXPECT_EQ(all->dataDir, "d");
    EXPECT_EQ(all->config, "c.conf");
    EXPECT_EQ(all->assets, "a");
    EXPECT_EQ(all->script, "s.script");
    EXPECT_EQ(all->shots, "out");
    EXPECT_TRUE(all->timings);
}

TEST(ProgramOptions, RefusesWhatItCannotRead) {
    // The lists cover a missing or empty value, an unknown option, and sizes that are not two
    // usable numbers around one "x": no "x", a zero width, no height, a width of 99999, a third
    // part.
    const Args bad[] = {
        {"--size"},        {"--size", "540"},       {"--size", "0x960"},
        {"--size", "54x"}, {"--size", "99999x960"}, {"--size", "540x960x1"},
        {"--script"},      {"--config", ""},        {"--frobnicate"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        EXPECT_FALSE(app::parseProgramOptions(args));
    }
}

}  // namespace
