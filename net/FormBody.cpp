#include "net/FormBody.h"

namespace net {
namespace {

bool keptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string formEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

FormBody& FormBody::add(std::string_view prefix, std::string_view value) {
    text_ += prefix;
    text_ += formEncode(value);
    return *this;
}

FormBody& FormBody::add(std::string_view prefix, long long value) {
    text_ += prefix;
    text_ += std::to_string(value);
    return *this;
}

}  // namespace net
