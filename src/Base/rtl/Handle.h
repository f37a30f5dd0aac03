#pragma once
// Typed handles: a module hands out the address of a handle record in place of
// its reference-counted object. Every lookup names the expected four-character
// access key, so a handle of the wrong kind or a closed one stops the program
// with a message instead of corrupting memory.

#include <cstdint>

// Reference-counted base of every object behind a handle. Objects are created
// with new and a count of 0; the release that brings the count to 0 deletes.
class CRefObject {
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;
    virtual ~CRefObject();

    void AddRef();
    void Release();
    uint32_t RefCount() const { return m_refCount; }

private:
    uint32_t m_refCount = 0;
};

struct HandleRec;
using HHandle = HandleRec*;

using HandleCloseProc = void (*)(HHandle handle);
using HandleDuplicateProc = void (*)(HHandle oldHandle, HHandle newHandle);

// One record per handle; the handle is the record's address.
struct HandleRec {
    CRefObject* object;  // 0 while the record is free
    union {
        const char* typeName;  // handle type, such as "HFile"
        HandleRec* nextFree;   // link of the free list while free
    };
    uint32_t accessKey;  // 0 = unchecked; 0xFFFFFFFF while free
    HandleCloseProc closeProc;
    HandleDuplicateProc duplicateProc;
};

// Four-character code with the first character in the most significant byte.
constexpr uint32_t HandleMakeKey(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

// Access keys of the handle types of the system.
constexpr uint32_t HANDLE_KEY_NONE = 0;  // lookups do not check the key
constexpr uint32_t HANDLE_KEY_FREE = 0xFFFFFFFFu;
constexpr uint32_t HANDLE_KEY_FILE = HandleMakeKey('f', 'i', 'l', 'e');  // HFile, HArchive
constexpr uint32_t HANDLE_KEY_CRYPTKEY = HandleMakeKey('c', 'r', 'y', 'p');
constexpr uint32_t HANDLE_KEY_GRDEVICE = HandleMakeKey('g', 'r', 'd', 'v');
constexpr uint32_t HANDLE_KEY_GRFONT = HandleMakeKey('g', 'r', 'f', 'o');
constexpr uint32_t HANDLE_KEY_GRMODEL = HandleMakeKey('g', 'r', 'm', 'd');
constexpr uint32_t HANDLE_KEY_GRMATERIAL = HandleMakeKey('g', 'r', 'm', 't');
constexpr uint32_t HANDLE_KEY_GRMATERIALPROGRAM = HandleMakeKey('g', 'r', 'm', 'p');
constexpr uint32_t HANDLE_KEY_GRTEXTURE = HandleMakeKey('g', 'r', 't', 'x');  // also cube textures
constexpr uint32_t HANDLE_KEY_GRTEXTURESHEET = HandleMakeKey('g', 'r', 't', 's');
constexpr uint32_t HANDLE_KEY_GRLIGHT = HandleMakeKey('g', 'r', 'l', 't');
constexpr uint32_t HANDLE_KEY_GRLIGHTZONE = HandleMakeKey('g', 'r', 'l', 'z');
constexpr uint32_t HANDLE_KEY_GRGEOMETRY =
    HandleMakeKey('g', 'r', 'g', 'm');  // geosets, dynasets, cloth, ...
constexpr uint32_t HANDLE_KEY_GRPERFGRAPH = HandleMakeKey('g', 'r', 'p', 'g');
constexpr uint32_t HANDLE_KEY_MODEL = HandleMakeKey('m', 'd', 'l', ' ');
constexpr uint32_t HANDLE_KEY_MAPOVERLAY = HandleMakeKey('o', 'v', 'r', 'l');
constexpr uint32_t HANDLE_KEY_COMPOSITE = HandleMakeKey('c', 'o', 'm', 'p');
constexpr uint32_t HANDLE_KEY_SOUND = HandleMakeKey('a', 's', 'n', 'd');
constexpr uint32_t HANDLE_KEY_MUSIC = HandleMakeKey('a', 'm', 'u', 's');
constexpr uint32_t HANDLE_KEY_DECODETASK = HandleMakeKey('s', 'd', 'e', 'c');
constexpr uint32_t HANDLE_KEY_SNDSCRIPTCODE = HandleMakeKey('s', 'c', 'o', 'd');
constexpr uint32_t HANDLE_KEY_SNDSCRIPTCONTEXT = HandleMakeKey('s', 'c', 't', 'x');
constexpr uint32_t HANDLE_KEY_CMDPARSER = HandleMakeKey('\0', 'c', 'm', 'd');

// Records per page.
constexpr uint32_t HANDLE_PAGE_RECORDS = 256;

// Makes a handle for object (not null), taking a reference to it.
HHandle HandleCreate(CRefObject* object, const char* typeName, uint32_t accessKey,
                     HandleCloseProc closeProc, HandleDuplicateProc duplicateProc);

// The object behind handle; null for a null handle. A closed handle or a key
// that differs from a checked record's key is fatal.
CRefObject* HandleGet(HHandle handle, uint32_t accessKey);

// Releases the handle's reference (deleting the object on the last one),
// frees the record, then calls the close procedure.
void HandleClose(HHandle handle);

// HandleClose unless handle is null.
void HandleCloseSafe(HHandle handle);

// A second handle to the same object (one more reference), then the
// duplicate procedure (old, new).
HHandle HandleDuplicate(HHandle handle);

// Pages allocated and records in use (diagnostics).
uint32_t HandlePageCount();
uint32_t HandleLiveCount();

// Typed lookup: HandleGetAs<CMyFile>(h, HANDLE_KEY_FILE).
template <class T>
T* HandleGetAs(HHandle handle, uint32_t accessKey) {
    return static_cast<T*>(HandleGet(handle, accessKey));
}
