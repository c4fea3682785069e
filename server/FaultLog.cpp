#include "server/FaultLog.h"

namespace server {

void FaultLog::report(std::string_view where, std::string_view cause) {
    {
        std::lock_guard lock(mutex_);
        if (seen_.count(cause) != 0 || seen_.size() >= kMaxCauses) return;
        seen_.emplace(cause);
    }
    if (sink_)
        sink_("storage failure while " + std::string(where) + ": " + std::string(cause) +
              " (logged once per cause)");
}

}  // namespace server
