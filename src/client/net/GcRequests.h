#pragma once
// The server client's request objects that answers fill in: a request that
// sends one auth message built from its own copies of the arguments and
// posts its record (result word first) when done. GcApi makes them; the
// auth answer handlers (GcAuthCmd) write into their records.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Mem.h"
#include "client/net/GcApi.h"

// The message words and the bytes that its string and block words point to.
class CGcMessageRequest : public GcRequest {
public:
    CGcMessageRequest(uint32_t kind, uint32_t extraFlags, uint32_t code, uint32_t event);
    ~CGcMessageRequest() override;

    // Building the message: values, then texts cut to their field (chars,
    // terminator included) and blocks copied into the request.
    void AddWord(uintptr_t value);
    void AddText(const char16_t* text, uint32_t chars);
    void AddBlock(const void* data, uint32_t size);
    // A count and its u32 list.
    void AddList(uint32_t count, const uint32_t* list);

    void Send() override;
    void Complete() override;

    // The record posted on completion; its first word is the result.
    virtual void* Record() = 0;
    virtual uint32_t RecordSize() const = 0;
    // What the request changes in the account state before it posts.
    virtual void OnSent() {}
    virtual void OnDone() {}

    uint32_t event;

private:
    static constexpr uint32_t kMaxWords = 48;
    uintptr_t m_words[kMaxWords];
    uint64_t m_pointers = 0;  // bit i: word i is an offset into m_bytes
    uint32_t m_count = 0;
    Array<uint8_t> m_bytes;
};

template <class R>
class CGcRecordRequest : public CGcMessageRequest {
public:
    CGcRecordRequest(uint32_t kind, uint32_t extraFlags, uint32_t code, uint32_t event)
        : CGcMessageRequest(kind, extraFlags, code, event) {
        MemZero(&record, sizeof(record));
    }
    void* Record() override { return &record; }
    uint32_t RecordSize() const override { return sizeof(R); }
    R record;
};

// The record of a request waiting for its answer, when it is of the kind.
template <class R>
R* GcRecordOf(GcRequest* request) {
    return &static_cast<CGcRecordRequest<R>*>(request)->record;
}

// The words of a record after its result (for answers that serve records
// of several layouts which all keep a u32 there).
inline uint32_t* GcRecordWords(GcRequest* request) {
    return static_cast<uint32_t*>(static_cast<CGcMessageRequest*>(request)->Record()) + 1;
}
