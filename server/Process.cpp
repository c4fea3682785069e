#include "server/Process.h"

#include <malloc.h>
#include <sys/resource.h>

namespace server {

void raiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void keepFreedMemory() {
    // Answers and records stay far below these, so they are reused rather than unmapped.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace server
