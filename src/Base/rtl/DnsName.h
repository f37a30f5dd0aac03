#pragma once
// DNS names of the numbered servers of the network (the auth server and the
// file servers): role prefix, number, optional sub-number, network name and
// top-level label.

#include <cstdint>

// Characters the callers reserve for a host name.
constexpr uint32_t DNS_HOST_NAME_CHARS = 128;

// Formats "<prefix><number>[.<sub>].<network>.<top-level>[.]" into n
// characters (cut and terminated; nothing written when n is 0). A subNumber of
// 1 means none; fullyQualified adds the trailing dot. Only network index 0
// exists. Returns the characters written.
uint32_t DnsMakeHostName(uint32_t networkIndex, const char16_t* prefix, uint32_t number,
                         uint32_t subNumber, uint32_t n, char16_t* buffer, uint32_t fullyQualified);

// Deployment setting: the network name (8-bit) and the top-level label
// (without a trailing dot) of network 0. Each is cut to 63 characters.
// Null keeps the current value. Call before any lookup starts.
void DnsSetNetworkName(const char* networkName, const char16_t* topLevel);
