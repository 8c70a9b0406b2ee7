#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight bytes at a time: tests that tell whether a word of text may hold a byte
// of interest, so that long runs of other bytes are passed over a word at a time
// and only the word that holds one is looked at byte by byte.
namespace rdf::detail::words {

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;
inline constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Non-zero when a byte of word is zero.
constexpr std::uint64_t zeroByte(std::uint64_t word) {
    return (word - ones) & ~word & highs;
}
// Non-zero when a byte of word equals c.
constexpr std::uint64_t byteIs(std::uint64_t word, unsigned char c) {
    return zeroByte(word ^ (ones * c));
}
// Non-zero when a byte of word is below bound (bound at most 128).
constexpr std::uint64_t byteBelow(std::uint64_t word, unsigned char bound) {
    return (word - ones * bound) & ~word & highs;
}

inline std::uint64_t load(const char *at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The first position from p on whose word may hold a byte of interest
// (Stop::mayHold), or the last position with fewer than eight bytes left.
template<typename Stop>
const char *skipWords(const char *p, const char *end) {
    while (std::size_t(end - p) >= sizeof(std::uint64_t) && !Stop::mayHold(load(p)))
        p += sizeof(std::uint64_t);
    return p;
}

} // namespace rdf::detail::words
