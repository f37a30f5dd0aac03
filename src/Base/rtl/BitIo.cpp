/*
 * Moves bit fields of up to 32 bits between byte arrays and a 64-bit accumulator. Both classes
 * need Attach first; a writer also needs Flush at the end, or its last partial byte is never
 * appended.
 */
#include "Base/rtl/BitIo.h"

#include "Base/rtl/EdAssert.h"

void CBitReader::Attach(const uint8_t* data, uint32_t size) {
    m_overrun = 0;
    m_count = 0;
    m_accumulator = 0;
    m_cursor = data;
    m_start = data;
    m_end = data ? data + size : data;
}

void CBitReader::AttachArray(const Array<uint8_t>& bytes) { Attach(bytes.Data(), bytes.Count()); }

uint32_t CBitReader::Read(uint32_t n) {
    ASSERT(n <= 32);
    if (n == 0) return 0;
    if (m_count == 0 && m_cursor == m_end) {
        m_overrun = 1;
        return 0;
    }
    while (m_count < n) {
        ASSERT(m_count + 8 <= 64);
        if (m_cursor == m_end) {
            // The missing bits read as zeros.
            m_overrun = 1;
            m_count = n;
            break;
        }
        // New bytes land above the bits still buffered. From bytes B5 01, Read(3) gives 5 and
        // leaves 22 in 5 bits; Read(6) then adds 1 << 5 and gives 54.
        m_accumulator |= static_cast<uint64_t>(*m_cursor++) << m_count;
        m_count += 8;
    }
    uint32_t value = static_cast<uint32_t>(m_accumulator & ((uint64_t(1) << n) - 1));
    m_accumulator >>= n;
    m_count -= n;
    return value;
}

void CBitWriter::Attach(Array<uint8_t>* output) {
    m_count = 0;
    m_accumulator = 0;
    m_output = output;
}

void CBitWriter::Write(uint32_t n, uint32_t value) {
    ASSERT(n <= 32);
    // Higher bits would be ORed into the positions of the next field.
    ASSERT(n == 32 || (static_cast<uint64_t>(value) >> n) == 0);
    ASSERT(m_output != nullptr);
    ASSERT(m_count + n <= 64);
    m_accumulator |= static_cast<uint64_t>(value) << m_count;
    m_count += n;
    while (m_count >= 8) {
        m_output->Append(static_cast<uint8_t>(m_accumulator & 0xFF));
        m_accumulator >>= 8;
        m_count -= 8;
    }
}

void CBitWriter::Flush() {
    ASSERT(m_output != nullptr);
    ASSERT(m_count < 8);
    // With nothing pending no byte is added, so a second Flush has no effect.
    if (m_count) m_output->Append(static_cast<uint8_t>(m_accumulator & 0xFF));
    m_count = 0;
    m_accumulator = 0;
}
