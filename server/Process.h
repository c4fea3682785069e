#pragma once

namespace server {

// Settings of the whole process that serving many connections needs; the server program calls
// them once at start, before any thread.

// Every connection is a descriptor; the soft limit is often far below what the system allows.
void raiseFileLimit();

// Keeps freed memory in the process instead of handing it back at once: returning it unmaps
// pages, and every unmap stops every core running a thread of the process to flush its
// address cache. With a few hundred connections that cost more than the answers did.
void keepFreedMemory();

}  // namespace server
