#pragma once

#include <string>
#include <string_view>

namespace host {

// Java strings are UTF-16; JNI's "UTF" calls use a modified UTF-8 that differs from real UTF-8
// for characters outside the basic plane, so text crosses the bridge as UTF-16.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace host
