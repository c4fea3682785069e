// The network settings file reader and the checks every value goes through at start-up. Any
// text reads or fails with a reason; a message never repeats the app secret.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "net/NetConfig.h"

namespace {

// Whether the message gives the secret away. A short secret, one that is not letters and
// digits as real ones are, or one that also stands in another setting could match the message
// for other reasons, so only a long, plain, unique one counts.
bool revealsSecret(const std::string& message, const net::NetConfig& c) {
    const std::string& s = c.appSecret;
    if (s.size() < 16) return false;
    for (const char ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    // A message may quote any field but the secret: a field that holds the secret's text
    // itself (the rating page here, say) is the user's own value, not the secret shown.
    for (const std::string* other :
         {&c.serverBaseUrl, &c.weChatHost, &c.appId, &c.sharePage, &c.ratePage, &c.caFile,
          &c.hostActivityClass, &c.nativeBridgeClass, &c.nickname})
        if (other->find(s) != std::string::npos) return false;
    return message.find(s) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const board::Parsed<net::NetConfig> parsed = net::parseNetConfig(text);
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().empty());
        return 0;
    }
    const net::NetConfig& config = parsed.value();
    const std::string problem = net::checkNetConfig(config);
    FUZZ_CHECK(!revealsSecret(problem, config));
    net::checkServerBaseUrl(config.serverBaseUrl);
    net::checkWeChatHost(config.weChatHost);
    net::httpClientOptions(config);
    return 0;
}
