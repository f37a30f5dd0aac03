#pragma once
// Registry access with 16-bit names. Keys are the system's key handles as
// opaque values; 0 is no key, and every function given 0 does nothing or
// reports failure. Nothing here logs: failure is a 0 key, an empty string or
// a 0 result. Windows builds only.
//
//   HOsRegKey k = OsRegOpenKey(OS_REG_CURRENT_USER, u"Software\\Halvoric\\Zarvane", OS_REG_READ);
//   char16_t path[260];
//   OsRegQueryString(k, u"Path", 260, path);
//   OsRegCloseKey(k);

#include <cstdint>

using HOsRegKey = void*;

// The roots the callers pass (the system's predefined key values).
extern const HOsRegKey OS_REG_LOCAL_MACHINE;
extern const HOsRegKey OS_REG_CURRENT_USER;
constexpr uint32_t OS_REG_READ = 0x20019;  // KEY_READ
constexpr uint32_t OS_REG_ALL = 0xF003F;   // KEY_ALL_ACCESS

HOsRegKey OsRegCreateKey(HOsRegKey root, const char16_t* subkey, uint32_t access);
HOsRegKey OsRegOpenKey(HOsRegKey root, const char16_t* subkey, uint32_t access);
void OsRegDeleteKey(HOsRegKey key, const char16_t* subkey);
void OsRegCloseKey(HOsRegKey key);
// The string value into n characters, always terminated; empty on any failure.
bool OsRegQueryString(HOsRegKey key, const char16_t* name, uint32_t n, char16_t* out);
// 1 and the value for a 32-bit value; else 0 and value 0 (key 0 leaves value alone).
uint32_t OsRegQueryDword(HOsRegKey key, const char16_t* name, uint32_t* value);
bool OsRegSetString(HOsRegKey key, const char16_t* name, const char16_t* text);
bool OsRegSetDword(HOsRegKey key, const char16_t* name, uint32_t value);
bool OsRegDeleteValue(HOsRegKey key, const char16_t* name);
// name of "Software\" + path under the local machine, else under the current
// user (the first key that opens decides); empty when neither opens.
void OsRegReadSoftwareString(const char16_t* path, const char16_t* name, char16_t* out, uint32_t n);
