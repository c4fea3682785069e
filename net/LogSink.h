#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace net {

// Where debug lines go. Callers never pass a secret or a token in a line.
using LogSink = std::function<void(std::string_view line)>;

// Lines to standard error under a tag, until the platform log is wired in.
inline LogSink stderrLog(std::string tag) {
    return [tag = std::move(tag)](std::string_view line) {
        std::fprintf(stderr, "%s: %.*s\n", tag.c_str(), static_cast<int>(line.size()), line.data());
    };
}

}  // namespace net
