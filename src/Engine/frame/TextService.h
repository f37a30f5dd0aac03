#pragma once
// The text service record of an event context (Prop slot 6), shared by the
// text modules of this folder. Not for use outside them.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextFixup.h"

namespace IText {

// One temporary word array of the pool.
struct CTextBuffer {
    Array<char16_t> words{ArrayStep{128}};
    ListLink<CTextBuffer> link;
};

// The text being walked, for the diagnostic dump.
struct ParseRecord {
    const char16_t* first = nullptr;
    const char16_t* end = nullptr;
    bool substActive = false;
    uint32_t substId = 0;
    const char16_t* substString = nullptr;
};

// A text file of one language.
struct CTextFile {
    uint32_t requested = 0;
    uint32_t elapsed = 0;
    bool stepped = false;  // took its first loading step since it was queued
    char16_t* name = nullptr;
    uint32_t language = 0;
    uint32_t first = 0;
    uint32_t end = 0;
    ListLink<CTextFile> loadLink;
};

struct CTextRequest;

struct TextEntryKey {
    uint32_t id;
    uint32_t language;
};
inline uint32_t HashKey(const TextEntryKey& key) { return HashKeyU32(key.id); }

// The cached record of one string of one language.
struct CTextEntry {
    uint32_t id = 0;
    uint32_t language = 0;
    Array<CTextRequest*> waiting{ArrayStep{64}};
    Array<uint8_t> record;
    bool hasRecord = false;
    uint32_t busy = 0;  // deliveries from this entry in progress
    uint32_t lastUse = 0;
    ListLink<CTextEntry> useLink;
    ListLink<CTextEntry> readyLink;
    HashNode<CTextEntry> hashNode;
    bool HashKeyEquals(const TextEntryKey& key) const {
        return id == key.id && language == key.language;
    }
};

struct TextRequestKey {
    TextDecodeProc callback;
    uint32_t param;
};
inline uint32_t HashKey(const TextRequestKey& key) {
    return HashKeyU32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key.callback)) ^ key.param);
}

struct CTextRequest {
    TextDecodeProc callback = nullptr;
    uint32_t param = 0;
    uint32_t current = 0;
    Array<char16_t> text[2];
    uint32_t language = 0;
    uint32_t sex = 0;
    uint32_t outstanding = 0;
    bool hashed = false;
    HashNode<CTextRequest> hashNode;
    ListLink<CTextRequest> link;
    bool HashKeyEquals(const TextRequestKey& key) const {
        return callback == key.callback && param == key.param;
    }
};

// Kinds of fixup tokens.
enum : uint32_t {
    FIXUP_TAG = 0,
    FIXUP_MARKUP = 1,
    FIXUP_WORD = 2,
    FIXUP_SEPARATOR = 3,
};
struct FixupToken {
    uint32_t first;
    uint32_t last;
    uint32_t kind;
    const TextFixupRow* row;
};

struct CTextService {
    CTextService();
    ~CTextService();

    // Temporary buffers and the parse record.
    List<CTextBuffer> buffersInUse{LIST_OFFSET(CTextBuffer, link)};
    List<CTextBuffer> buffersSpare{LIST_OFFSET(CTextBuffer, link)};
    uint32_t inUseCount = 0;
    uint32_t spareCount = 0;
    ParseRecord parse;
    bool walking = false;

    // Cache.
    TextFileRequestProc fileRequest = nullptr;
    const TextFileAccess* fileAccess = nullptr;
    List<CTextEntry> ready{LIST_OFFSET(CTextEntry, readyLink)};
    List<CTextEntry> useOrder{LIST_OFFSET(CTextEntry, useLink)};
    Hash<CTextEntry, TextEntryKey> entries;
    Array<CTextFile*> files[TEXT_LANGUAGES];
    bool languageRegistered[TEXT_LANGUAGES] = {};
    List<CTextFile> loading{LIST_OFFSET(CTextFile, loadLink)};
    uint32_t stringsPerFile = 0;
    uint32_t clock = 0;

    // Decoding work areas.
    Array<uint8_t> payload{ArrayStep{256}};
    Array<uint32_t> newLeafIds{ArrayStep{64}};
    Array<char16_t> decoded{ArrayStep{128}};

    // Decode requests.
    List<CTextRequest> requests{LIST_OFFSET(CTextRequest, link)};
    List<CTextRequest> spareRequests{LIST_OFFSET(CTextRequest, link)};
    Hash<CTextRequest, TextRequestKey> requestHash;

    // Fixups.
    Array<FixupToken> tokens{ArrayStep{16}};

    // Settings.
    uint32_t playerSex = 0;
    uint32_t language = 0;
    uint32_t securedCount = 0;
    const uint32_t* securedBits = nullptr;
    uint32_t builtinId = 0;
    bool builtinSet = false;
    const char16_t* const* builtinTable = nullptr;
};

// The service of the context in effect (fatal when there is none).
CTextService* pTextService();

// Queues a request for a string (TextCacheRequest).
void TextCacheRequest(uint32_t language, uint32_t stringId, CTextRequest* request);
// Delivers an entry's record to every request waiting for it (last added
// first); a null record delivers the empty string.
void pTextDeliverEntry(CTextEntry* entry);
// Frees an entry that holds no record and no waiting request.
void pTextEntryFree(CTextEntry* entry);

}  // namespace IText
