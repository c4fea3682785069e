/*
 * Turns a JNI method signature into parameter types and a result type, and checks a call's
 * arguments against them. parseJavaSignature eats the text from the front, with readType removing
 * one type at a time, so what remains shows whether the text ended where it should. argumentsFit
 * then works on the parsed form alone.
 */
#include "host/JniSignature.h"

namespace host {

namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";

// Reads one type at the front of `text`; nothing for an unsupported or malformed one.
std::optional<JavaType> readType(std::string_view& text, bool allowVoid) {
    if (text.empty()) return std::nullopt;
    const char c = text.front();
    const auto take = [&](JavaType t) {
        text.remove_prefix(1);
        return std::optional<JavaType>(t);
    };
    switch (c) {
        case 'V':
            return allowVoid ? take(JavaType::Void) : std::nullopt;
        case 'Z':
            return take(JavaType::Boolean);
        case 'I':
            return take(JavaType::Int);
        case 'J':
            return take(JavaType::Long);
        case 'L':
            // substr clamps to the text's length, so a cut-off class name compares unequal instead
            // of reading past the end.
            if (text.substr(0, kStringType.size()) != kStringType) return std::nullopt;
            text.remove_prefix(kStringType.size());
            return JavaType::String;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<JavaMethodSignature> parseJavaSignature(std::string_view text) {
    if (text.empty() || text.front() != '(') return std::nullopt;
    text.remove_prefix(1);
    JavaMethodSignature signature;
    while (!text.empty() && text.front() != ')') {
        // Void is refused among the parameters, so "(V)V" fails here while "()V" parses.
        const auto type = readType(text, false);
        if (!type) return std::nullopt;
        signature.params.push_back(*type);
    }
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    const auto result = readType(text, true);
    // Text left after the result makes the signature malformed: "()VI" is refused.
    if (!result || !text.empty()) return std::nullopt;
    signature.result = *result;
    return signature;
}

bool argumentsFit(const JavaMethodSignature& signature, std::span<const platform::HostArg> args) {
    if (args.size() != signature.params.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool isString = std::holds_alternative<std::string>(args[i]);
        // Only string against non-string is compared, so Boolean, Int and Long parameters take the
        // same arguments.
        if ((signature.params[i] == JavaType::String) != isString) return false;
    }
    return true;
}

}  // namespace host
