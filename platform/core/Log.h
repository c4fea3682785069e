#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one tagged line ("D/tag: message") to stderr, or to the system log on Android.
void logLine(LogLevel level, std::string_view tag, std::string_view message);

template <class... Parts>
void logDebug(std::string_view tag, const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    logLine(LogLevel::Debug, tag, out.str());
}

template <class... Parts>
void logWarning(std::string_view tag, const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    logLine(LogLevel::Warning, tag, out.str());
}

template <class... Parts>
void logError(std::string_view tag, const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    logLine(LogLevel::Error, tag, out.str());
}

// Whether a setting or field of that name holds a secret: "token" and anything whose name
// contains "secret", "password" or "authorization" (any case).
bool isSecretName(std::string_view name);
// The value as it may appear in a log line: masked when the name is secret.
std::string loggable(std::string_view name, std::string_view value);

}  // namespace platform
