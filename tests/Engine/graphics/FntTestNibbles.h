#pragma once
// A tiny nibble-stream writer for the glyph tests, written apart from the
// reader: low nibble first, each image byte aligned.

#include <cstdint>
#include <initializer_list>
#include <vector>

struct FntTestNibbles {
    std::vector<uint8_t> bytes;
    bool half = false;

    FntTestNibbles& Put(std::initializer_list<int> nibbles) {
        for (int n : nibbles) {
            if (!half) {
                bytes.push_back(static_cast<uint8_t>(n & 15));
            } else {
                bytes.back() = static_cast<uint8_t>(bytes.back() | (n & 15) << 4);
            }
            half = !half;
        }
        return *this;
    }
    // Ends an image: the next one starts on a fresh byte.
    FntTestNibbles& Align() {
        half = false;
        return *this;
    }
    const uint8_t* Data() const { return bytes.data(); }
    const uint8_t* End() const { return bytes.data() + bytes.size(); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
};
