#pragma once

#include <string>

namespace server {

// Makes a self-signed certificate for localhost and 127.0.0.1 with its private key when
// either file is missing. Both files are written atomically; the key is readable by its
// owner only. False (and `error` set) when they cannot be made.
bool ensureCertificate(const std::string& certPath, const std::string& keyPath, std::string& error);

// Writes text to a file through a temporary file and a rename, so a reader never sees half
// of it. `mode` is the permission of the new file.
bool writeFileAtomically(const std::string& path, const std::string& text, unsigned mode);

}  // namespace server
