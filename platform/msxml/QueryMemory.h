#pragma once
// The blocks the query engine takes for a query's scratch (node sets as they
// grow, the pages of its own allocator), kept for the next query.
//
// Every block a query frees while it runs is its scratch: the engine frees
// it before the evaluation returns, and nothing else pugixml holds (the
// tree's pages, its long texts, a compiled query) is freed while a query
// runs. Given back to the C library, those blocks lie at the top of the heap,
// which the library gives back to the system once its free top passes its
// threshold (128 KiB): past a few thousand rows a lookup that scans them took
// its scratch from the system and gave it back each time, two system calls
// and a page fault for every page, several times the scan itself.
//
// So each thread keeps the blocks its queries free, up to kMaxBlocks blocks
// and kMaxBytes bytes (the rest go back to the C library), and hands them to
// its later queries' requests, the smallest that holds each. Outside a query
// nothing is kept and nothing is handed out, so the tree's own memory lives
// exactly as long as before. What is kept goes back to the C library when
// the thread ends.
#include <cstddef>

namespace msxml::detail {

class QueryMemory {
public:
    static constexpr size_t kMaxBlocks = 64;
    static constexpr size_t kMaxBytes = size_t(4) << 20;

    // A kept block of at least size bytes (and not much more), or nullptr.
    static void *take(size_t size);
    // Keeps block (from malloc) for a later request; false when there is no
    // room, and the caller frees it.
    static bool keep(void *block);
    // What this thread keeps.
    static size_t heldBytes();
    static size_t heldBlocks();
};

}  // namespace msxml::detail
