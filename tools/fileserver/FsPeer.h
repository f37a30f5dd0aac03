#pragma once
// The server side of one file-server connection, for tests: it reads the
// client's preamble, hello, requests, acknowledgements, window changes,
// keep-alives and cancels, and answers with the hello reply and the
// requested files, pacing itself by the client's acknowledgement window.
// It holds no socket: a harness (FsLoopback) or a test feeds it bytes and
// sends what it produces. It shares no code with the client (framing and
// CRC-32 are its own, see tools/README.md).
//
// Files are served in one of three forms: stored (the plain bytes; a
// compressed form whose length equals the plain length), or a compressed
// or delta blob that the test supplies (the compressed format is the
// client's own coder; the peer only carries such blobs and checks nothing
// in them).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using FsBytes = std::vector<uint8_t>;

// CRC-32 (reflected polynomial 0xEDB88320, initial and final inversion),
// bit by bit.
uint32_t FsCrc32(uint32_t crc, const uint8_t* data, size_t size);
// The checksum the client verifies: CRC-32 of the plain bytes, continued
// over the file id as 4 little-endian bytes.
uint32_t FsFileChecksum(const FsBytes& plain, uint32_t fileId);

struct FsFile {
    FsBytes plain;
    FsBytes packed;  // the compressed form sent for a whole-file request; empty = stored
    // Delta forms by the older file id they were made against.
    std::map<uint32_t, FsBytes> deltas;
};

// Faults to inject, per server.
struct FsFaults {
    std::set<uint32_t> badCrc;      // these files always carry a wrong checksum
    bool silentAfterHello = false;  // answer the hello, then never send again
    uint32_t dropFile = 0;          // close the connection while sending this file...
    uint32_t dropAfter = 0;         // ...after this many data bytes
    bool badCrcAll = false;         // every file, every send, carries a wrong checksum
    uint32_t dropEvery = 0;         // close every connection after this many data bytes (0 = never)
};

struct FsRequest {
    uint32_t fileId;
    uint32_t haveId;
};

// What is shared by all connections of one server: its files, hello values,
// faults and what clients asked for.
struct FsServerConfig {
    uint32_t depFileId = 0;
    uint32_t startFileId = 0;
    std::map<uint32_t, FsFile> files;
    FsFaults faults;
    uint32_t chunk = 1460;  // data bytes per message (at most 0x8000)
    // Observed, across connections.
    std::vector<FsRequest> requests;
    std::vector<uint32_t> windows;
    uint32_t acknowledged = 0;
    uint32_t keepAlives = 0;
    uint32_t cancels = 0;
    uint32_t connections = 0;
};

class CFsPeer {
public:
    explicit CFsPeer(FsServerConfig* config);

    // Bytes from the client. False when the stream breaks the protocol (the
    // harness closes the connection).
    bool Receive(const uint8_t* data, size_t size);
    // Produces what may be sent now (the hello reply once the hello is in,
    // file data within the acknowledgement window).
    void Pump();
    // Bytes to send; taking them empties the queue.
    FsBytes TakeOutput();
    // The fault of dropping the connection has struck.
    bool WantsClose() const { return m_close; }
    bool HelloSeen() const { return m_helloSeen; }

private:
    void pMessage(uint8_t type, const FsBytes& body);
    bool pHandle(uint8_t seq, uint8_t type, const uint8_t* body, size_t size);

    FsServerConfig* m_config;
    FsBytes m_in;
    FsBytes m_out;
    bool m_preamble = false;
    bool m_helloSeen = false;
    bool m_helloSent = false;
    bool m_close = false;
    uint8_t m_seq = 0xF1;  // echoes the client's last sequence byte
    uint32_t m_window = 0x4000;
    uint32_t m_unacked = 0;
    std::vector<FsRequest> m_queue;
    // The file being sent.
    bool m_sending = false;
    uint32_t m_fileId = 0;
    FsBytes m_wire;
    size_t m_sent = 0;
    uint32_t m_connectionBytes = 0;  // file data sent on this connection
};
