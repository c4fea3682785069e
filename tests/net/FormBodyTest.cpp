/*
 * Checks that form values are percent-encoded and joined, each behind a prefix that is copied as
 * it stands.
 */
#include <gtest/gtest.h>

#include "net/FormBody.h"

namespace {

// Encoding works on UTF-8 bytes, so 象 becomes the three groups %E8%B1%A1. A space turns into +,
// which is why a real + has to go out as %2B.
TEST(FormEncode, KeepsUnreservedAndEncodesEverythingElse) {
    struct Case {
        const char* value;
        const char* encoded;
    };
    const Case cases[] = {
        {"oXyZ-09_a.b~c", "oXyZ-09_a.b~c"},  // a plain open id goes out unchanged
        {"a&b", "a%26b"},
        {"k=v", "k%3Dv"},
        {"1+1", "1%2B1"},
        {"100%", "100%25"},
        {"two words", "two+words"},
        {"象棋", "%E8%B1%A1%E6%A3%8B"},
        {"http://x/a?b=1#c", "http%3A%2F%2Fx%2Fa%3Fb%3D1%23c"},
        {"\n\t", "%0A%09"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(net::formEncode(c.value), c.encoded) << c.value;
}

TEST(FormBody, ConcatenatesPrefixesAndEncodedValuesInOrder) {
    net::FormBody body;
    body.add("&uid=", "42").add("&name=", "a&b=c").add("&pgno=", 0).add("&big=", -1234567890123LL);
    EXPECT_EQ(body.text(), "&uid=42&name=a%26b%3Dc&pgno=0&big=-1234567890123");
}

}  // namespace
