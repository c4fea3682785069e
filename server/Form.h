#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// A form body ("a=1&b=x%26y"), decoded. The first occurrence of a key wins; empty pairs
// (the profile request's body starts with "&") are skipped.
class Form {
  public:
    static Form parse(std::string_view body);

    bool has(const std::string& key) const { return fields_.count(key) != 0; }
    // Whether every decoded key and value is UTF-8 text.
    bool utf8() const { return utf8_; }
    // The decoded text, or empty when missing.
    std::string text(const std::string& key) const;
    // A decimal integer made of an optional '-' and digits only, within int64; nothing
    // for a missing, empty, non-numeric or out-of-range value.
    std::optional<std::int64_t> integer(const std::string& key) const;

  private:
    std::map<std::string, std::string> fields_;
    bool utf8_ = true;
};

// Percent-decoding of form encoding ("+" is a blank). A malformed escape stays as it is.
std::string formDecode(std::string_view text);

// Parses strict decimal text (see Form::integer).
std::optional<std::int64_t> parseInteger(std::string_view text);

}  // namespace server
