#pragma once
// The library binding that the Direct3D back ends share: the reference count
// around the interface, the adapter lookup, the adapter queries of records 26
// and 27, the result check and the device report text.
//
// GrDxBind<Api> holds the bodies; each back end instantiates it with a traits
// struct that names its types and wraps the calls that differ:
//
//   struct Api {
//       using Interface, Identifier, DisplayMode, AdapterInfo;
//       using Binding;  // fields d3d, lib, users, adapters (Array<AdapterInfo>)
//       static Binding& State();
//       static bool Load();   // loads the library, makes the interface, enumerates
//       static void Identify(Interface*, uint32_t ordinal, Identifier*);
//       static uint32_t ModeCount(Interface*, uint32_t ordinal);
//       static void EnumMode(Interface*, uint32_t ordinal, uint32_t index, DisplayMode*);
//       static bool IsFormat32(format of DisplayMode);
//       static constexpr const char* kReleasedTooOften, kStillInUse;
//   };
//
// It includes no Direct3D header.

#include <concepts>
#include <cstdint>
#include <cstdio>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/OsDll.h"

// Fails an assertion with the result code when a Direct3D call failed.
inline void GrDxCheckResult(long result, const char* file, int32_t line) {
    if (result >= 0) return;
    char text[64];
    std::snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x",
                  static_cast<unsigned>(result));
    EdAssertFailed(text, file, line);
}

// The "DirectX Device Info" text of an adapter identifier (either version's).
template <class Identifier>
void GrDxFormatDeviceReport(char* out, uint32_t capacity, const Identifier& id, uint32_t compat,
                            uint64_t videoMemory) {
    uint32_t hi = static_cast<uint32_t>(id.DriverVersion.HighPart);
    uint32_t lo = id.DriverVersion.LowPart;
    // Megabytes rounded from the full 64-bit amount (several gigabytes do not wrap).
    uint64_t mb = (videoMemory + 0x80000u) >> 20;
    std::snprintf(out, capacity,
                  "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = "
                  "%u.%u.%04u.%04u\r\nDescription = %s\r\nCompat      = 0x%08x\r\nVidMem      = "
                  "%u MB\r\n",
                  static_cast<unsigned>(id.VendorId), static_cast<unsigned>(id.DeviceId), hi >> 16,
                  hi & 0xFFFFu, lo >> 16, lo & 0xFFFFu, id.Description, compat,
                  static_cast<unsigned>(mb));
}

// The traits contract of the binding (the example above): a missing or
// mistyped member fails the instantiation with its name.
template <class T>
concept GrDxBindApi = requires(typename T::Interface* i, typename T::Identifier* id,
                               typename T::DisplayMode* m, uint32_t u) {
    typename T::Interface;
    typename T::Identifier;
    typename T::DisplayMode;
    typename T::AdapterInfo;
    typename T::Binding;
    { T::State() } -> std::same_as<typename T::Binding&>;
    { T::Load() } -> std::convertible_to<bool>;
    T::Identify(i, u, id);
    { T::ModeCount(i, u) } -> std::convertible_to<uint32_t>;
    T::EnumMode(i, u, u, m);
    { T::IsFormat32(m->Format) } -> std::convertible_to<bool>;
    { T::kReleasedTooOften } -> std::convertible_to<const char*>;
    { T::kStillInUse } -> std::convertible_to<const char*>;
};

template <GrDxBindApi T>
struct GrDxBind {
    using Interface = typename T::Interface;
    using AdapterInfo = typename T::AdapterInfo;

    // The interface, binding the library on first use; null when it is missing.
    static Interface* Get() {
        auto& b = T::State();
        if (b.d3d == nullptr) T::Load();
        return b.d3d;
    }

    // Takes a reference on the binding; false when there is no interface.
    static bool Acquire() {
        auto& b = T::State();
        if (b.d3d == nullptr) T::Load();
        ++b.users;
        return b.d3d != nullptr;
    }

    // Drops a reference; the last one frees the adapters, the interface and the library.
    static void Release() {
        auto& b = T::State();
        ASSERTMSG(b.users > 0, T::kReleasedTooOften);
        if (--b.users != 0) return;
        b.adapters.Free();
        if (b.d3d) b.d3d->Release();
        b.d3d = nullptr;
        OsDllFree(b.lib);
        b.lib = nullptr;
    }

    static void Shutdown() {
        auto& b = T::State();
        ASSERTMSG(b.users == 0, T::kStillInUse);
        b.adapters.Free();
        if (b.d3d) b.d3d->Release();
        OsDllFree(b.lib);
        b = typename T::Binding{};
    }

    static bool GetAdapterInfo(uint32_t adapter, AdapterInfo* out) {
        auto& b = T::State();
        if (adapter >= b.adapters.Count()) return false;
        *out = b.adapters[adapter];
        return true;
    }

    // Record 26: description, capability flags and video memory of an adapter.
    static uint32_t OpAdapterInfo(const uint32_t* record) {
        if (Get() == nullptr) return DDI_RESULT_NO_LIBRARY;
        auto& b = T::State();
        uint32_t adapter = record[2];
        uint32_t capacity = record[3];
        auto* description = reinterpret_cast<char16_t*>(pPtr(record, 2, 0));
        auto* flags = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
        auto* videoMemory = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
        if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
        const AdapterInfo& a = b.adapters[adapter];
        typename T::Identifier id{};
        T::Identify(b.d3d, a.ordinal, &id);
        if (description && capacity) {
            uint32_t i = 0;
            for (; i + 1 < capacity && id.Description[i]; ++i)
                description[i] = static_cast<uint8_t>(id.Description[i]);
            description[i] = 0;
        }
        if (flags) *flags = a.caps;
        if (videoMemory) *videoMemory = a.videoMemory;
        return DDI_RESULT_OK;
    }

    // Record 27: width, height, bits and refresh rate of a display mode.
    static uint32_t OpEnumModes(const uint32_t* record) {
        if (Get() == nullptr) return DDI_RESULT_NO_LIBRARY;
        auto& b = T::State();
        uint32_t adapter = record[2];
        uint32_t index = record[3];
        if (adapter >= b.adapters.Count()) return DDI_RESULT_NO_DEVICE;
        uint32_t ordinal = b.adapters[adapter].ordinal;
        if (index >= T::ModeCount(b.d3d, ordinal)) return DDI_RESULT_BAD_MODE;
        typename T::DisplayMode m{};
        T::EnumMode(b.d3d, ordinal, index, &m);
        auto* width = reinterpret_cast<uint32_t*>(pPtr(record, 2, 0));
        auto* height = reinterpret_cast<uint32_t*>(pPtr(record, 2, 1));
        auto* bits = reinterpret_cast<uint32_t*>(pPtr(record, 2, 2));
        auto* refresh = reinterpret_cast<uint32_t*>(pPtr(record, 2, 3));
        *width = m.Width;
        *height = m.Height;
        *refresh = m.RefreshRate;
        *bits = T::IsFormat32(m.Format) ? 24 : 16;
        return DDI_RESULT_OK;
    }

private:
    // Pointer words of a record, after the size, the opcode and `words` words.
    static uintptr_t pPtr(const uint32_t* record, uint32_t words, uint32_t index) {
        ByteReader r(record, record[0]);
        r.Skip(8 + 4 * words + index * kDdiPtrBytes);
        return DdiGetPtr(r);
    }
};
