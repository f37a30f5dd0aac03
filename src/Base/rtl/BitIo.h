#pragma once
// Bit streams packed least-significant bit first into byte arrays. The reader
// takes outside bytes: running past the end sets the overrun flag and yields
// zero bits, it never reads beyond the data.

#include <cstdint>

#include "Base/rtl/Array.h"

class CBitReader {
public:
    CBitReader() = default;

    // Starts reading size bytes at data.
    void Attach(const uint8_t* data, uint32_t size);
    void AttachArray(const Array<uint8_t>& bytes);

    // Reads n bits (n <= 32), the first bit lowest. Bits past the end count as
    // zeros and set the overrun flag.
    uint32_t Read(uint32_t n);

    uint32_t BytesRead() const { return static_cast<uint32_t>(m_cursor - m_start); }
    // 1 when no bits are buffered and every byte has been taken.
    uint32_t AtEnd() const { return (m_count == 0 && m_cursor == m_end) ? 1u : 0u; }
    // 1 once a read ran past the end.
    uint32_t Overrun() const { return m_overrun; }

private:
    uint32_t m_overrun = 0;
    uint32_t m_count = 0;        // bits buffered
    uint64_t m_accumulator = 0;  // buffered bits, next bit lowest
    const uint8_t* m_cursor = nullptr;
    const uint8_t* m_start = nullptr;
    const uint8_t* m_end = nullptr;
};

class CBitWriter {
public:
    CBitWriter() = default;

    // Restarts on output; complete bytes are appended to it.
    void Attach(Array<uint8_t>* output);

    // Writes the n low bits of value (n <= 32, value < 2^n), the first bit lowest.
    void Write(uint32_t n, uint32_t value);

    // Appends the pending bits (fewer than 8) as one byte, zero-filled above.
    void Flush();

private:
    uint32_t m_count = 0;  // bits pending, 0 to 7 between calls
    uint64_t m_accumulator = 0;
    Array<uint8_t>* m_output = nullptr;
};
