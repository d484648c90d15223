// How the process's allocator treats the memory a run gives back.
#pragma once

namespace MemoryPolicy {

// Keeps freed memory in the process for the next allocations rather than
// handing it back to the system at once. Reading a sheet allocates and
// frees blocks of megabytes on several threads, file after file; memory
// fresh from the system costs a page fault per page, which on a virtual
// machine can cost more than reading the text in it. Call once, first
// thing in main().
void keepFreedMemory();

} // namespace MemoryPolicy
