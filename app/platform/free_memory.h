#pragma once

namespace platform {

// Hands memory that the program freed but the allocator still holds back to the system, so the resident size
// reflects what is in use. Start-up frees a large part of what it used (the parsed document, the texts it
// compared); the allocator keeps such memory for reuse unless asked. Takes a few milliseconds.
void releaseFreedMemory();

} // namespace platform
