#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"

namespace server {

// The sign-in service's address as its clients reach it (a load balancer's, say), the base of
// the generated faces' addresses: "http://" or "https://", a host and an optional port, with
// nothing after it but one "/". Answers it as written into a face's address
// ("https://host:port", scheme in lower case, no "/" at the end), or why it is refused.
board::Parsed<std::string> parsePublicAddress(std::string_view text);

// The address of a sign-in service bound to `host` and `port`, for when no public one is
// given: a wildcard bind is reached on loopback, an IPv6 address goes in brackets.
std::string ownAddress(const std::string& host, int port);

// The names the sign-in service's certificate must carry besides localhost and 127.0.0.1 for
// its clients to reach it: the host it is bound to (unless a wildcard) and the host of its
// public address (one parsePublicAddress wrote) when that is an https one.
std::vector<std::string> certificateHosts(const std::string& host, const std::string& publicUrl);

}  // namespace server
