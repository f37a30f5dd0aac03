/*
 * Turns play requests into sounds attached to cached files. SndCachePlay finds or creates the
 * entry, creates the sound and calls Service, which runs Load and, once that reports ready, starts
 * the sounds still waiting. Entries whose file, decode or stream isn't finished stay in the
 * service list, and SndCacheServiceAll tries them again. An entry that loses its last sound joins
 * the idle list, from which SndCacheTrim destroys entries while the byte total is at or above the
 * budget. The table owns the entries and both lists hold plain pointers, so an entry must leave
 * the lists before it is erased.
 */
#include "Engine/sound/SndCache.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "Base/rtl/Str.h"
#include "Engine/sound/SndFilter.h"
#include "Engine/sound/SndScript.h"
#include "Engine/sound/SndSound.h"
#include "Engine/sound/SndThreadOs.h"

namespace {

constexpr uint32_t kNameChars = 260;

struct CacheState {
    // Keyed by name hash. A multimap, because different names can share a hash and one name can
    // have several entries with different buffer kinds.
    std::unordered_multimap<uint32_t, std::unique_ptr<CSndCacheImp>> table;
    std::vector<CSndCacheImp*> service;
    std::vector<CSndCacheImp*> idle;  // oldest first
    uint32_t bytes = 0;
    uint32_t budget = 16u << 20;
    std::atomic<uint32_t> loads{0};
};

CacheState& State() {
    static CacheState s;
    return s;
}

// Keeps the order of the rest, which the idle list needs to stay oldest first. An absent entry is
// ignored.
void Remove(std::vector<CSndCacheImp*>& list, CSndCacheImp* e) {
    auto it = std::find(list.begin(), list.end(), e);
    if (it != list.end()) list.erase(it);
}

bool Has(const std::vector<CSndCacheImp*>& list, const CSndCacheImp* e) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

// The entry's count and the total change together, so that the total stays the sum over all
// entries.
void AddBytes(CSndCacheImp* e, uint32_t n) {
    e->bytes += n;
    State().bytes += n;
}

void SubBytes(CSndCacheImp* e, uint32_t n) {
    ASSERTMSG(e->bytes >= n && State().bytes >= n, "SndCache.cpp: byte account below 0");
    e->bytes -= n;
    State().bytes -= n;
}

void UnlockData(CSndCacheImp* e) {
    if (!e->data) return;
    ASSERTMSG(e->file, "SndCache.cpp: unlock without a file");
    FileUnlockData(e->file, e->data);
    e->data = nullptr;
    e->dataSize = 0;
}

// The locked data belongs to the file, so it is unlocked while the handle is still open.
void CloseFile(CSndCacheImp* e) {
    UnlockData(e);
    HandleCloseSafe(e->file);
    e->file = nullptr;
}

bool OpenFile(CSndCacheImp* e) {
    uint32_t error = 0;
    e->file = FileOpen(e->name.c_str(), FILE_FLAG_READ, &error);
    if (e->file) return true;
    if (FileId id = FileNameToId(e->name.c_str()))
        LogPrintfW(kLogError, u"Sound '%#08x' not found", id);
    else
        LogPrintfW(kLogError, u"Sound '%s' not found", e->name.c_str());
    // An entry that can't be opened stays in the table as invalid, and Load then reports it ready
    // without trying the file again.
    e->valid = false;
    return false;
}

// Classes 4 and up always load. An optional one needs a group volume of at least 0.01 and a load
// count below the maximum: with a maximum of 8, the load is refused once 8 are running.
bool MayLoad(CSndCacheImp* e) {
    uint32_t cls = SndPriorityClass(e->flags);
    if (!SndIsOptionalClass(cls)) return true;
    if (SndGetGroupVolume(e->flags & SND_GROUP_MASK) < 0.01f) return false;
    return SndCacheLoadCount() < SndGetMaxLoads();
}

void DestroyEntry(CSndCacheImp* e) {
    CacheState& s = State();
    ASSERTMSG(e->sounds.empty(), "SndCache.cpp: entry destroyed with sounds");
    if (e->buffer) SndGetDevice()->ReleaseSound(e->buffer);
    e->buffer = nullptr;
    uint32_t n = std::min(e->bytes, s.bytes);
    s.bytes -= n;
    e->bytes = 0;
    // The task goes before the file, because its decode was given a pointer into the file's locked
    // data.
    HandleCloseSafe(e->task);
    e->task = nullptr;
    CloseFile(e);
    HandleCloseSafe(e->scriptCode);
    SndFilterRelease(e->filter);
    Remove(s.service, e);
    Remove(s.idle, e);
    // Entries with the same hash are told apart by pointer, not by name.
    auto range = s.table.equal_range(e->hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() == e) {
            // Erasing deletes the entry itself, so e must not be used after this.
            s.table.erase(it);
            break;
        }
    }
}

