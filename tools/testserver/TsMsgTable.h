#pragma once
// The test peers' own message tables and wire codec. A message is a code
// and a list of fields in the peer's own notation; the peer turns the packed
// form (the byte structure the tests build, no padding) into the wire form
// and back. Written from the protocol's message lists, never from the
// client's registrations, so that a wrong definition or codec on one side
// shows as a disagreement (see tools/README.md).

#include <cstdint>
#include <initializer_list>
#include <vector>

enum class TsField : uint8_t {
    Value,   // u32, 4 bytes packed and on the wire
    Value2,  // two u32
    Value3,  // three u32
    Int,     // integer of `size` bytes on the wire, u32 when packed
    Fixed,   // `size` bytes as they stand
    Count,   // element count (at most `size`) of the Bytes after it: u16 on the wire, u32 packed
    Bytes,   // count << shift bytes on the wire; size << shift of the count reserved packed
    Text,    // UTF-16 text below `size` characters: u16 length + characters; size chars packed
    Repeat,  // u8 count (at most `size`) of repetitions of every field after it; u32 packed
};

struct TsFieldDef {
    TsField kind;
    uint32_t size = 0;
    uint32_t shift = 0;  // Count: log2 of an element's bytes
};

struct TsMessageDef {
    uint16_t code;
    std::vector<TsFieldDef> fields;
};

// One protocol as a peer sees it: what it sends to the client and what it
// receives from it.
struct TsProtocol {
    std::vector<TsMessageDef> toClient;
    std::vector<TsMessageDef> toServer;
};

const TsMessageDef* TsFind(const std::vector<TsMessageDef>& table, uint32_t code);

// Where each field of a definition without a repeat starts in the packed
// form (the code word is at 0, the first field at 4).
std::vector<uint32_t> TsOffsets(const TsMessageDef& def);

// The packed form's size (code word included).
uint32_t TsPackedSize(const TsMessageDef& def);

// Packed form (starting with the u32 code) to wire form, appended to wire.
// False when the packed bytes do not fit the definition.
bool TsEncode(const TsMessageDef& def, const uint8_t* packed, uint32_t size,
              std::vector<uint8_t>& wire);

// One wire message at the front of data to its packed form (zeros where the
// structure is reserved but unused): the bytes used, 0 when more bytes are
// needed, -1 when the message is malformed.
int32_t TsDecode(const TsMessageDef& def, const uint8_t* data, uint32_t size,
                 std::vector<uint8_t>& packed);
