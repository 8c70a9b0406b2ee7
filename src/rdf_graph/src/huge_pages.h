#pragma once

#include <cstddef>
#include <vector>

namespace rdf::detail {

// The size of a huge page where the system has them (x86-64, arm64 with 4 KiB pages).
inline constexpr std::size_t hugePageSize = std::size_t(2) << 20;

// Asks the system to back the whole huge pages inside [begin, begin + bytes) with
// huge pages when they are first touched: a large buffer then costs a page fault
// per 2 MiB instead of per 4 KiB. Does nothing where the system has no such advice.
void adviseHugePages(const void *begin, std::size_t bytes) noexcept;

// Maps the pages of [begin, begin + bytes), which starts at a page, all at once
// rather than a page fault at a time as they are first written: for memory that
// is about to be filled. Does nothing where the system cannot.
void populatePages(void *begin, std::size_t bytes) noexcept;

// A vector of count copies of value, advised before it is filled.
template<typename T>
std::vector<T> adviseAndFill(std::size_t count, const T &value) {
    std::vector<T> items;
    items.reserve(count);
    adviseHugePages(items.data(), count * sizeof(T));
    items.resize(count, value);
    return items;
}

} // namespace rdf::detail
