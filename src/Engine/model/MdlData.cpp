#include "Engine/model/MdlData.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlTex.h"

namespace {

// Allocates T with the name copied right behind it.
template <class T>
T* pCreateWithName(const char16_t* name) {
    uint32_t len = name ? StrLenW(name) : 0;
    size_t size = sizeof(T) + (len + 1) * sizeof(char16_t);
    void* block = ::operator new(size);
    T* record = new (block) T();
    auto* copy = reinterpret_cast<char16_t*>(static_cast<uint8_t*>(block) + sizeof(T));
    for (uint32_t i = 0; i < len; ++i) copy[i] = name[i];
    copy[len] = 0;
    record->name = copy;
    return record;
}

void pFree(void* block) {
    if (block) MemFree(block);
}

void pFreeTable(MdlTable& t) {
    pFree(t.records);
    t = MdlTable{};
}

void pFreeNames(MdlNameList& n) {
    pFree(n.names);
    n = MdlNameList{};
}

const MdlBounds kDefaultBounds = {36.0f, 72.0f, 0.0f};

}  // namespace

CMdlAnimData::CMdlAnimData() : CMdlData(MDL_KIND_ANIM) {
    for (MdlBounds& b : bounds) b = kDefaultBounds;
}

CMdlAnimData::~CMdlAnimData() { pCMdlAnimDataClear(this); }

CMdlGeomData::~CMdlGeomData() { pCMdlGeomDataClear(this); }

CMdlAnimData* pCMdlAnimDataCreate(const char16_t* name) {
    return pCreateWithName<CMdlAnimData>(name);
}

CMdlGeomData* pCMdlGeomDataCreate(const char16_t* name) {
    return pCreateWithName<CMdlGeomData>(name);
}

void pMdlDataAddRef(CMdlData* record) {
    ASSERT(record);
    record->idleLink.Unlink();
    ++record->refCount;
}

uint32_t pMdlDataRelease(CMdlData* record, uint32_t destroyNow) {
    ASSERT(record && record->refCount > 0);
    if (--record->refCount != 0) return record->refCount;
    // The destructors unlink the record from the cache and the idle list.
    if (record->kind == MDL_KIND_GEOM)
        static_cast<CMdlGeomData*>(record)->~CMdlGeomData();
    else
        static_cast<CMdlAnimData*>(record)->~CMdlAnimData();
    ::operator delete(static_cast<void*>(record));
    return 0;
}

void pCMdlAnimDataClear(CMdlAnimData* a) {
    for (uint32_t i = 0; i < a->childCount; ++i) {
        if (a->children[i]) pMdlDataRelease(a->children[i], 0);
    }
    pFree(a->children);
    a->children = nullptr;
    a->childCount = 0;
    pFree(a->links);
    pFree(a->bones);
    pFree(a->tags);
    pFree(a->sequences);
    pFree(a->sounds);
    pFree(a->texAnims);
    pFree(a->pairWords);
    pFreeTable(a->visSlotRecords);
    pFreeTable(a->boneLists);
    pFreeTable(a->list1);
    pFreeTable(a->list3);
    pFreeTable(a->list4);
    pFreeTable(a->list5);
    pFreeTable(a->list6);
    pFreeNames(a->names4006);
    pFreeNames(a->animFiles);
    pFreeNames(a->names4014);
    pFree(a->data);
    a->data = nullptr;
    a->dataSize = 0;
    a->flags = a->headerFlags = a->modelSignature = a->visSignature = 0;
    a->animFlagsWord = a->wordC = a->wordD = a->boneWord = 0;
    a->impostorDistance = 0;
    for (MdlBounds& b : a->bounds) b = kDefaultBounds;
    a->links = nullptr;
    a->bones = nullptr;
    a->tags = nullptr;
    a->sequences = nullptr;
    a->sounds = a->soundTargets = nullptr;
    a->texAnims = nullptr;
    a->pairWords = nullptr;
    a->pairs = nullptr;
    a->linkCount = a->boneCount = a->tagCount = a->sequenceCount = 0;
    a->soundCount = a->soundTargetCount = a->texAnimCount = a->pairCount = 0;
}

void pCMdlGeomDataClear(CMdlGeomData* g) {
    // What the instance build and the texture module keep for the record.
    MdlTexForgetRecord(g);
    pModelFreeGeosets(g);
    for (uint32_t i = 0; i < g->posGeometryCount; ++i) {
        if (g->posGeometry[i].geoset) HandleClose(g->posGeometry[i].geoset);
    }
    pFree(g->posGeometry);
    pFree(g->rec28);
    pFreeTable(g->animRecords);
    pFree(g->materialRecords);
    pFree(g->named);
    pFree(g->namedStages);
    pFree(g->constants);
    pFree(g->constNames);
    pFree(g->refRecords);
    g->cloths.Free();
    pFree(g->rec48);
    if (g->meshGeosets) {
        for (uint32_t i = 0; i < 3 * g->meshCount; ++i) {
            if (g->meshGeosets[i]) HandleClose(g->meshGeosets[i]);
        }
        pFree(g->meshGeosets);
        g->meshGeosets = nullptr;
    }
    pFree(g->meshes);
    pFree(g->bounds);
    pFree(g->visSlots);
    pFree(g->clouds);
    pFreeNames(g->textureNames);
    pFreeNames(g->materialNames);
    pFree(g->data);
    uint32_t keepFlags = g->flags & MDL_GEOM_DISK_PATH;
    const char16_t* name = g->name;
    uint32_t refs = g->refCount;
    g->data = nullptr;
    g->dataSize = 0;
    g->flags = keepFlags;
    g->fileFlags = g->sectionFlags = g->modelSignature = g->visSignature = 0;
    g->lodError1 = g->lodError2 = 0;
    g->boneCount = 0;
    g->rec28Count = 0;
    g->rec28 = nullptr;
    g->materialCount = g->stageTotal = 0;
    g->materialRecords = nullptr;
    for (uint32_t*& p : g->stageArrays) p = nullptr;
    g->namedCount = g->namedStageCount = g->constCount = g->refRecordCount = 0;
    g->named = nullptr;
    g->namedStages = nullptr;
    g->constants = nullptr;
    g->constNames = nullptr;
    g->refRecords = nullptr;
    g->clothSize = 0;
    g->rec48Count = g->rec48Sum24 = g->rec48Sum16 = 0;
    g->rec48 = g->rec48Items24 = g->rec48Items16 = nullptr;
    g->meshCount = 0;
    g->meshes = nullptr;
    g->posGeometryCount = 0;
    g->posGeometry = nullptr;
    g->boundCount = g->boundTargetCount = 0;
    g->bounds = g->boundTargets = nullptr;
    g->visSlotCount = 0;
    g->visSlots = nullptr;
    g->cloudBlockSize = g->cloudCount = g->attachmentCount = g->auxCount = 0;
    g->clouds = g->attachments = g->attachmentOwners = g->attachmentNumbers = nullptr;
    g->aux16 = g->aux4 = nullptr;
    g->obstacleTypes = nullptr;
    g->name = name;
    g->refCount = refs;
}
