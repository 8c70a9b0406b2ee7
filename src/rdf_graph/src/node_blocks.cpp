#include "node_blocks.h"

#include "huge_pages.h"
#include "node.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

// A body given back is poisoned, so that AddressSanitizer reports its use.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RDF_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RDF_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define RDF_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#else
#define RDF_POISON(address, size) ((void)(address), (void)(size))
#endif

namespace rdf::detail {
namespace {

constexpr std::uint8_t smallestShift = 12; // 4 KiB
constexpr std::uint8_t largestShift = std::countr_zero(hugePageSize);
constexpr std::size_t bodyAlignment = alignof(Node);
// While a parse cuts bodies from a block, the block's count of live bodies is
// kept this much higher, so that no release frees the block under the parse.
constexpr std::size_t filling = std::size_t(1) << (sizeof(std::size_t) * 8 - 2);

} // namespace

struct NodeBlocks::Block {
    std::atomic<std::size_t> live;
};

NodeBlocks::NodeBlocks(std::size_t sizeHint)
    : shift_(std::uint8_t(
          std::clamp<int>(std::bit_width(sizeHint), smallestShift, largestShift))) {}

NodeBlocks::~NodeBlocks() {
    leaveBlock();
}

void *NodeBlocks::allocate(std::size_t bytes, std::uint8_t &shift) {
    bytes = (bytes + bodyAlignment - 1) & ~(bodyAlignment - 1);
    const std::size_t blockSize = std::size_t(1) << shift_;
    // A long literal gets an allocation of its own rather than most of a block.
    if (bytes > blockSize / 8) {
        shift = 0;
        return ::operator new(bytes);
    }
    if (std::size_t(end_ - next_) < bytes) {
        leaveBlock();
        void *memory = std::aligned_alloc(blockSize, blockSize);
        if (!memory)
            throw std::bad_alloc();
        // The block is filled from start to end: its pages are mapped in one go.
        adviseHugePages(memory, blockSize);
        populatePages(memory, blockSize);
        block_ = new (memory) Block;
        block_->live.store(filling, std::memory_order_relaxed);
        next_ = static_cast<char *>(memory) + sizeof(Block);
        end_ = static_cast<char *>(memory) + blockSize;
        bodies_ = 0;
    }
    void *body = next_;
    next_ += bytes;
    ++bodies_;
    shift = shift_;
    return body;
}

void NodeBlocks::leaveBlock() noexcept {
    if (!block_)
        return;
    // From now on the count is that of the bodies not yet released.
    const std::size_t mark = filling - bodies_;
    if (block_->live.fetch_sub(mark, std::memory_order_acq_rel) == mark) {
        block_->~Block();
        std::free(block_);
    }
    block_ = nullptr;
    next_ = end_ = nullptr;
}

void NodeBlocks::free(void *body, std::size_t bytes, std::uint8_t shift) noexcept {
    if (shift == 0) {
        ::operator delete(body);
        return;
    }
    RDF_POISON(body, bytes);
    const std::uintptr_t mask = ~((std::uintptr_t(1) << shift) - 1);
    auto *block = reinterpret_cast<Block *>(reinterpret_cast<std::uintptr_t>(body) & mask);
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        std::free(block);
    }
}

} // namespace rdf::detail
