// The composite data file: parser, tables and list lookups.
#include "Products/Zv/Av/CpsData.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "client/game/ConstChar.h"

namespace {

// Pool positions are kept in 16 bits.
constexpr uint32_t kPoolLimit = 0xffff;

// Each race keeps its lists as a first position and a count into the shared pool, so races and
// pool are only meaningful together.
struct CpsDataState {
    Array<CpsRaceLists> races{ArrayStep{1}};
    Array<uint16_t> pool{ArrayStep{128}};
    Array<CpsCompositeDef> composites{ArrayStep{5}};
    // File ids with the half-resolution key bit set, dropped by the last load.
    uint32_t droppedIds = 0;
};

CpsDataState& pState() {
    static CpsDataState s;
    return s;
}

// The getters hand out pointers into these arrays, so a load or a shutdown ends their use.
void pClear() {
    CpsDataState& s = pState();
    s.races.Free();
    s.pool.Free();
    s.composites.Free();
    s.droppedIds = 0;
}

uint32_t pSetRaceCount(void*, uint32_t count) {
    CpsDataState& s = pState();
    s.races.Clear();
    s.races.GrowCount(count, true);
    return 1;
}

uint32_t pAddList(void*, uint32_t race, uint32_t profession, uint32_t list, const uint16_t* ids,
                  uint32_t count) {
    CpsDataState& s = pState();
    // The list starts where the pool ends: with 100 ids held, a list of 5 gets first 100, and the
    // next one starts at 105.
    uint32_t first = s.pool.Count();
    // A list that would reach past the 16-bit positions cannot be addressed.
    if (first + count > kPoolLimit) {
        LogPrintfA(kLogError, "Composite data: more than %u list ids", kPoolLimit);
        return 0;
    }
    s.pool.Append(ids, count);
    CpsRaceLists& r = s.races[race];
    r.count[profession][list] = static_cast<uint16_t>(count);
    r.first[profession][list] = static_cast<uint16_t>(first);
    return 1;
}

uint32_t pBeginComposite(void*, uint32_t header) {
    CpsCompositeDef& d = pState().composites.AppendNew();
    // The parser reports no value for a header bit that is not set, so this zeroing is what makes
    // such a value read as none.
    std::memset(&d, 0, sizeof(d));
    d.header = header;
    return 1;
}

uint32_t pStoreValue(void*, uint32_t position, uint32_t value) {
    CpsDataState& s = pState();
    // Bit 31 is the texture cache's half-resolution key: such an id is taken as none.
    if (value & 0x80000000u) {
        // Counted and stored as 0 rather than refused, so that one such id does not fail the whole
        // load.
        ++s.droppedIds;
        value = 0;
    }
    // Writes to the composite begun last, so beginComposite must have been called first.
    s.composites.Last().values[position] = value;
    return 1;
}

}  // namespace

// A byte with the race count comes first, then for each race, profession and list a 16-bit count
// and that many 16-bit ids; composite records fill the rest. A 0 from a callback stops the parse,
// and whatever was reported by then is the caller's to discard.
uint32_t CpsDataParse(const void* data, uint32_t size, const CpsDataCallbacks* cb) {
    ASSERT(cb != nullptr);
    if (data == nullptr || size < 1) return 0;
    ByteReader r(data, size);
    uint32_t races = r.U8();
    if (!cb->setRaceCount(cb->context, races)) return 0;
    Array<uint16_t> ids;
    for (uint32_t race = 0; race < races; ++race) {
        for (uint32_t p = 0; p < CPS_PROFESSIONS; ++p) {
            for (uint32_t list = 0; list < CPS_LISTS; ++list) {
                if (r.Left() < 2) return 0;
                uint32_t count = r.U16();
                if (r.Left() < size_t(count) * 2) return 0;
                ids.Clear();
                ids.GrowCount(count);
                for (uint32_t i = 0; i < count; ++i) ids[i] = r.U16();
                if (!cb->addList(cb->context, race, p, list, ids.Data(), count)) return 0;
            }
        }
    }
    // A record is a 32-bit header and one 32-bit value for each bit set among its lowest
    // CPS_VALUES bits: low bits 101 mean that values 0 and 2 follow, 12 bytes in all. Fewer than
    // four bytes left over end the loop.
    while (r.Left() >= 4) {
        uint32_t header = r.U32();
        if (!cb->beginComposite(cb->context, header)) return 0;
        for (uint32_t bit = 0; bit < CPS_VALUES; ++bit) {
            if (!(header & 1u << bit)) continue;
            if (r.Left() < 4) return 0;
            if (!cb->storeValue(cb->context, bit, r.U32())) return 0;
        }
    }
    return r.Ok() ? 1u : 0u;
}

