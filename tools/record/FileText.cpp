/*
 * Reads and writes whole files, reporting a failure as a message that starts with the path
 * concerned.
 */
#include "FileText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

board::Parsed<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return board::Parsed<std::string>::fail(path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // Tests `in`, not `text`: an empty file sets the fail bit on `text` only, and so reads as an
    // empty string.
    if (in.bad()) return board::Parsed<std::string>::fail(path + ": read error");
    return board::Parsed<std::string>::ok(std::move(text).str());
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    // The process id keeps two runs with the same target apart. The file sits beside the target
    // because a rename cannot cross file systems.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        error = temp + ": " + std::strerror(errno);
        return false;
    }
    // Synced before the rename, so the new name does not go to data still unwritten.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = temp + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
