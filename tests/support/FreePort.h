#pragma once

// Test support: a loopback TCP port nothing listens on just now, for a program that must be
// told its port before it starts. Someone else may still take it before the program binds;
// callers that can tell (the program stops at once) try another.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavlon_test {

inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

}  // namespace tavlon_test
