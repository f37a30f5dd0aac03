#pragma once
// A watch on the client heap for tests that look for secrets left behind:
// it keeps the blocks handed out while it watches and, as each of them goes
// back, notes whether it still held one of the given byte strings. Live
// blocks can be searched the same way at any time.
//
//   CHeapWatch watch({Utf16("hunter22")});
//   ... run the code under test ...
//   EXPECT_EQ(watch.FreedHits(), 0u);
//   EXPECT_EQ(watch.LiveHits(), 0u);

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Mem.h"

class CHeapWatch {
public:
    explicit CHeapWatch(std::vector<std::string> needles) : m_needles(std::move(needles)) {
        m_watch = MemWatch{pAllocated, pFreeing, this};
        MemSetWatch(&m_watch);
    }
    ~CHeapWatch() { MemSetWatch(nullptr); }
    CHeapWatch(const CHeapWatch&) = delete;
    CHeapWatch& operator=(const CHeapWatch&) = delete;

    // Blocks freed so far that held a needle as they went back.
    uint32_t FreedHits() const { return m_freedHits; }
    // Blocks allocated while watching and freed since.
    uint32_t Freed() const { return m_freed; }
    // Live blocks (allocated while watching) that hold a needle now.
    uint32_t LiveHits() const {
        uint32_t hits = 0;
        for (const auto& [block, size] : m_live) hits += pHolds(block, size) ? 1 : 0;
        return hits;
    }
    // Called with every block as it goes back (before it is searched).
    void (*onFree)(const uint8_t* block, uint32_t size, void* context) = nullptr;
    void* onFreeContext = nullptr;

private:
    bool pHolds(const void* block, uint32_t size) const {
        const char* p = static_cast<const char*>(block);
        for (const std::string& n : m_needles)
            if (!n.empty() && std::search(p, p + size, n.begin(), n.end()) != p + size) return true;
        return false;
    }
    static void pAllocated(void* block, uint32_t size, void* context) {
        static_cast<CHeapWatch*>(context)->m_live[block] = size;
    }
    static void pFreeing(void* block, uint32_t size, void* context) {
        auto* self = static_cast<CHeapWatch*>(context);
        auto it = self->m_live.find(block);
        if (it == self->m_live.end()) return;  // from before the watch
        size = std::min(size, it->second);
        self->m_live.erase(it);
        ++self->m_freed;
        if (self->onFree)
            self->onFree(static_cast<const uint8_t*>(block), size, self->onFreeContext);
        if (self->pHolds(block, size)) ++self->m_freedHits;
    }

    std::vector<std::string> m_needles;
    MemWatch m_watch{};
    std::map<const void*, uint32_t> m_live;
    uint32_t m_freed = 0;
    uint32_t m_freedHits = 0;
};

// The UTF-16 little-endian bytes of an ASCII text, as the client keeps it.
inline std::string HeapWatchUtf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}
