#include "gif/lzw_plain_sizes.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace tabulon {

namespace {

// Pixels, count and code size in 64 bits. A collision can only make the coder send its own
// parse where the plain data would have been shorter: the data still decodes to the pixels.
uint64_t KeyOf(const uint8_t* pixels, size_t n, int minCodeSize) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t(n) << 4) ^ uint64_t(minCodeSize);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, pixels + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < n; ++i) h = (h ^ pixels[i]) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// Notes kept at most; past this many, the older ones are dropped.
constexpr size_t kMostNotes = 1 << 14;

std::mutex notesLock;
std::unordered_map<uint64_t, size_t> notes;

}  // namespace

void NotePlainLZWSize(const uint8_t* pixels, size_t n, int minCodeSize, size_t size) {
    const uint64_t key = KeyOf(pixels, n, minCodeSize);
    const std::lock_guard<std::mutex> lock(notesLock);
    if (notes.size() >= kMostNotes) notes.clear();
    notes[key] = size;
}

size_t NotedPlainLZWSize(const uint8_t* pixels, size_t n, int minCodeSize) {
    const uint64_t key = KeyOf(pixels, n, minCodeSize);
    const std::lock_guard<std::mutex> lock(notesLock);
    const auto it = notes.find(key);
    return it == notes.end() ? 0 : it->second;
}

}  // namespace tabulon
