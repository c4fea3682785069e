/*
 * Binds an httplib server, then deepens its listen queue through the descriptor caught while
 * binding.
 */
#include "server/Listen.h"

#include <httplib.h>
#include <sys/socket.h>

#include <memory>

namespace server {

int bindWide(httplib::Server& http, const std::string& host, int port) {
    constexpr int kBacklog = 1024;
    auto fd = std::make_shared<int>(-1);
    // Setting this callback replaces httplib's default one, so address reuse is requested here.
    // The server keeps the callback after this function returns, hence the shared descriptor.
    http.set_socket_options([fd](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *fd = sock;
    });
    const int bound =
        port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    // Linux lets listen() on a listening socket raise its backlog.
    if (bound > 0 && *fd >= 0) ::listen(*fd, kBacklog);
    return bound;
}

}  // namespace server
