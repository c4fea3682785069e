#pragma once

#include <string_view>

namespace server {

// One line to standard error, whole even when threads log at once. Callers pass only
// what is safe to show: paths, statuses, counts; never tokens, secrets or bodies.
void logLine(std::string_view text);

}  // namespace server
