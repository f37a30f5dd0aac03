#pragma once
// Building blocks of the message connections: the RC4 key set-up and
// keystream, the byte reader that lets the parser stop and resume at any
// byte, the flush pacing window, the traffic statistics and the
// per-context connection table.

#include "Base/rtl/CptRc4.h"
#include "Base/rtl/Fifo.h"

#include <cstdint>

struct MsgConn;

// ---- RC4 -----------------------------------------------------------------------

using MsgRc4 = CptRc4State;

// Mixes the key (at most 20 bytes) with five SHA-1 style steps and runs the
// RC4 key schedule over the mixed 20 bytes.
void MsgRc4Init(MsgRc4* cipher, const uint8_t* key, uint32_t keyLength);
void MsgRc4Crypt(MsgRc4* cipher, uint32_t size, const uint8_t* in, uint8_t* out);
// out = in1 XOR in2; every length must be 20.
void MsgKeyXor(uint8_t* out, uint32_t outSize, const uint8_t* in1, uint32_t in1Size,
               const uint8_t* in2, uint32_t in2Size);

// ---- Byte reader ---------------------------------------------------------------

struct MsgByteReader {
    const uint8_t* cursor;
    const uint8_t* end;
    uint32_t accumulator;
    uint32_t bitCount;
};

void MsgByteReaderSet(MsgByteReader* reader, const uint8_t* data, uint32_t size);
// 1 when the value was read into out (outBytes bytes, lowest first), 0 when
// the input ran out first; the bytes read so far wait in the accumulator.
uint32_t MsgByteReaderRead(MsgByteReader* reader, uint32_t bits, uint32_t mask, uint8_t* out,
                           uint32_t outBytes);
// 1 when neither input nor accumulated bits are left.
uint32_t MsgByteReaderIsEmpty(const MsgByteReader* reader);

// ---- Pacing --------------------------------------------------------------------

struct MsgPacing {
    uint32_t period;  // ms; 0 = off
    uint32_t maxFlushes;
    Fifo<uint32_t> times;
};

void MsgPacingInit(MsgPacing* pacing);
void MsgPacingSet(MsgPacing* pacing, uint32_t period, uint32_t maxFlushes);
void MsgPacingRecord(MsgPacing* pacing, uint32_t now);
uint32_t MsgPacingIsFull(MsgPacing* pacing, uint32_t now);
void MsgPacingExpire(MsgPacing* pacing, uint32_t now);
void MsgPacingFree(MsgPacing* pacing);

// ---- Traffic statistics --------------------------------------------------------

enum : uint32_t {
    MSG_PERF_RECEIVED = 0,
    MSG_PERF_SENT = 1,
};

void MsgPerfAdd(uint32_t direction, uint32_t bytes);
// Bytes per second over about the last four seconds.
uint32_t MsgPerfGetRate(uint32_t direction);
// The same on an explicit millisecond clock.
void MsgPerfAddAt(uint32_t direction, uint32_t bytes, uint32_t now);
uint32_t MsgPerfGetRateAt(uint32_t direction, uint32_t now);

// ---- Per-context connection table ----------------------------------------------

// Clears entry index of the current context's table, which must hold conn.
void MsgPropClear(MsgConn* conn, uint32_t index);
