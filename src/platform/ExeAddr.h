#pragma once
// IPv4 socket addresses: parsing dotted text, formatting, ports, comparison,
// and the asynchronous host-name lookup (served by the "ExeLookup" thread).

#include <cstdint>

// The Winsock sockaddr_in layout followed by 8 more zero bytes. Port and
// address are kept in network byte order, as the socket calls take them.
struct ExeAddr {
    uint16_t family;   // 2
    uint16_t port;     // network order
    uint32_t address;  // network order
    uint8_t zero[16];
};
static_assert(sizeof(ExeAddr) == 24, "ExeAddr layout");

// Network byte order of host values (the byte order of the wire, whatever
// the host's own order is).
uint16_t ExeAddrHostToNet16(uint16_t v);
uint32_t ExeAddrHostToNet32(uint32_t v);

// Parses a dotted IPv4 address (parts read with base 0: 0x.. hexadecimal,
// 0.. octal) at *text, moving *text past it. Up to four parts, each below
// 256, the first the highest byte; missing lower parts are 0. Returns the
// address in host order, or 0 when the text is not an address.
uint32_t ExeAddrParseDotted(const char16_t** text);

// Parses "a.b.c.d[:port]"; the default port is used without a colon. 1 on
// success, 0 on failure (address 0, port 0 or above 65535, trailing junk).
uint32_t ExeAddrParse(ExeAddr* out, const char16_t* text, uint32_t defaultPort);

// Form 0 "a.b.c.d", form 1 "a.b.c.d:port"; cut to capacity characters.
void ExeAddrFormat(const ExeAddr* addr, char16_t* out, uint32_t capacity, uint32_t form);

uint32_t ExeAddrGetPort(const ExeAddr* addr);
void ExeAddrSetPort(ExeAddr* addr, uint32_t port);
// Sets {2, port, address}, port and address in host order.
void ExeAddrSet(ExeAddr* addr, uint32_t hostAddress, uint32_t port);
// Host-order address.
uint32_t ExeAddrGetHost(const ExeAddr* addr);
// Address difference when the addresses differ, else the port difference.
int32_t ExeAddrCompare(const ExeAddr* a, const ExeAddr* b);
bool ExeAddrEqual(const ExeAddr* a, const ExeAddr* b);

// Reads an unsigned number as the C library does with base 0 (no sign,
// leading white space skipped); *ok is false when no digit was read or the
// value does not fit 32 bits. Moves *text past the number.
uint32_t ExeAddrReadNumber(const char16_t** text, bool* ok);

// Splits "host[:port]" for a lookup: copies the host part (cut at the last
// colon) into host (capacity characters) and returns the port after the
// colon when it is a number other than 0, else the default port.
uint32_t ExeAddrSplitHost(const char* text, char* host, uint32_t capacity, uint32_t defaultPort);

// ---- Asynchronous lookup -----------------------------------------------------------

// count is 0 and addresses null when the lookup failed or was cancelled.
using ExeAddrProc = void (*)(uint32_t user, const char16_t* host, uint32_t count,
                             const ExeAddr* addresses);

// Starts a lookup of host ("name" or "name:port"); the id goes to *requestId.
void ExeAddrLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t* host,
                   uint32_t defaultPort, uint32_t user);
// Cancels the procedure's lookups (all of them when requestId is 0); each is
// completed with no address.
void ExeAddrCancel(ExeAddrProc proc, uint32_t requestId);
// Stops the lookup thread (the platform's exit routine).
void ExeAddrStopThread(uint32_t timeoutMs);
// The id the next lookup will get after the current counter (odd, step 2).
uint32_t ExeAddrNextRequestId(uint32_t counter);
