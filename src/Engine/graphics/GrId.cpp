/*
 * Hands out small ids per object type and tracks, for each device, which objects its back end
 * holds and which textures the frame uses. Registration puts an object in its type's table, and
 * lookups go from id or handle back to the object. Back ends set resident bits; releasing an
 * object or changing a texture queues a record only to devices whose bit is set. Used bits gather
 * through a frame, are sent before the submit and zeroed after it. All of this lives in one state
 * object that is built on first use.
 */
#include "Engine/graphics/GrId.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/IdMgr.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"

namespace {

// A bit set of u32 words; bit n lies in word n / 32.
using BitWords = Array<uint32_t>;

// usedCount equals the number of set bits in used, so code that changes one must change the other.
struct DeviceSets {
    BitWords resident[GR_ID_TYPES];
    BitWords used;
    uint32_t usedCount = 0;
};

// Holds slot 0 of every table, so that ids start at 1.
class CSlotZero : public GrIdObject {};

// anyResident turns 1 with the first report for a type and stays so until shutdown; while it is 0,
// notices skip the device loop.
struct GrIdState {
    bool ready = false;
    CSlotZero* slotZero = nullptr;
    IdMgr<GrIdObject> tables[GR_ID_TYPES];
    Array<DeviceSets> devices;  // index 0 never used
    uint32_t anyResident[GR_ID_TYPES] = {};
};

// The placeholder goes into each table while it is still empty and so takes slot 0. It is built
// unregistered, so its constructor does not come back into this function.
GrIdState& pState() {
    static GrIdState s;
    if (!s.ready) {
        s.ready = true;
        s.slotZero = new CSlotZero;
        for (auto& t : s.tables) t.Add(s.slotZero);
    }
    return s;
}

// Some types share a tag, such as geometry and geosets, so a matching tag does not prove the type;
// GrIdLookupHandle compares Type() as well. 0 marks types without handles.
const uint32_t kTypeTags[GR_ID_TYPES] = {
    0,
    HANDLE_KEY_GRDEVICE,
    HANDLE_KEY_GRGEOMETRY,
    0,
    HANDLE_KEY_GRGEOMETRY,
    0,
    HANDLE_KEY_GRMODEL,
    HANDLE_KEY_GRPERFGRAPH,
    0,
    HANDLE_KEY_GRMATERIALPROGRAM,
    HANDLE_KEY_GRMATERIALPROGRAM,
    0,
};

void pGrow(BitWords& set, uint32_t bit) {
    uint32_t words = bit / 32 + 1;
    set.GrowCount(words, true);
}

// Bits beyond the stored words read as clear, so testing never has to grow a set.
bool pTest(const BitWords& set, uint32_t bit) {
    return bit / 32 < set.Count() && (set[bit / 32] & (1u << (bit % 32))) != 0;
}

DeviceSets& pDevice(uint32_t deviceId) {
    GrIdState& s = pState();
    s.devices.GrowCount(deviceId + 1);
    return s.devices[deviceId];
}

}  // namespace

// The table holds the pointer before the derived constructor has run, so the object must not be
// looked up and used until construction ends.
GrIdObject::GrIdObject(uint32_t type) { GrIdRegister(this, type); }

// An object that was never registered, or was already released by GrIdRelease, has neither id nor
// type and skips the release.
GrIdObject::~GrIdObject() {
    ASSERTMSG((m_id != GR_ID_NONE) == (m_type < GR_ID_TYPES), "id object half registered");
    if (m_type < GR_ID_TYPES) GrIdRelease(this);
}

void GrIdRegister(GrIdObject* object, uint32_t type) {
    ASSERT(object != nullptr);
    ASSERTMSG(type < GR_ID_TYPES, "id type out of range");
    ASSERTMSG(object->m_id == GR_ID_NONE && object->m_type == GR_ID_NONE_TYPE,
              "id object already registered");
    object->m_id = pState().tables[type].Add(object);
    object->m_type = type;
}

