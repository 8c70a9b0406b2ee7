#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rdf::detail {

// Memory for the term bodies that one parse makes, cut from blocks instead of
// one allocation each: for a large text the allocations and the page faults on
// their fresh memory cost more than the parse itself. A block is aligned to its
// size (a power of two), so a body finds the block's header from its own address
// and the block's size. A block is freed when the parse has moved on from it and
// its last body has been released, on whatever thread. A block's pages are
// mapped when it is made; blocks of 2 MiB ask the system for huge pages.
class NodeBlocks {
public:
    // sizeHint: about how many bytes of text the bodies come from.
    explicit NodeBlocks(std::size_t sizeHint);
    NodeBlocks(const NodeBlocks &) = delete;
    NodeBlocks &operator=(const NodeBlocks &) = delete;
    ~NodeBlocks();

    // Room for `bytes` bytes aligned for a Node. shift is set to the log2 of the
    // block's size, or to 0 when the body has an allocation of its own.
    void *allocate(std::size_t bytes, std::uint8_t &shift);

    // Gives back a body of `bytes` bytes that allocate() answered with this shift.
    static void free(void *body, std::size_t bytes, std::uint8_t shift) noexcept;

private:
    struct Block;
    void leaveBlock() noexcept;

    std::uint8_t shift_;
    Block *block_ = nullptr;
    char *next_ = nullptr;
    char *end_ = nullptr;
    std::size_t bodies_ = 0; // cut from block_
};

} // namespace rdf::detail
