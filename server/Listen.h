#pragma once

#include <string>

namespace httplib {
class Server;
}

namespace server {

// Binds the server to host:port (0 picks a free port) with a listen queue deep enough for
// hundreds of clients connecting at once; the library's own queue holds five, and further
// connection attempts then wait a second for the kernel to retry. The bound port, or -1.
int bindWide(httplib::Server& http, const std::string& host, int port);

}  // namespace server
