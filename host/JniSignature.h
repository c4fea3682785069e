#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/HostBridge.h"

namespace host {

// The Java types a host call can pass or return.
enum class JavaType { Void, Boolean, Int, Long, String };

struct JavaMethodSignature {
    std::vector<JavaType> params;
    JavaType result = JavaType::Void;
};

// Reads a JNI method signature such as "()V" or "(Ljava/lang/String;Ljava/lang/String;I)V".
// Only the types above are accepted; arrays and other classes are refused.
std::optional<JavaMethodSignature> parseJavaSignature(std::string_view signature);

// Whether the arguments fit the parameters: strings for String, ints for the number types.
bool argumentsFit(const JavaMethodSignature& signature, std::span<const platform::HostArg> args);

}  // namespace host
