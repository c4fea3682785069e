#pragma once

#include <span>
#include <string>
#include <string_view>

namespace server {

// Makes a self-signed certificate with its private key when either file is missing or the
// certificate does not name every one of `names`: the host names and IP addresses clients
// reach the service at (localhost and 127.0.0.1 always). A certificate made anew names what
// the one before named too, so servers sharing the files never take names from each other.
// Both files are written atomically; the key is readable by its owner only. False (and
// `error` set) when they cannot be made or a name is neither a host name nor an IP address.
// `made`, when given, tells whether new files were written.
bool ensureCertificate(const std::string& certPath, const std::string& keyPath,
                       std::span<const std::string> names, std::string& error,
                       bool* made = nullptr);

// Whether a host name or IP address is one a certificate can name: an IPv4 or IPv6 address,
// or dot-separated labels of letters, digits and inner hyphens.
bool certifiableName(std::string_view name);

// Writes text to a file through a temporary file and a rename, so a reader never sees half
// of it. `mode` is the permission of the new file.
bool writeFileAtomically(const std::string& path, const std::string& text, unsigned mode);

}  // namespace server