void GrIdRelease(GrIdObject* object) {
    ASSERT(object != nullptr);
    ASSERT(object->m_id <= 0xFFFFFFFEu && object->m_type < GR_ID_TYPES);
    // The notice must go out before the slot is freed: the id may be reused at once, and a
    // leftover resident bit would then count for the new object.
    GrIdNotifyRelease(object->m_type, object->m_id);
    IdMgr<GrIdObject>& table = pState().tables[object->m_type];
    ASSERT(object->m_id != 0 && table.Find(object->m_id) == object);
    table.Release(object->m_id);
    // Back to the unregistered state, so the destructor does not release twice and the object
    // could be registered again.
    object->m_id = GR_ID_NONE;
    object->m_type = GR_ID_NONE_TYPE;
}

GrIdObject* GrIdLookupHandle(uint32_t type, HHandle handle) {
    ASSERTMSG(type < GR_ID_TYPES, "id type out of range");
    ASSERTMSG(kTypeTags[type] != 0, "id type has no handle");
    CRefObject* ref = HandleGet(handle, kTypeTags[type]);
    ASSERTMSG(ref != nullptr, "no object behind the handle");
    auto* object = static_cast<GrIdObject*>(ref);
    if (object->Type() != type) {
        LogPrintfA(kLogError, "Unexpected type on id object.  Expected %u, got %u.\n", type,
                   object->Type());
        ASSERTMSG(object->Type() == type, "Unexpected type on id object");
    }
    return object;
}

GrIdObject* GrIdLookup(uint32_t type, uint32_t id) {
    ASSERTMSG(type < GR_ID_TYPES, "id type out of range");
    IdMgr<GrIdObject>& table = pState().tables[type];
    ASSERTMSG(id < table.SlotCount(), "id beyond its table");
    // Slot 0 holds the placeholder, so id 0 is turned into null here instead of being looked up.
    GrIdObject* object = id == 0 ? nullptr : table.Find(id);
    if (object == nullptr) {
        LogPrintfA(kLogError, "Dereferenced id object of type %u is null.\n", type);
        ASSERTMSG(object != nullptr, "Dereferenced id object is null");
    }
    ASSERTMSG(object->Type() == type, "id object of another type");
    return object;
}

GrIdObject* GrIdFind(uint32_t type, uint32_t id) {
    if (type >= GR_ID_TYPES || id == 0) return nullptr;
    return pState().tables[type].Find(id);
}

void DdiIdSetResident(uint32_t deviceId, uint32_t type, uint32_t id) {
    ASSERTMSG(type < GR_ID_TYPES, "id type out of range");
    BitWords& set = pDevice(deviceId).resident[type];
    pGrow(set, id);
    // Id 70 sets bit 6 of word 2.
    set[id / 32] |= 1u << (id % 32);
    pState().anyResident[type] = 1;
}

bool GrIdIsResident(uint32_t deviceId, uint32_t type, uint32_t id) {
    GrIdState& s = pState();
    if (type >= GR_ID_TYPES || deviceId >= s.devices.Count()) return false;
    return pTest(s.devices[deviceId].resident[type], id);
}

void GrIdNotifyRelease(uint32_t type, uint32_t id) {
    ASSERTMSG(type < GR_ID_TYPES, "id type out of range");
    GrIdState& s = pState();
    // Fewer than two entries means that only the unused index 0 can exist.
    if (s.anyResident[type] == 0 || s.devices.Count() < 2) return;
    for (uint32_t d = s.devices.Count() - 1; d >= 1; --d) {
        BitWords& set = s.devices[d].resident[type];
        if (!pTest(set, id)) continue;
        // Clearing the bit means the device is told once; its back end has to report the object
        // again to get another notice.
        set[id / 32] &= ~(1u << (id % 32));
        ByteWriter w(GrDevQueueAlloc(d, 0, kDdiSizeReleaseId), kDdiSizeReleaseId);
        w.U32(kDdiSizeReleaseId);
        w.U32(DDI_OP_RELEASE_ID);
        w.U32(type);
        w.U32(id);
    }
}

