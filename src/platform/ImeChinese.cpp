// Identification of Chinese input methods and their reading strings.

#include "platform/ImeChinese.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "platform/ImeApi.h"
#include "platform/ImeBlock.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

namespace {

struct ImeChineseState {
    const ImeImmApi* api = nullptr;
    bool cached = false;
    uint32_t layout = 0;
    ImeId id{};
    bool known = false;
};

ImeChineseState g_chs;

const char* const kKnownFiles[] = {"TINTLGNT.IME", "CINTLGNT.IME", "MSTCIPHA.IME",
                                   "PINTLGNT.IME", "MSSCIPYA.IME", "IMSC40W.IME"};

struct DeviceByFile {
    const char* file;
    uint32_t device;
};
const DeviceByFile kDevices[] = {
    {"winabc.ime", 16},  {"chenhu4.ime", 32},  {"pyjj4.ime", 33},
    {"unispim.ime", 34}, {"unispim5.ime", 34},
};

char pLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares at most n characters without case (n 0: the whole strings).
bool pSameName(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; n == 0 || i < n; ++i) {
        if (pLower(a[i]) != pLower(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool pHasReadingString() { return g_chs.api->hasReadingString && g_chs.api->hasReadingString(); }

bool pKnownVersion(uint32_t language, uint32_t version) {
    static const uint32_t kCht[] = {0x0402, 0x0403, 0x0404, 0x0500, 0x0501, 0x0502, 0x0600};
    static const uint32_t kChs[] = {0x0401, 0x0402, 0x0503, 0x0600};
    const uint32_t* list = language == 0x0404 ? kCht : kChs;
    uint32_t n = language == 0x0404 ? 7 : 4;
    for (uint32_t i = 0; i < n; ++i)
        if (list[i] == version) return true;
    return false;
}

bool pIdentify(uint32_t layout, ImeId* out) {
    const ImeImmApi* api = g_chs.api;
    uint32_t language = layout & 0xFFFFu;
    if (language != 0x0404 && language != 0x0804) return false;
    out->device = (layout >> 16) & 0x1FFFu;
    char file[260] = {};
    if (!api->imeFileName || !api->imeFileName(layout, file, sizeof(file)) || file[0] == 0)
        return false;
    file[sizeof(file) - 1] = 0;
    if (out->device > 5) {
        for (const DeviceByFile& d : kDevices) {
            if (pSameName(file, d.file, 5)) {
                out->device = d.device;
                break;
            }
        }
    }
    bool exported = pHasReadingString();
    if (!exported) {
        bool listed = false;
        for (const char* known : kKnownFiles) listed = listed || pSameName(file, known, 0);
        if (!listed) return false;
    }
    uint32_t ms = 0, ls = 0;
    if (!api->imeFileVersion || !api->imeFileVersion(file, &ms, &ls)) return false;
    uint32_t major = (ms >> 16) & 0xFFu, minor = ms & 0xFFu;
    out->id = major << 24 | minor << 16 | language;
    out->versionLs = ls;
    return exported || pKnownVersion(language, major << 8 | minor);
}

// A 32-bit word of process memory; false on a bad address.
bool pWord(uintptr_t address, uint32_t* out) {
    uint8_t b[4];
    if (address == 0 || !g_chs.api->readMemory || !g_chs.api->readMemory(address, b, 4))
        return false;
    *out = ByteLoad32(b);
    return true;
}

// Where an input method version keeps its reading record and the string in it.
struct ReadingPlace {
    uint32_t minPrivate;  // the private data must be larger than this
    uint32_t outerAt;  // nonzero: the word there points to a record whose word at pointerAt is used
    uint32_t pointerAt;
    uint32_t lengthAt;
    uint32_t errorAt;
    uint32_t stringAt;
    bool wide;
};

bool pPlace(const ImeId& id, bool nt, ReadingPlace* p) {
    switch (id.id) {
        case 0x04020404:
        case 0x04030404:
        case 0x04040404:
            *p = {0x18, 0, 0x18, 0x9C, 0xA0, 0x38, true};
            return true;
        case 0x04010804:
            *p = {0x1C, 0, id.versionLs < 2 ? 0x1Cu : 0x20u, 0x9C, 0xA0, 0x38, true};
            return true;
        case 0x04020804:
            *p = {0x20, 0, 0x20, nt ? 0x60u : 0x50u, nt ? 0x64u : 0x54u, 0x40, nt};
            return true;
        case 0x05000404:
            *p = {0x0C, 0x0C, 0x20, 0x50, 0x54, 0x40, false};
            return true;
        case 0x05010404:
        case 0x05020404:
        case 0x05030804:
        case 0x06000804:
            *p = {0x04, 0x04, 0x18, 0x60, 0x64, 0x40, true};
            return true;
        default:
            return false;
    }
}

void* pReadingFromPrivate(uintptr_t window, const ImeId& id) {
    const ImeImmApi* api = g_chs.api;
    ReadingPlace place;
    bool nt = api->isNt && api->isNt();
    if (!pPlace(id, nt, &place) || !api->lockPrivate) return nullptr;
    uintptr_t priv = 0;
    uint32_t size = 0;
    if (!api->lockPrivate(window, &priv, &size)) return nullptr;
    void* block = nullptr;
    uint32_t record = 0, length = 0, error = 0;
    // The word that is read must lie inside the private data.
    uint32_t firstWord = place.outerAt ? place.outerAt : place.pointerAt;
    bool ok = size > place.minPrivate && firstWord + 4 <= size && priv != 0;
    if (ok && place.outerAt) {
        uint32_t outer = 0;
        ok = pWord(priv + place.outerAt, &outer) && pWord(outer + place.pointerAt, &record);
    } else if (ok) {
        ok = pWord(priv + place.pointerAt, &record);
    }
    ok = ok && record != 0 && pWord(record + place.lengthAt, &length) &&
         pWord(record + place.errorAt, &error);
    if (ok) {
        // The string lies in the record before its length field: an input
        // method's length never reaches past that room.
        uint32_t room = place.lengthAt - place.stringAt;
        if (place.wide) room /= 2;
        if (length > room) length = room;
        if (id.id == 0x04010804 && error > length) error = length;
        uint8_t raw[128];
        uint32_t bytes = place.wide ? 2 * length : length;
        ok =
            bytes == 0 || (api->readMemory && api->readMemory(record + place.stringAt, raw, bytes));
        if (ok) {
            char16_t chars[64];
            uint32_t n = 0, cursor = IME_NO_INDEX;
            if (place.wide) {
                for (uint32_t i = 0; i < length; ++i)
                    chars[i] = static_cast<char16_t>(ByteLoad16(raw + 2 * i));
                n = length;
                cursor = error < n ? error : IME_NO_INDEX;
            } else {
                n = ImeReadingFromBytes(raw, length, error, chars, &cursor);
            }
            block = ImeReadingBlockBuild(
                ImeIsReadingHorizontal(api->keyboardLayout ? api->keyboardLayout() : 0, id.id),
                chars, n, cursor);
        }
    }
    if (api->unlockPrivate) api->unlockPrivate(window);
    return block;
}

}  // namespace

void ImeChineseInit(const ImeImmApi* api) {
    g_chs = ImeChineseState{};
    g_chs.api = api;
}

void ImeChineseShutdown() { g_chs = ImeChineseState{}; }

void ImeChineseForget() { g_chs.cached = false; }

bool ImeGetImeId(ImeId* out) {
    *out = ImeId{};
    if (g_chs.api == nullptr || !g_chs.api->keyboardLayout) return false;
    uint32_t layout = g_chs.api->keyboardLayout();
    if (g_chs.cached && g_chs.layout == layout) {
        *out = g_chs.id;
        return g_chs.known;
    }
    bool known = pIdentify(layout, out);
    g_chs.cached = true;
    g_chs.layout = layout;
    g_chs.id = *out;
    g_chs.known = known;
    return known;
}

uint32_t ImeReadingFromBytes(const uint8_t* bytes, uint32_t count, uint32_t errorIndex,
                             char16_t* chars, uint32_t* cursor) {
    const ImeImmApi* api = g_chs.api;
    uint32_t codePage = ImeCodePage();
    uint32_t n = 0;
    *cursor = IME_NO_INDEX;
    for (uint32_t at = 0; at < count;) {
        uint32_t width = ImeIsLeadByte(bytes[at]) && at + 1 < count ? 2 : 1;
        if (*cursor == IME_NO_INDEX && at >= errorIndex) *cursor = n;
        chars[n++] =
            api && api->convertChar ? api->convertChar(codePage, bytes + at, width) : bytes[at];
        at += width;
    }
    return n;
}

void* ImeBuildReading(uintptr_t window) {
    const ImeImmApi* api = g_chs.api;
    if (api == nullptr) return nullptr;
    if (pHasReadingString() && api->readingString) {
        uint32_t error = IME_NO_INDEX;
        bool vertical = false;
        uint32_t length = api->readingString(window, nullptr, 0, &error, &vertical);
        if (length == 0) return nullptr;
        if (length > 255) length = 255;
        char16_t buffer[256];
        uint32_t got = api->readingString(window, buffer, length, &error, &vertical);
        if (got > length) got = length;
        return ImeReadingBlockBuild(!vertical, buffer, got, error < got ? error : IME_NO_INDEX);
    }
    ImeId id;
    if (!ImeGetImeId(&id)) return nullptr;
    return pReadingFromPrivate(window, id);
}

bool ImeIsReadingHorizontal(uint32_t layout, uint32_t id) {
    if (layout == 0xE0090404u || layout == 0xE0040804u || layout == 0xE00E0804u || id == 0)
        return true;
    if ((id & 0xFFFFu) != 0x0404) return false;
    uint32_t version = id >> 16;
    if (version > 0x0502) return false;
    const char* key = version < 0x0501 ? "software\\microsoft\\windows\\currentversion\\TINTLGNT"
                                       : "software\\microsoft\\windows\\currentversion\\MSTCIPH";
    uint8_t first = 0;
    if (!g_chs.api || !g_chs.api->registryFirstByte ||
        !g_chs.api->registryFirstByte(key, "keyboard mapping", &first))
        return false;
    if (version <= 0x0500) return first == 0x22 || first == 0x23;
    return first >= 0x22 && first <= 0x24;
}

bool ImeOnPrivate(OsInputMsg* record, bool candidateOpen) {
    ImeId id;
    if (!ImeGetImeId(&id)) return false;
    if (!candidateOpen) record->data = reinterpret_cast<uintptr_t>(ImeBuildReading(record->window));
    uintptr_t l = record->lParam;
    switch (id.id) {
        case 0x04020404:
        case 0x04030404:
        case 0x04040404:
        case 0x04010804:
        case 0x04020804:
            return l == 1 || l == 2;
        case 0x05000404:
        case 0x05010404:
        case 0x05020404:
        case 0x05030804:
        case 0x06000404:
        case 0x06000804:
            return l == 16 || l == 17 || l == 26 || l == 27 || l == 28;
        default:
            return false;
    }
}

bool ImeOnCloseCandidate(uint32_t languageClass) {
    if (languageClass != 3) return true;
    ImeId id;
    ImeGetImeId(&id);
    return id.device != 16;
}

uint32_t ImeGetChtIndex(uint32_t languageClass) {
    ASSERTMSG(languageClass == 2, "ImeInput: not a Traditional Chinese input method");
    uint32_t layout = g_chs.api && g_chs.api->keyboardLayout ? g_chs.api->keyboardLayout() : 0;
    uint32_t device = (layout >> 16) & 0x1FFFu;
    if (device >= 1 && device <= 9) return device;
    if (device == 31) return 10;
    if (device == 32) return 11;
    return 0;
}

uint32_t ImeGetChsIndex(uint32_t languageClass) {
    ASSERTMSG(languageClass == 3, "ImeInput: not a Simplified Chinese input method");
    ImeId id;
    ImeGetImeId(&id);
    switch (id.device) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return id.device;
        case 14:
            return 6;
        case 16:
            return 4;
        case 33:
            return 7;
        case 34:
            return 8;
        default:
            return 0;
    }
}

bool ImeIsChsCharEvent(uint32_t languageClass, uintptr_t window, uint32_t character) {
    ASSERTMSG(languageClass == 3, "ImeInput: not a Simplified Chinese input method");
    const ImeImmApi* api = g_chs.api;
    if (api == nullptr || !api->keyboardLayout) return false;
    if (api->keyboardLayout() < 0x20000000u) return false;
    ImeId id;
    if (ImeGetImeId(&id) || id.device == 33 || id.device == 34) return false;
    auto down = [api](uint32_t vk) { return api->keyDown && api->keyDown(vk); };
    if (down(0x10)) return false;
    bool op = character >= 42 && character <= 47;
    if (id.device == 4) {
        if (op && down(character + 64)) return false;
        if (api->keyToggled && api->keyToggled(0x14)) return true;
    } else if (id.device == 5) {
        if (op && down(character + 64)) return false;
        if (character >= '0' && character <= '9' && down(0x60 + character - '0')) return false;
    }
    if (!api->hasContext || !api->hasContext(window)) return false;
    if (!api->openStatus || !api->openStatus(window)) return false;
    return (api->conversionMode ? api->conversionMode(window) : 0) != 0x500;
}
