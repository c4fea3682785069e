#pragma once

#include <string>

namespace server {

// Settings of the whole process that serving many connections needs; the server program calls
// them once at start, before any thread.

// Every connection is a descriptor; the soft limit is often far below what the system allows.
void raiseFileLimit();

// Keeps freed memory in the process instead of handing it back at once: returning it unmaps
// pages, and every unmap stops every core running a thread of the process to flush its
// address cache. With a few hundred connections that cost more than the answers did.
void keepFreedMemory();

// An exclusive lock on a file (made when missing) while the object lives: servers sharing a
// data folder that start together make its files one at a time, and the later ones find them.
// Held by nobody when the file cannot be opened; the lock goes with the process, however it
// ends.
class FileLock {
  public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace server
