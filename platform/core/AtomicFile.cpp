/*
 * Saves content through a temporary sibling file and removes that file again when writing,
 * flushing or renaming fails. The reason goes into error, if given, with the system's text for
 * errno. The folder is flushed last, and trouble there is not reported because the new content is
 * already in place.
 */
#include "platform/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool fail(std::string* error, std::string what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path temporaryFileFor(const std::filesystem::path& file) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    return temp;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error, const std::function<void()>& beforeRename) {
    // The name is fixed, so a leftover from an interrupted save is truncated and reused. Lying in
    // the target's folder keeps the rename within one directory.
    const std::filesystem::path temp = temporaryFileFor(file);
    // Owner only: the settings hold the sign-in token.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(error, "cannot create " + temp.string());
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Closing and unlinking can change errno, which fail still needs for its message.
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return fail(error, "cannot write " + temp.string());
        }
        // write may accept only part of the data, so the next round continues after it.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, "cannot flush " + temp.string());
    }
    if (beforeRename) beforeRename();
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail(error, "cannot replace " + file.string());
    }
    syncFolder(file.parent_path());
    return true;
}

}  // namespace platform
