/*
 * Sends tagged lines to the platform's log: the system log on Android, stderr elsewhere. Masking
 * is a separate step, in which loggable() asks isSecretName() about the name and replaces the
 * value. logLine() itself hides nothing, so a caller must pass a sensitive value through
 * loggable() first.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace platform {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

char levelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return 'D';
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warning:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return '?';
}

}  // namespace

void logLine(LogLevel level, std::string_view tag, std::string_view message) {
#ifdef __ANDROID__
    const int priority = level == LogLevel::Debug     ? ANDROID_LOG_DEBUG
                         : level == LogLevel::Info    ? ANDROID_LOG_INFO
                         : level == LogLevel::Warning ? ANDROID_LOG_WARN
                                                      : ANDROID_LOG_ERROR;
    // The views need not end in a zero byte, as the C call requires, so both are copied into
    // strings.
    __android_log_write(priority, std::string(tag).c_str(), std::string(message).c_str());
#else
    // One write per line so lines from several threads never interleave.
    std::string line;
    line.reserve(tag.size() + message.size() + 4);
    line += levelLetter(level);
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    line += '\n';
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
#endif
}

bool isSecretName(std::string_view name) {
    const std::string n = lower(name);
    return n == "token" || n.find("secret") != std::string::npos ||
           n.find("password") != std::string::npos || n.find("authorization") != std::string::npos;
}

std::string loggable(std::string_view name, std::string_view value) {
    if (!isSecretName(name)) return std::string(value);
    // An empty value stays empty, so a log still shows that a secret was not set.
    return value.empty() ? std::string() : std::string("***");
}

}  // namespace platform