// Loading (step 1 of a service): true when the entry is ready for its sounds.
bool Load(CSndCacheImp* e) {
    // Ready also covers failed and streamed entries: an invalid one has nothing more to wait for,
    // and a streamed one is prepared sound by sound in Service.
    if (e->buffer || e->scriptCode || (e->flags & SND_STREAMED) || !e->valid) return true;
    if (!e->task) {
        if (!e->file) {
            // A refused optional load closed the file: read it again now.
            if (!e->refused || !OpenFile(e)) {
                e->valid = false;
                return true;
            }
            e->refused = false;
        }
        // False keeps the entry in the service list, so the file is polled again at the next
        // service.
        if (!FileIsReady(e->file)) return false;
        uint32_t size = 0;
        const void* data = FileLockData(e->file, &size);
        if (!data || size == 0) {
            if (data) FileUnlockData(e->file, data);
            HandleCloseSafe(e->file);
            e->file = nullptr;
            e->valid = false;
            return true;
        }
        e->data = data;
        e->dataSize = size;
        if (RiffGetType(size, data) == 8) {
            e->scriptCode = SndScriptCodeCreate(e->name.c_str(), data, size);
            if (e->scriptCode)
                AddBytes(e, size);
            else
                e->valid = false;
            CloseFile(e);
            return true;
        }
        // Asked after the script test, so script code is never refused, whatever its class or
        // group volume.
        if (!MayLoad(e)) {
            CloseFile(e);
            e->refused = true;
            return true;
        }
        if ((e->flags & SND_FILTERED) && !e->filter) e->filter = SndFilterCreate(0);
        if (SndShouldStream(data, size, e->flags)) {
            e->flags |= SND_STREAMED;
            // Leaves the file open and its data locked, since CreateStreamTask decodes from that
            // data for each sound.
            return true;
        }
        e->task = SndDecodeStart(e->file, size, data, e->flags, e->filter);
        if (!e->task) return true;
    }
    SndBuffer b = nullptr;
    uint32_t n = 0;
    if (!SndDecodePoll(&e->task, &b, &n, &e->format)) return false;
    HandleCloseSafe(e->task);
    e->task = nullptr;
    // A decode that ends without a buffer makes the entry invalid, so later plays don't repeat it.
    e->valid = b != nullptr;
    e->buffer = b;
    e->lastBytes = n;
    AddBytes(e, n);
    // Must wait until the decode has ended, as it reads the locked data.
    CloseFile(e);
    return true;
}

void Service(CSndCacheImp* e) {
    CacheState& s = State();
    if (!Load(e)) {
        if (!Has(s.service, e)) s.service.push_back(e);
        return;
    }
    bool waiting = false;
    // Works on a copy, because starting or destroying a sound can change e->sounds during the
    // loop.
    std::vector<CSoundImp*> list = e->sounds;
    for (CSoundImp* snd : list) {
        // A start may steal another voice of this entry: skip destroyed ones.
        if (std::find(e->sounds.begin(), e->sounds.end(), snd) == e->sounds.end()) continue;
        // Sounds that already have a voice or script are left alone, so servicing an entry again
        // doesn't restart them.
        if (snd->buffer || snd->script || snd->isVirtual) continue;
        if (e->flags & SND_STREAMED) {
            if (!snd->PrepareStream()) {
                waiting = true;
                continue;
            }
        }
        if (e->scriptCode) {
            snd->StartScript(e->scriptCode);
        } else if (!snd->Start()) {
            SndSoundDestroy(snd);
        }
    }
    if (waiting) {
        if (!Has(s.service, e)) s.service.push_back(e);
    } else {
        Remove(s.service, e);
    }
    if (e->filter) SndFilterReset(e->filter);
}

}  // namespace

// ---- Entry operations ------------------------------------------------------------

void CSndCacheImp::AddSound(CSoundImp* sound) {
    sounds.push_back(sound);
    // An entry in use must not be idle, or SndCacheTrim could destroy it while it still has
    // sounds.
    Remove(State().idle, this);
}

void CSndCacheImp::RemoveSound(CSoundImp* sound) {
    auto it = std::find(sounds.begin(), sounds.end(), sound);
    if (it != sounds.end()) sounds.erase(it);
    // Joins at the back, which makes the front the entry idle longest. The check keeps a repeated
    // removal from listing it twice.
    if (sounds.empty() && !Has(State().idle, this)) State().idle.push_back(this);
}

void CSndCacheImp::ReleaseStreamBytes() { SubBytes(this, lastBytes); }

void CSndCacheImp::AddStreamBytes() { AddBytes(this, lastBytes); }

SndBuffer CSndCacheImp::GetVoice() {
    if (!valid || !buffer) return nullptr;
    ASSERTMSG(!(flags & SND_STREAMED), "SndCache.cpp: GetVoice on a streamed entry");
    SndBuffer dup = SndGetDevice()->DuplicateSound(buffer);
    if (dup) return dup;
    // The cached buffer is dropped; the next play reads the file again.
    SndGetDevice()->ReleaseSound(buffer);
    buffer = nullptr;
    SubBytes(this, std::min(bytes, lastBytes));
    return nullptr;
}

