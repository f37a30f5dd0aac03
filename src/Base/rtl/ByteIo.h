#pragma once
// Little-endian bytes of files and the network, read and written field by
// field. Every module that reads or writes such bytes goes through here;
// none casts a pointer onto a buffer.
//
//   ByteLoad16/32/64, ByteStore16/32/64   raw little-endian access where the
//                                          caller has already checked the range
//   ByteReader                             bounds-checked reads over a span;
//                                          a read past the end fails, returns 0
//                                          and leaves the reader failed; Sub()
//                                          gives a reader over the next section
//   ByteWriter                             appends to an Array<uint8_t>, or
//                                          writes into a fixed span and fails
//                                          (writing nothing) when it is full
//
// Example:
//   ByteReader r(data, size);
//   uint32_t magic = r.U32();
//   uint16_t count = r.U16();
//   if (!r.Ok() || magic != kMagic) return false;   // damaged input
//
//   Array<uint8_t> out;
//   ByteWriter w(&out);
//   w.U32(kMagic);
//   w.U16(count);

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"

inline uint16_t ByteLoad16(const void* src) {
    const uint8_t* p = static_cast<const uint8_t*>(src);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ByteLoad32(const void* src) {
    const uint8_t* p = static_cast<const uint8_t*>(src);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t ByteLoad64(const void* src) {
    const uint8_t* p = static_cast<const uint8_t*>(src);
    return uint64_t(ByteLoad32(p)) | uint64_t(ByteLoad32(p + 4)) << 32;
}
inline void ByteStore16(void* dst, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(dst);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ByteStore32(void* dst, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(dst);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void ByteStore64(void* dst, uint64_t v) {
    uint8_t* p = static_cast<uint8_t*>(dst);
    ByteStore32(p, static_cast<uint32_t>(v));
    ByteStore32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Bounds-checked reader over [data, data + size). Once a read runs past the
// end the reader stays failed: later reads return 0 and copy nothing.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

    bool Ok() const { return m_ok; }
    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Left() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }
    const uint8_t* Data() const { return m_data; }
    // The unread bytes (null when none are left).
    const uint8_t* Cursor() const { return m_pos < m_size ? m_data + m_pos : nullptr; }

    uint8_t U8() {
        const uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16() {
        const uint8_t* p = Take(2);
        return p ? ByteLoad16(p) : 0;
    }
    uint32_t U32() {
        const uint8_t* p = Take(4);
        return p ? ByteLoad32(p) : 0;
    }
    uint64_t U64() {
        const uint8_t* p = Take(8);
        return p ? ByteLoad64(p) : 0;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    float F32() {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    // Copies n bytes out; on failure dst is zero-filled (n is then a size
    // the caller's buffer holds).
    bool Bytes(void* dst, size_t n) {
        const uint8_t* p = Take(n);
        if (p == nullptr) {
            if (n != 0 && dst != nullptr) std::memset(dst, 0, n);
            return n == 0 && m_ok;
        }
        if (n != 0) std::memcpy(dst, p, n);
        return true;
    }
    // Returns a pointer to the next n bytes and steps over them, or null
    // (and fails) when fewer are left. n is 64-bit so that a size computed
    // from file counts is never cut to a smaller one in a 32-bit build.
    const uint8_t* Take(uint64_t n) {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += static_cast<size_t>(n);
        return n ? p : m_data + m_pos;
    }
    bool Skip(uint64_t n) { return Take(n) != nullptr || (n == 0 && m_ok); }
    // A reader over the next n bytes, stepping over them; when fewer are left
    // this reader fails and the returned one is failed too.
    ByteReader Sub(uint64_t n) {
        const uint8_t* p = Take(n);
        ByteReader sub;
        if (m_ok) {
            sub.m_data = p;
            sub.m_size = static_cast<size_t>(n);
        } else {
            sub.m_ok = false;
        }
        return sub;
    }
    // Moves to an absolute position; a position past the end fails.
    bool Seek(size_t pos) {
        if (!m_ok || pos > m_size) {
            m_ok = false;
            return false;
        }
        m_pos = pos;
        return true;
    }
    void Fail() { m_ok = false; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Little-endian writer: appends to a growable array, or fills a fixed span.
// A write that does not fit a fixed span writes nothing and fails the writer.
class ByteWriter {
public:
    explicit ByteWriter(Array<uint8_t>* out) : m_array(out) {}
    ByteWriter(void* data, size_t size) : m_data(static_cast<uint8_t*>(data)), m_size(size) {}

    bool Ok() const { return m_ok; }
    // Bytes written through this writer.
    size_t Pos() const { return m_pos; }

    void U8(uint32_t v) {
        uint8_t b = static_cast<uint8_t>(v);
        Bytes(&b, 1);
    }
    void U16(uint32_t v) {
        uint8_t b[2];
        ByteStore16(b, v);
        Bytes(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4];
        ByteStore32(b, v);
        Bytes(b, 4);
    }
    void U64(uint64_t v) {
        uint8_t b[8];
        ByteStore64(b, v);
        Bytes(b, 8);
    }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Bytes(const void* src, size_t n) {
        if (!m_ok || n == 0) return;
        if (m_array != nullptr) {
            m_array->Append(static_cast<const uint8_t*>(src), static_cast<uint32_t>(n));
        } else {
            if (n > m_size - m_pos) {
                m_ok = false;
                return;
            }
            std::memcpy(m_data + m_pos, src, n);
        }
        m_pos += n;
    }
    void Zeros(size_t n) {
        static const uint8_t kZero[64] = {};
        while (n > 0 && m_ok) {
            size_t step = n < sizeof(kZero) ? n : sizeof(kZero);
            Bytes(kZero, step);
            n -= step;
        }
    }

private:
    Array<uint8_t>* m_array = nullptr;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_ok = true;
};