void GrIdNotifyTextureDirty(uint32_t textureId, const uint32_t rect[4]) {
    GrIdState& s = pState();
    if (s.anyResident[GR_ID_TEXTURE] == 0 || s.devices.Count() < 2) return;
    for (uint32_t d = s.devices.Count() - 1; d >= 1; --d) {
        // The resident bit stays set, because the back end keeps the texture and only updates the
        // rectangle.
        if (!pTest(s.devices[d].resident[GR_ID_TEXTURE], textureId)) continue;
        ByteWriter w(GrDevQueueAlloc(d, 1, kDdiSizeTextureChanged), kDdiSizeTextureChanged);
        w.U32(kDdiSizeTextureChanged);
        w.U32(DDI_OP_TEXTURE_CHANGED);
        w.U32(textureId);
        for (int i = 0; i < 4; ++i) w.U32(rect[i]);
    }
}

void GrIdMarkUsed(uint32_t deviceId, uint32_t count, const uint32_t* ids, uint32_t mask,
                  float value) {
    ASSERTMSG(value >= 0.0f, "negative priority");
    DeviceSets& dev = pDevice(deviceId);
    for (uint32_t i = 0; i < count; ++i) {
        // Must come before pGrow, which would otherwise extend the set to 134217728 words for this
        // value.
        if (ids[i] == GR_ID_NONE) continue;
        // With 3 ids and mask 5, entries 0 and 2 are marked. From 32 entries on the mask is
        // ignored, which also keeps the shift below 32.
        if (count < 32 && (mask & (1u << i)) == 0) continue;
        pGrow(dev.used, ids[i]);
        uint32_t& word = dev.used[ids[i] / 32];
        uint32_t bit = 1u << (ids[i] % 32);
        // Only a newly set bit counts, so an id listed twice in a frame adds 1.
        if ((word & bit) == 0) {
            word |= bit;
            ++dev.usedCount;
        }
    }
}

uint32_t GrIdUsedCount(uint32_t deviceId) {
    GrIdState& s = pState();
    return deviceId < s.devices.Count() ? s.devices[deviceId].usedCount : 0;
}

void GrIdBeforeSubmit(uint32_t deviceId) {
    GrIdState& s = pState();
    if (deviceId >= s.devices.Count()) return;
    const BitWords& used = s.devices[deviceId].used;
    // The test is on length, not on set bits, so a set that has been zeroed is still sent. Ids 3
    // and 40 give two words, 0x8 and 0x100.
    if (used.Count() == 0) return;
    uint32_t size = DdiSizeUsedTextures(used.Count());
    ByteWriter w(GrDevQueueAlloc(deviceId, 1, size), size);
    w.U32(size);
    w.U32(DDI_OP_USED_TEXTURES);
    w.U32(used.Count());
    for (uint32_t word : used) w.U32(word);
}

void GrIdAfterSubmit(uint32_t deviceId) {
    GrIdState& s = pState();
    if (deviceId >= s.devices.Count()) return;
    DeviceSets& dev = s.devices[deviceId];
    // Runs after GrIdBeforeSubmit, which needs the bits still in place.
    if (dev.used.Count()) dev.used.ZeroItems(0, dev.used.Count());
    dev.usedCount = 0;
}

void GrIdFreeDevice(uint32_t deviceId) {
    GrIdState& s = pState();
    if (deviceId >= s.devices.Count()) return;
    DeviceSets& dev = s.devices[deviceId];
    // The device's entry stays in the array, so other device ids keep their index; with its sets
    // empty, it gets no more notices.
    for (auto& set : dev.resident) set.Free();
    dev.used.Free();
    dev.usedCount = 0;
}

void GrIdInit() { pState(); }

void GrIdShutdown() {
    GrIdState& s = pState();
    for (auto& t : s.tables) {
        // Starts at 1 because slot 0 still holds the placeholder.
        for (uint32_t id = 1; id < t.SlotCount(); ++id)
            ASSERTMSG(t.Find(id) == nullptr, "id object alive at shutdown");
        t.Clear();
    }
    s.devices.Free();
    for (auto& a : s.anyResident) a = 0;
    // Deleted only after the tables have been cleared of it. With ready false, the next pState
    // call builds the state anew.
    delete s.slotZero;
    s.slotZero = nullptr;
    s.ready = false;
}
