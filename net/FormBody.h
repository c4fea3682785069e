#pragma once

#include <string>
#include <string_view>

namespace net {

// Form encoding of one value: letters, digits and "-", "_", ".", "~" stay as they are, a
// space becomes "+", every other byte (UTF-8 included) becomes "%XX".
std::string formEncode(std::string_view value);

// A form body built by concatenation of fixed prefixes and values, in the caller's order:
// FormBody().add("openid=", id).add("&uname=", name). The prefix is written as given (so a
// body may start with "&"), the value is form-encoded, integers go out as decimal text.
class FormBody {
  public:
    FormBody& add(std::string_view prefix, std::string_view value);
    FormBody& add(std::string_view prefix, long long value);
    FormBody& add(std::string_view prefix, int value) {
        return add(prefix, static_cast<long long>(value));
    }
    // A string literal is text, not a pointer to be turned into a number.
    FormBody& add(std::string_view prefix, const char* value) {
        return add(prefix, std::string_view(value));
    }

    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace net
