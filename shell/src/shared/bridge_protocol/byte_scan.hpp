#pragma once
// Scans over the long strings of a call and its reply eight bytes a step: a per-byte loop over
// a string of many megabytes was most of the bridge's own time on a large call.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace shell::byte_scan {

inline constexpr std::uint64_t ones = 0x0101010101010101u;
inline constexpr std::uint64_t highs = 0x8080808080808080u;

inline std::uint64_t word_at(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether any byte of `word` is `byte`, or is below `bound` (at most 0x80).
inline bool has_byte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (ones * byte);
    return ((x - ones) & ~x & highs) != 0;
}
inline bool has_below(std::uint64_t word, unsigned char bound) {
    return ((word - ones * bound) & ~word & highs) != 0;
}

// Where, from `at`, the first quote, backslash or control character is (or the end), as a
// JSON reader must stop at them inside a string. `ascii` is cleared if a byte passed over is
// not ASCII.
inline std::size_t string_stop(std::string_view text, std::size_t at, bool& ascii) {
    std::uint64_t seen = 0;
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t word = word_at(text.data() + at);
        if (has_byte(word, '"') || has_byte(word, '\\') || has_below(word, 0x20)) {
            break;
        }
        seen |= word;
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\' || c < 0x20) {
            break;
        }
        seen |= c;
    }
    ascii = ascii && (seen & highs) == 0;
    return at;
}

// Where, from `at`, the first byte is that ASCII-only JSON text must escape (or the end).
inline std::size_t escape_stop(std::string_view text, std::size_t at) {
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t word = word_at(text.data() + at);
        if ((word & highs) != 0 || has_byte(word, '"') || has_byte(word, '\\') ||
            has_byte(word, 0x7f) || has_below(word, 0x20)) {
            break;
        }
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            break;
        }
    }
    return at;
}

inline bool is_ascii(std::string_view text) {
    std::uint64_t seen = 0;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        seen |= word_at(text.data() + at);
    }
    for (; at < text.size(); ++at) {
        seen |= static_cast<unsigned char>(text[at]);
    }
    return (seen & highs) == 0;
}

} // namespace shell::byte_scan
