/*
 * A client's byte stream goes in through Receive, which cuts it into messages for pHandle to check
 * and turn into state and queued requests. Pump then writes the hello reply and file data as far
 * as the window allows, and TakeOutput hands the bytes over. Each message has a sequence byte, a
 * type byte and a 16-bit little-endian size that includes those four bytes. Requests and counters
 * land in the config that all connections of a server share.
 */
#include "FsPeer.h"

#include <cstdint>

namespace {

void put16(FsBytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(FsBytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t FsCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    // Undoes the final inversion of an earlier call, so passing in a previous result continues the
    // checksum as if the data were contiguous.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

uint32_t FsFileChecksum(const FsBytes& plain, uint32_t fileId) {
    uint8_t id[4] = {uint8_t(fileId), uint8_t(fileId >> 8), uint8_t(fileId >> 16),
                     uint8_t(fileId >> 24)};
    return FsCrc32(FsCrc32(0, plain.data(), plain.size()), id, 4);
}

CFsPeer::CFsPeer(FsServerConfig* config) : m_config(config) { ++config->connections; }

void CFsPeer::pMessage(uint8_t type, const FsBytes& body) {
    m_out.push_back(m_seq);
    m_out.push_back(type);
    // A 1460-byte body gives 1464. Only 16 bits are kept, so a body must not exceed 65531 bytes.
    put16(m_out, uint32_t(4 + body.size()));
    m_out.insert(m_out.end(), body.begin(), body.end());
}

bool CFsPeer::pHandle(uint8_t seq, uint8_t type, const uint8_t* body, size_t size) {
    if (type == 0) {  // hello: u32 1, 0, 0
        if (m_helloSeen || size != 12 || get32(body) != 1) return false;
        m_helloSeen = true;
        return true;
    }
    if (!m_helloSeen) return false;
    // The hello returns before this, so a hello reply pumped before any further message carries
    // the initial 0xF1.
    m_seq = seq;
    switch (type) {
        case 3:
            // One to sixteen pairs of file id and held id; 24 bytes queue three requests. The size
            // is checked before anything is queued.
            if (size == 0 || size % 8 || size > 16 * 8) return false;
            for (size_t i = 0; i < size; i += 8) {
                FsRequest r{get32(body + i), get32(body + i + 4)};
                m_config->requests.push_back(r);
                m_queue.push_back(r);
            }
            return true;
        case 7:
            if (size != 4) return false;
            m_config->acknowledged += get32(body);
            // Clamped at zero: acknowledging 2000 bytes with 1460 outstanding would otherwise wrap
            // to a huge count and stall sending.
            m_unacked = get32(body) > m_unacked ? 0 : m_unacked - get32(body);
            return true;
        case 8:
            if (size != 0) return false;
            ++m_config->keepAlives;
            return true;
        case 15: {
            if (size != 0) return false;
            ++m_config->cancels;
            // Only waiting requests are dropped. A file already under way continues, and the
            // answer names it, or 0 when there is none.
            m_queue.clear();
            FsBytes b;
            put32(b, m_sending ? m_fileId : 0);
            if (!m_config->faults.silentAfterHello) pMessage(15, b);
            return true;
        }
        case 16:
            if (size != 8 || get32(body) != 4) return false;
            m_window = get32(body + 4);
            m_config->windows.push_back(m_window);
            return true;
        default:
            return false;
    }
}

bool CFsPeer::Receive(const uint8_t* data, size_t size) {
    m_in.insert(m_in.end(), data, data + size);
    size_t pos = 0;
    if (!m_preamble) {
        if (m_in.size() < 5) return true;
        if (m_in[0] != 1 || get32(&m_in[1]) != 0) return false;
        m_preamble = true;
        pos = 5;
    }
    while (m_in.size() - pos >= 4) {
        uint32_t msgSize = m_in[pos + 2] | m_in[pos + 3] << 8;
        // A size below the header's own four bytes is refused; zero would keep the loop on the
        // same spot.
        if (msgSize < 4) return false;
        if (m_in.size() - pos < msgSize) break;
        if (!pHandle(m_in[pos], m_in[pos + 1], &m_in[pos + 4], msgSize - 4)) return false;
        pos += msgSize;
    }
    // An incomplete message stays at the front until later bytes finish it.
    m_in.erase(m_in.begin(), m_in.begin() + long(pos));
    return true;
}

void CFsPeer::Pump() {
    const FsFaults& faults = m_config->faults;
    if (m_close) return;
    // Comes before the silence check, so a silent server still answers the hello. The body is
    // three words, zeros up to byte 28 and a last zero word, 32 bytes in all.
    if (m_helloSeen && !m_helloSent) {
        m_helloSent = true;
        FsBytes b;
        put32(b, 0);
        put32(b, m_config->depFileId);
        put32(b, m_config->startFileId);
        b.resize(28, 0);
        put32(b, 0);
        pMessage(2, b);
    }
    if (faults.silentAfterHello) return;
    while (!m_close) {
        if (!m_sending) {
            if (m_queue.empty()) return;
            FsRequest r = m_queue.front();
            m_queue.erase(m_queue.begin());
            auto it = m_config->files.find(r.fileId);
            if (it == m_config->files.end()) continue;  // unknown: nothing sent
            const FsFile& f = it->second;
            auto d = f.deltas.find(r.haveId);
            // A held id of 0, or one without a delta, falls back to the whole file.
            if (r.haveId && d != f.deltas.end())
                m_wire = d->second;
            else
                m_wire = f.packed.empty() ? f.plain : f.packed;
            // Taken over the plain bytes whichever form is sent, so it checks the client's
            // unpacked result.
            uint32_t crc = FsFileChecksum(f.plain, r.fileId);
            if (faults.badCrcAll || faults.badCrc.count(r.fileId)) crc ^= 0x5A5A5A5Au;
            FsBytes h;
            put32(h, r.fileId);
            put32(h, uint32_t(f.plain.size()));
            put32(h, uint32_t(m_wire.size()));
            put32(h, crc);
            pMessage(5, h);
            m_sending = true;
            m_fileId = r.fileId;
            m_sent = 0;
        }
        // Within the window: the client acknowledges once it has that much.
        while (m_sent < m_wire.size() && m_unacked < m_window) {
            size_t n = m_wire.size() - m_sent;
            // The window is tested before the chunk is added, so it can be overshot: with window
            // 16384 and chunk 1460, eleven chunks make 16060 and a twelfth still goes. The chunk
            // must be above zero for the loop to advance.
            if (n > m_config->chunk) n = m_config->chunk;
            // The byte of this file at which the connection breaks, if any.
            size_t dropAt = SIZE_MAX;
            if (faults.dropFile == m_fileId) dropAt = faults.dropAfter;
            // Turns the connection-wide limit into an offset in this file, and the earlier fault
            // wins. With a limit of 5000, 4000 bytes sent and 1000 of them from this file, the
            // break is at byte 2000.
            if (faults.dropEvery != 0) {
                size_t left =
                    faults.dropEvery > m_connectionBytes ? faults.dropEvery - m_connectionBytes : 0;
                if (m_sent + left < dropAt) dropAt = m_sent + left;
            }
            // Strictly greater, so a break exactly at the end of a chunk strikes only when more
            // data follows.
            if (m_sent + n > dropAt) {
                n = dropAt > m_sent ? dropAt - m_sent : 0;
                if (n)
                    pMessage(6, FsBytes(m_wire.begin() + long(m_sent),
                                        m_wire.begin() + long(m_sent + n)));
                m_close = true;
                return;
            }
            pMessage(6, FsBytes(m_wire.begin() + long(m_sent), m_wire.begin() + long(m_sent + n)));
            m_sent += n;
            m_connectionBytes += uint32_t(n);
            m_unacked += uint32_t(n);
        }
        // m_sending stays set, so the next Pump resumes at m_sent. An empty file skips the loop
        // and is finished by its header alone.
        if (m_sent < m_wire.size()) return;  // wait for an acknowledgement
        m_sending = false;
    }
}

FsBytes CFsPeer::TakeOutput() {
    FsBytes out;
    out.swap(m_out);
    return out;
}
