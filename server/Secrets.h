#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// A fresh random value of `bytes` bytes from the operating system's random source, as
// lower-case hex; nothing when the source fails (callers refuse the request then).
std::optional<std::string> randomHex(std::size_t bytes);

// SHA-256 of the text as lower-case hex. Tokens are stored only as this digest, so a copy
// of the database does not hand out working sign-ins.
std::string sha256Hex(std::string_view text);

// Comparison whose time does not depend on where the texts first differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace server
