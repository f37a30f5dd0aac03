/*
 * Governs the lifetime of the shared animation and geometry records. A record is created with its
 * name in the same allocation and counted by references; the last release destroys it or parks it
 * on the idle list, where a new reference reclaims it or a purge destroys it. An animation clone
 * borrows its source's tables, holds a reference on the source and owns clones of the source's
 * children. The clear functions empty a record without freeing it, which serves both the
 * destructors and the refresh of a clone.
 */
#include "Engine/model/MdlData.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlTex.h"

namespace {

// Allocates T with the name copied right behind it.
template <class T>
T* pCreateWithName(const char16_t* name) {
    uint32_t len = name ? StrLenW(name) : 0;
    size_t size = sizeof(T) + (len + 1) * sizeof(char16_t);
    // Storage and construction are separate steps because the block is larger than T, and pDestroy
    // undoes them the same way. A null name is stored as an empty string.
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

namespace {

// The idle list: records no one references, oldest first, each destroyed
// once its expiry has passed unless a new reference takes it back.
struct MdlDataState {
    List<CMdlData> idle{LIST_OFFSET(CMdlData, idleLink)};
};

MdlDataState& pState() {
    static MdlDataState s;
    return s;
}

constexpr uint32_t kIdleMs = 1000;

// CMdlData has no virtual destructor, so kind must select the derived type. The name lies in the
// same block and goes with it.
void pDestroy(CMdlData* record) {
    // The destructors clear the record and unlink it from the cache and the
    // idle list.
    if (record->kind == MDL_KIND_GEOM)
        static_cast<CMdlGeomData*>(record)->~CMdlGeomData();
    else
        static_cast<CMdlAnimData*>(record)->~CMdlAnimData();
    ::operator delete(static_cast<void*>(record));
}

// Frees a table unless the clone shares it with its source.
template <class P>
void pFreeOwned(P* field, const CMdlAnimData* a, const CMdlAnimData* source) {
    const auto offset =
        reinterpret_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(a);
    if (source) {
        const P* same =
            reinterpret_cast<const P*>(reinterpret_cast<const uint8_t*>(source) + offset);
        // An equal pointer belongs to the source and stays with it; a differing one is taken for
        // the clone's own.
        if (*same == *field) return;
    }
    pFree(const_cast<void*>(static_cast<const void*>(*field)));
}

// Every table field from the flags word to the child records.
void pCopyHeader(CMdlAnimData* d, const CMdlAnimData* s) {
    // Copies table pointers, not the tables. The name, reference count, data and list links are
    // left out and stay the record's own.
    d->flags = s->flags;
    d->headerFlags = s->headerFlags;
    d->modelSignature = s->modelSignature;
    d->visSignature = s->visSignature;
    d->animFlagsWord = s->animFlagsWord;
    d->wordC = s->wordC;
    d->wordD = s->wordD;
    d->boneWord = s->boneWord;
    d->impostorDistance = s->impostorDistance;
    for (uint32_t i = 0; i < 3; ++i) d->bounds[i] = s->bounds[i];
    d->linkCount = s->linkCount;
    d->links = s->links;
    d->boneCount = s->boneCount;
    d->bones = s->bones;
    d->visSlotRecords = s->visSlotRecords;
    d->tagCount = s->tagCount;
    d->tags = s->tags;
    d->sequenceCount = s->sequenceCount;
    d->sequences = s->sequences;
    d->boneLists = s->boneLists;
    d->soundCount = s->soundCount;
    d->soundTargetCount = s->soundTargetCount;
    d->sounds = s->sounds;
    d->soundTargets = s->soundTargets;
    d->texAnimCount = s->texAnimCount;
    d->texAnims = s->texAnims;
    d->list1 = s->list1;
    d->list3 = s->list3;
    d->list4 = s->list4;
    d->list5 = s->list5;
    d->list6 = s->list6;
    d->pairCount = s->pairCount;
    d->pairWords = s->pairWords;
    d->pairs = s->pairs;
    d->names4006 = s->names4006;
    d->animFiles = s->animFiles;
    d->names4014 = s->names4014;
    d->childCount = s->childCount;
    // Borrowed only until the caller stores its own array of child clones here. If it stayed,
    // pCMdlAnimDataClear would take the children for shared and not release them.
    d->children = s->children;
}

// A clone of each child of the source (which must be no clone), referenced.
CMdlAnimData** pCloneChildren(const CMdlAnimData* source) {
    if (source->childCount == 0) return nullptr;
    auto** out = static_cast<CMdlAnimData**>(ALLOCZERO(sizeof(CMdlAnimData*) * source->childCount));
    for (uint32_t i = 0; i < source->childCount; ++i) {
        CMdlAnimData* child = source->children[i];
        ASSERTMSG(child && !child->source,
                  "MdlData: a child record to clone is missing or a clone");
        // A new clone has count 0, so the array's reference makes it 1, which pCMdlAnimDataClear
        // later drops. Cloning the child leads back here for its own children, so the whole tree
        // is copied.
        out[i] = pCMdlAnimDataClone(child);
        pMdlDataAddRef(out[i]);
    }
    return out;
}

}  // namespace

void pMdlDataAddRef(CMdlData* record) {
    ASSERT(record);
    // Takes an idle record back before a purge can destroy it.
    record->idleLink.Unlink();
    ++record->refCount;
}

uint32_t pMdlDataRelease(CMdlData* record, uint32_t destroyNow) {
    ASSERT(record && record->refCount > 0);
    if (--record->refCount != 0) return record->refCount;
    ASSERTMSG(!record->idleLink.IsLinked(), "MdlData: an idle record was still referenced");
    if (destroyNow) {
        pDestroy(record);
        return 0;
    }
    record->expiry = TimeGetMs() + kIdleMs;
    // The delay is the same for each record, so adding at the tail keeps the list ordered by
    // expiry.
    pState().idle.InsertTail(record);
    return 0;
}

void pMdlDataPurgeExpired() {
    MdlDataState& st = pState();
    const uint32_t now = TimeGetMs();
    // The head is read anew each time, since pDestroy unlinks it and may add its source or
    // children at the tail.
    while (CMdlData* head = st.idle.Head()) {
        // The signed difference survives the wrap of the 32-bit clock: expiry 0xFFFFFFFE and now 5
        // give 7, which has expired. A difference of 0 still waits.
        if (static_cast<int32_t>(now - head->expiry) < 1) break;
        pDestroy(head);
    }
}

void pMdlDataPurgeAll() {
    MdlDataState& st = pState();
    while (CMdlData* head = st.idle.Head()) pDestroy(head);
    // Comes after the loop because clearing a geometry record still calls MdlTexForgetRecord.
    MdlTexShutdown();
}

uint32_t pMdlDataIdleCount() { return pState().idle.Count(); }

CMdlAnimData* pCMdlAnimDataClone(CMdlAnimData* source) {
    ASSERTMSG(source && !source->source, "MdlData: cloning a clone");
    // The clone starts with no references, so the caller must take the first. Its own reference on
    // the source keeps the shared tables alive until the clone is cleared.
    CMdlAnimData* clone = pCMdlAnimDataCreate(source->name);
    pMdlDataAddRef(source);
    pCopyHeader(clone, source);
    clone->source = source;
    clone->children = pCloneChildren(source);
    return clone;
}

void pCMdlAnimDataRefresh(CMdlAnimData* clone) {
    CMdlAnimData* source = clone->source;
    ASSERTMSG(source, "MdlData: refreshing a record that is no clone");
    // Taken before the clone is cleared below, which drops its old reference. A source count of 1
    // goes to 2 and back to 1, so it never reaches 0 and the idle list.
    pMdlDataAddRef(source);
    CMdlAnimData** children = nullptr;
    if (source->childCount) {
        children =
            static_cast<CMdlAnimData**>(ALLOCZERO(sizeof(CMdlAnimData*) * source->childCount));
        for (uint32_t i = 0; i < source->childCount; ++i) {
            CMdlAnimData* from = source->children[i];
            ASSERTMSG(from && !from->source, "MdlData: a source child is missing or a clone");
            CMdlAnimData* mine =
                (clone->children && i < clone->childCount) ? clone->children[i] : nullptr;
            // A child clone is reused in place when it still matches the source child at the same
            // index, so its address stays the same.
            if (mine && mine->source == from) {
                // Keep the child clone: copy it anew, its own reference moves
                // into the new array.
                pMdlDataAddRef(from);
                // Clearing leaves the reference count of mine alone but releases its children, so
                // these are cloned afresh, not reused.
                pCMdlAnimDataClear(mine);
                pCopyHeader(mine, from);
                mine->source = from;
                mine->children = pCloneChildren(from);
                // The old array still holds one reference, which clearing the clone releases, so
                // the count ends as it began.
                pMdlDataAddRef(mine);
                children[i] = mine;
            } else {
                children[i] = pCMdlAnimDataClone(from);
                pMdlDataAddRef(children[i]);
            }
        }
    }
    // Must wait until here, as the loop above reads the clone's old children, which this releases
    // along with their array.
    pCMdlAnimDataClear(clone);
    pCopyHeader(clone, source);
    clone->source = source;
    clone->children = children;
}

void pCMdlAnimDataClear(CMdlAnimData* a) {
    const CMdlAnimData* src = a->source;
    if (!src || a->children != src->children) {
        for (uint32_t i = 0; i < a->childCount; ++i) {
            if (a->children[i]) pMdlDataRelease(a->children[i], 0);
        }
        pFree(a->children);
    }
    a->children = nullptr;
    a->childCount = 0;
    pFreeOwned(&a->links, a, src);
    pFreeOwned(&a->bones, a, src);
    pFreeOwned(&a->tags, a, src);
    pFreeOwned(&a->sequences, a, src);
    pFreeOwned(&a->sounds, a, src);
    pFreeOwned(&a->texAnims, a, src);
    pFreeOwned(&a->pairWords, a, src);
    pFreeOwned(&a->visSlotRecords.records, a, src);
    pFreeOwned(&a->boneLists.records, a, src);
    pFreeOwned(&a->list1.records, a, src);
    pFreeOwned(&a->list3.records, a, src);
    pFreeOwned(&a->list4.records, a, src);
    pFreeOwned(&a->list5.records, a, src);
    pFreeOwned(&a->list6.records, a, src);
    pFreeOwned(&a->names4006.names, a, src);
    pFreeOwned(&a->animFiles.names, a, src);
    pFreeOwned(&a->names4014.names, a, src);
    a->visSlotRecords = a->boneLists = MdlTable{};
    a->list1 = a->list3 = a->list4 = a->list5 = a->list6 = MdlTable{};
    a->names4006 = a->animFiles = a->names4014 = MdlNameList{};
    // pCopyHeader leaves data out, so it is not shared and needs no check against the source.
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
    // soundTargets points into the sounds block, as pairs does into pairWords, so it is reset
    // without a free of its own.
    a->sounds = a->soundTargets = nullptr;
    a->texAnims = nullptr;
    a->pairWords = nullptr;
    a->pairs = nullptr;
    a->linkCount = a->boneCount = a->tagCount = a->sequenceCount = 0;
    a->soundCount = a->soundTargetCount = a->texAnimCount = a->pairCount = 0;
    a->source = nullptr;
    // Comes last because the ownership checks above read the source's pointers; the local copy is
    // needed as a->source is already null.
    if (src) pMdlDataRelease(const_cast<CMdlAnimData*>(src), 0);
}

// Handles are closed before the arrays that hold them are freed, and the counts that bound those
// loops are zeroed only afterwards. The record itself lives on with its name and reference count.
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
        // Three levels of meshCount handles lie in one array, so 5 meshes make 15; empty entries
        // are skipped.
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
    // Of flags 0x43, for example, only 0x40 remains.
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
    // These arrays lie in the materialRecords block freed above, so they are only reset.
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
    g->buildPrepared = 0;
    g->name = name;
    g->refCount = refs;
}
