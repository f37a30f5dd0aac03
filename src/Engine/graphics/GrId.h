#pragma once
// Graphics object ids. Every engine object that a device back end must name
// (devices, cameras, perf graphs, geosets, models, textures, ...) is a
// reference-counted GrIdObject with a small integer id in the table of its
// type. Back ends name objects by (type, id) and report what they hold
// (callback slot 18); when such an object goes, its devices receive record
// 28 in queue 0. The tables also keep, per device, the set of texture ids
// that the frame uses (record 33 before each submit).
//
// Ids of a type start at 1 (id 0 means no object) and the most recently
// freed id is reused first. A constructed object is unregistered (id
// 0xFFFFFFFF, type 12) until GrIdRegister; the destructor releases its id.
//
//   class CMyObject : public GrIdObject { ... };
//   auto* o = new CMyObject;          // unregistered
//   GrIdRegister(o, GR_ID_MODEL);     // o->Id() == 1 for the first model
//   o->AddRef(); ...; o->Release();   // the last release frees id 1

#include <cstdint>

#include "Base/rtl/Handle.h"

enum : uint32_t {
    GR_ID_TEXTURE_SET = 0,
    GR_ID_DEVICE = 1,
    GR_ID_GEOMETRY = 2,
    GR_ID_CAMERA = 3,
    GR_ID_GEOSET = 4,
    GR_ID_VERTEX_BLOCK = 5,
    GR_ID_MODEL = 6,
    GR_ID_PERF_GRAPH = 7,
    GR_ID_MATERIAL_DESC = 8,
    GR_ID_PIXEL_PROGRAM = 9,
    GR_ID_VERTEX_PROGRAM = 10,
    GR_ID_TEXTURE = 11,
    GR_ID_TYPES = 12,
    GR_ID_NONE_TYPE = 12,
};

constexpr uint32_t GR_ID_NONE = 0xFFFFFFFFu;

class GrIdObject : public CRefObject {
public:
    GrIdObject() = default;
    // Constructed and registered at once (type < 12).
    explicit GrIdObject(uint32_t type);
    ~GrIdObject() override;

    uint32_t Id() const { return m_id; }
    uint32_t Type() const { return m_type; }

private:
    friend void GrIdRegister(GrIdObject* object, uint32_t type);
    friend void GrIdRelease(GrIdObject* object);
    uint32_t m_id = GR_ID_NONE;
    uint32_t m_type = GR_ID_NONE_TYPE;
};

// Takes an id of the type for an unregistered object.
void GrIdRegister(GrIdObject* object, uint32_t type);
// Gives the id back (release notice to the devices holding it).
void GrIdRelease(GrIdObject* object);

// The object behind a typed handle of the type (tags: device 'grdv',
// geometry and geosets 'grgm', model 'grmd', perf graph 'grpg', programs
// 'grmp'); another type logs and fails an assertion.
GrIdObject* GrIdLookupHandle(uint32_t type, HHandle handle);
// The live object (type, id); an empty slot or another type is fatal.
GrIdObject* GrIdLookup(uint32_t type, uint32_t id);
// The live object (type, id) or null (no check fails).
GrIdObject* GrIdFind(uint32_t type, uint32_t id);

// Callback slot 18 (the table calls it DdiIdMarkCreated): the device's back
// end holds a resource for (type, id).
void DdiIdSetResident(uint32_t deviceId, uint32_t type, uint32_t id);
// Whether the device's back end reported (type, id) and has not been told
// to drop it.
bool GrIdIsResident(uint32_t deviceId, uint32_t type, uint32_t id);

// Tells the devices that hold (type, id) to drop it (record 28, queue 0).
void GrIdNotifyRelease(uint32_t type, uint32_t id);
// Tells the devices that hold texture id that a rectangle {left, top,
// right, bottom} changed (record 34, queue 1).
void GrIdNotifyTextureDirty(uint32_t textureId, const uint32_t rect[4]);
// Marks ids used by the current frame on the device; with fewer than 32
// entries only those whose mask bit is set; 0xFFFFFFFF entries are skipped.
void GrIdMarkUsed(uint32_t deviceId, uint32_t count, const uint32_t* ids, uint32_t mask,
                  float value);
// Number of ids marked since the last clear.
uint32_t GrIdUsedCount(uint32_t deviceId);
// Before a submit: record 33 with the whole used set once it has words.
void GrIdBeforeSubmit(uint32_t deviceId);
// After a submit: zero the used set (its length stays).
void GrIdAfterSubmit(uint32_t deviceId);
// Drops the device's records.
void GrIdFreeDevice(uint32_t deviceId);

// Module state: the twelve tables and the per-device sets.
void GrIdInit();
// Forgets every table and set (live objects must be gone).
void GrIdShutdown();
