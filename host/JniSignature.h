#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace host {

// What a host call can pass: the argument kinds of a JNI method signature we support.
enum class JniArgKind { String, Int };

// Reads "(Ljava/lang/String;I)V": the argument kinds, if every argument is a String or an int
// and the method returns void; nothing otherwise.
std::optional<std::vector<JniArgKind>> parseVoidSignature(std::string_view signature);

}  // namespace host
