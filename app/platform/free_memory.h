#pragma once

namespace platform {

// Hands memory that the program freed but the allocator still holds back to the system, so the resident size
// reflects what is in use. Start-up frees a large part of what it used (the parsed document, the texts it
// compared); the allocator keeps such memory for reuse unless asked. Takes a few milliseconds.
void releaseFreedMemory();

// Has the allocator give each large block (from half a megabyte: a document's text, a parser's tree) pages of its
// own, returned to the system as soon as the block is freed. By default the allocator raises that size to the
// largest block freed so far, so after the first large block is freed the next ones (the text of every save) are
// carved from its heaps, whose pages it keeps. Called once, before the document is read.
void returnLargeBlocksAtOnce();

} // namespace platform