uint32_t CpsDataLoadImage(const void* data, uint32_t size) {
    pClear();
    CpsDataCallbacks cb = {nullptr, pSetRaceCount, pAddList, pBeginComposite, pStoreValue};
    if (!CpsDataParse(data, size, &cb)) {
        // A failed parse may already have filled some tables; clearing again leaves no half-loaded
        // data.
        pClear();
        return 0;
    }
    CpsDataState& s = pState();
    if (s.droppedIds)
        LogPrintfA(kLogError, "Composite data: %u file ids above 0x7fffffff taken as none",
                   s.droppedIds);
    LogPrintfA(kLogDebug, "Composite data loaded: %u races, %u composites, %u list ids",
               s.races.Count(), s.composites.Count(), s.pool.Count());
    return 1;
}

CpsDataLoadResult CpsDataTryLoad(FileId id) {
    pClear();
    HFile file = FileOpenId(id, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return CPS_DATA_MISSING;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    // Parsing copies what it needs into the tables, so the file data can be unlocked straight
    // after. An empty file fails the parse and counts as corrupt, not missing.
    uint32_t ok = data != nullptr ? CpsDataLoadImage(data, size) : 0;
    FileUnlockData(file, data);
    HandleClose(file);
    if (data == nullptr) return CPS_DATA_MISSING;
    if (ok) return CPS_DATA_LOADED;
    // Deleted and committed at once, so that the next start fetches it again.
    LogPrintfA(kLogError, "Composite data file %u is corrupt; deleted from the archive", id);
    FileDelete(nullptr, id);
    FileSetAutoCommit(nullptr, 1);
    return CPS_DATA_CORRUPT;
}

void CpsDataLoad(FileId id) {
    CpsDataLoadResult r = CpsDataTryLoad(id);
    if (r == CPS_DATA_MISSING)
        EdAssertFailed("Failed to open composite data file", __FILE__, __LINE__);
    if (r == CPS_DATA_CORRUPT)
        EdAssertFailed("Failed to parse composite data file (corrupt)", __FILE__, __LINE__);
}

const uint16_t* CpsDataGetList(uint32_t list, uint32_t race, uint32_t profession, uint32_t* count) {
    ASSERT(list < CPS_LISTS && profession < CPS_PROFESSIONS && count != nullptr);
    CpsDataState& s = pState();
    *count = 0;
    if (race >= s.races.Count()) return nullptr;
    uint32_t n = s.races[race].count[profession][list];
    if (n == 0) {
        // An empty list falls back to the race one below the profession's chapter number, so
        // chapter 3 reads race 2; chapter 0, or a race the file does not have, reads race 0. Race
        // 0 exists here, because the test above has already returned when there are no races.
        uint32_t chapter = ConstCharGetProfessionChapter(profession);
        race = chapter != 0 ? chapter - 1 : 0;
        if (race >= s.races.Count()) race = 0;
        n = s.races[race].count[profession][list];
        if (n == 0) return nullptr;
    }
    *count = n;
    return s.pool.Data() + s.races[race].first[profession][list];
}

// Id 0 means none, so the record at index 0 cannot be reached by id, though CpsDataGetComposites
// includes it in its count.
uint32_t CpsDataIsComposite(uint32_t id) {
    return id != 0 && id < pState().composites.Count() ? 1u : 0u;
}

const CpsCompositeDef* CpsDataGetComposite(uint32_t id) {
    ASSERTMSG(CpsDataIsComposite(id), "composite id out of range");
    return &pState().composites[id];
}

const CpsCompositeDef* CpsDataGetComposites(uint32_t* count) {
    CpsDataState& s = pState();
    if (count) *count = s.composites.Count();
    return s.composites.Data();
}

uint32_t CpsDataGetRaceCount() { return pState().races.Count(); }

void CpsDataMakeFileName(FileId id, char16_t* buffer, uint32_t length) {
    ASSERT(buffer != nullptr && length >= 4);
    FileMakeName(id, buffer);
}

uint32_t CpsDataIsHalfResSlot(uint32_t position) {
    // Positions 1-4 and 6-9 are the texture ids of sex 0 and sex 1, as CpsComponentSet reads them;
    // the geometry ids at 0 and 5 are marked 0.
    static const uint8_t kHalf[CPS_VALUES] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    ASSERT(position < CPS_VALUES);
    return kHalf[position];
}

void CpsDataShutdown() { pClear(); }