HDecodeTask CSndCacheImp::CreateStreamTask() {
    if (!data || !dataSize) return nullptr;
    return SndDecodeStart(file, dataSize, data, flags | SND_STREAMED, filter);
}

bool CSndCacheImp::PollStreamTask(HDecodeTask* h, SndBuffer* b) {
    *b = nullptr;
    // No task counts as done with a null buffer, so a caller has to test the buffer as well as the
    // result. A finished poll only records the size; AddStreamBytes puts it in the account.
    if (!*h) return true;
    uint32_t n = 0;
    bool done = SndDecodePoll(h, b, &n, &format);
    if (done) lastBytes = n;
    return done;
}

void CSndCacheImp::UpdateFilter(uint32_t elapsedMs) {
    if (!filter) return;
    SndFilterSetStep(filter, elapsedMs);
    filter->GetLevel(&filterLevel);
}

// ---- Module ----------------------------------------------------------------------

void SndCachePlay(const char16_t* name, CSoundHandle* handle, uint32_t flags,
                  const SndPlayParams* params) {
    CacheState& s = State();
    uint32_t len = 0;
    while (name[len] && len < kNameChars - 1) ++len;
    // At most 259 characters are kept, for both lookup and storage, so names that differ only
    // after that share an entry.
    std::u16string key(name, len);
    uint32_t hash = StrHashIW(key.c_str());
    CSndCacheImp* e = nullptr;
    auto range = s.table.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        CSndCacheImp* c = it->second.get();
        // 0x700 covers the pan, pitch and 3D bits. The same file played once with 0x400 and once
        // with 0x100 gets two entries.
        if ((c->flags & 0x700) == (flags & 0x700) && StrCmpIW(c->name.c_str(), key.c_str()) == 0) {
            e = c;
            break;
        }
    }
    if (!e) {
        auto owned = std::make_unique<CSndCacheImp>();
        e = owned.get();
        // Whether to stream is decided by Load from the data, so that bit is not taken from the
        // request.
        e->flags = flags & ~(SND_STREAMED | SND_COUNTED | SND_HANDLELESS);
        e->name = key;
        e->hash = hash;
        s.table.emplace(hash, std::move(owned));
        OpenFile(e);
        s.service.push_back(e);
    } else if ((flags & SND_UNIQUE) && !e->sounds.empty()) {
        return;
    }
    SndSoundCreate(e, handle, params, flags);
    Service(e);
}

uint32_t SndCacheBudgetForMb(uint32_t mb) {
    if (mb < 272) return 16u << 20;
    if (mb < 400) return 32u << 20;
    return 64u << 20;
}

void SndCacheSetBudget() { State().budget = SndCacheBudgetForMb(SndOsPhysicalMemoryMb()); }

void SndCacheSetBudgetBytes(uint32_t bytes) { State().budget = bytes; }
uint32_t SndCacheGetBudget() { return State().budget; }
uint32_t SndCacheGetBytes() { return State().bytes; }
uint32_t SndCacheEntryCount() { return static_cast<uint32_t>(State().table.size()); }

void SndCacheServiceAll() {
    // Service removes finished entries from the list, so a copy is walked and each entry is looked
    // up again before use.
    std::vector<CSndCacheImp*> list = State().service;
    for (CSndCacheImp* e : list)
        if (Has(State().service, e)) Service(e);
}

void SndCacheTrim() {
    CacheState& s = State();
    // An entry whose decode still runs keeps its data until the decode ends.
    size_t i = 0;
    // DestroyEntry removes the entry from idle, so i stays put and the next one moves into its
    // place. With A decoding and B, C idle, A is skipped, then B and C both go at index 1. The
    // total can stay over budget when the rest is in use.
    while (s.bytes >= s.budget && i < s.idle.size()) {
        if (s.idle[i]->task)
            ++i;
        else
            DestroyEntry(s.idle[i]);
    }
}

void SndCacheShutdown() {
    // The sounds must be gone first, as DestroyEntry asserts that an entry has none.
    CacheState& s = State();
    while (!s.table.empty()) DestroyEntry(s.table.begin()->second.get());
    ASSERTMSG(s.service.empty() && s.idle.empty(), "SndCache.cpp: lists not empty at shutdown");
    s.bytes = 0;
}

void SndCacheDropSamples() {
    CacheState& s = State();
    // Collected first, because DestroyEntry erases from the table this loop walks. Script entries
    // are kept.
    std::vector<CSndCacheImp*> drop;
    for (auto& [h, e] : s.table)
        if (!e->scriptCode) drop.push_back(e.get());
    for (CSndCacheImp* e : drop) DestroyEntry(e);
}

void SndCacheApplyGroup(uint32_t group) {
    for (auto& [h, e] : State().table)
        for (CSoundImp* snd : e->sounds) snd->ApplyGroupVolume(group);
}

void SndCacheLoadBegin() { ++State().loads; }
void SndCacheLoadEnd() { --State().loads; }
uint32_t SndCacheLoadCount() { return State().loads.load(); }

bool SndIsOptionalClass(uint32_t priorityClass) { return priorityClass < 4; }
