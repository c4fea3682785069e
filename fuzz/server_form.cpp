// The game server's form body reader and its strict integers, against the app's form encoder:
// any value the app encodes must reach the server as the same bytes, and an integer the server
// accepts must be the decimal text it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "net/FormBody.h"
#include "server/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const server::Form form = server::Form::parse(text);
    for (const char* key : {"openid", "uid", "pgno", "uname"}) {
        form.text(key);
        form.integer(key);
    }
    FUZZ_CHECK(server::formDecode(text).size() <= text.size());

    if (const auto n = server::parseInteger(text)) {
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
        FUZZ_CHECK(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
        FUZZ_CHECK(server::parseInteger(std::to_string(*n)) == n);
    }

    const std::string encoded = net::formEncode(text);
    FUZZ_CHECK(server::formDecode(encoded) == text);
    const std::string body = net::FormBody().add("&uid=", 7).add("&openid=", text).text();
    const server::Form sent = server::Form::parse(body);
    FUZZ_CHECK(sent.text("openid") == text && sent.integer("uid") == 7);
    return 0;
}
