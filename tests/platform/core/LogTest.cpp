/*
 * Checks that logged values are masked according to their name, and that lines reach standard
 * error with level letter and tag.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

TEST(Log, SecretsAreMaskedAndOrdinaryValuesShown) {
    struct Case {
        const char* name;
        const char* value;
        const char* shown;
    };
    // Case does not matter and a longer name may contain the secret word, yet "tokenizer_level"
    // stays readable. An empty secret shows as empty, not as stars.
    for (const Case c : {Case{"token", "abc123", "***"}, Case{"Token", "abc", "***"},
                         Case{"wxAppSecret", "s3cr3t", "***"}, Case{"SECRET_KEY", "k", "***"},
                         Case{"Authorization", "Bearer x", "***"}, Case{"token", "", ""},
                         Case{"uname", "棋手", "棋手"}, Case{"tokenizer_level", "3", "3"}}) {
        EXPECT_EQ(loggable(c.name, c.value), c.shown) << c.name;
    }
}

TEST(Log, WritesTaggedLinesToStandardError) {
    ::testing::internal::CaptureStderr();
    logDebug("main", "started ", 3, " parts");
    logWarning("net", "slow");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "D/main: started 3 parts\nW/net: slow\n");
}

}  // namespace
}  // namespace platform
