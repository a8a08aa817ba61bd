/*
 * Keeps freed blocks in a fixed per-thread array, recording each block's usable size and a running
 * byte total. take hands out the smallest kept block that fits without wasting too much, and keep
 * refuses a block once either limit is reached. Whatever is still kept is freed when the thread
 * exits.
 */
#include "platform/msxml/QueryMemory.h"
#include <cstdlib>
#include <malloc.h>

namespace msxml::detail {

namespace {

struct KeptBlocks {
    struct Block {
        void *p;
        size_t size;  // what malloc_usable_size gives
    };
    // Only the first count entries are live, and their order carries no meaning.
    Block blocks[QueryMemory::kMaxBlocks];
    size_t count = 0;
    size_t bytes = 0;

    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks &) = delete;
    KeptBlocks &operator=(const KeptBlocks &) = delete;
    ~KeptBlocks()
    {
        for (size_t i = 0; i < count; ++i)
            std::free(blocks[i].p);
    }
};

KeptBlocks &keptBlocks()
{
    // thread_local gives each thread its own list, and its destructor frees the list's blocks when
    // that thread ends.
    thread_local KeptBlocks k;
    return k;
}

}  // namespace

void *QueryMemory::take(size_t size)
{
    KeptBlocks &k = keptBlocks();
    // The smallest that holds the request; one more than twice its size
    // would be kept from a later request it fits better.
    size_t best = k.count;
    for (size_t i = 0; i < k.count; ++i) {
        const size_t s = k.blocks[i].size;
        // For a 1000-byte request, blocks of 1000 to 6096 bytes (2*1000+4096) qualify; a 7000-byte
        // block is passed over.
        if (s >= size && s <= 2 * size + 4096 && (best == k.count || s < k.blocks[best].size))
            best = i;
    }
    if (best == k.count)
        return nullptr;
    void *p = k.blocks[best].p;
    k.bytes -= k.blocks[best].size;
    // The last entry fills the gap, so removal costs constant time and entry order changes.
    k.blocks[best] = k.blocks[--k.count];
    return p;
}

bool QueryMemory::keep(void *block)
{
    KeptBlocks &k = keptBlocks();
    const size_t size = malloc_usable_size(block);
    // Subtracting rather than adding cannot overflow: bytes never exceeds kMaxBytes, because each
    // keep adds only what fits under it.
    if (k.count == kMaxBlocks || size > kMaxBytes - k.bytes)
        return false;
    k.blocks[k.count++] = {block, size};
    k.bytes += size;
    return true;
}

size_t QueryMemory::heldBytes() { return keptBlocks().bytes; }
size_t QueryMemory::heldBlocks() { return keptBlocks().count; }

}  // namespace msxml::detail
