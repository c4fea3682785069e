/*
 * Stamps a line of text with the current UTC time and writes it to standard error under one
 * process-wide lock.
 */
#include "server/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace server {

void logLine(std::string_view text) {
    static std::mutex mutex;  // one writer at a time keeps lines whole
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(mutex);
    // The precision bounds the read, since a string_view need not end in a NUL.
    std::fprintf(stderr, "%s tavlon-server: %.*s\n", stamp, static_cast<int>(text.size()),
                 text.data());
}

}  // namespace server
