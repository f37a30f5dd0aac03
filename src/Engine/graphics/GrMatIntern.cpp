/*
 * Keeps one live copy of each texture set, constant-name list and material program. The create
 * functions build a full candidate, hash it and search the table: an equal live object wins and
 * the candidate is deleted, otherwise the candidate is added. Destructors take objects out of
 * their table and drop the references they hold, which also undoes a candidate's references.
 * Texture ids are cached per set and refreshed when the generation reported by the texture
 * callbacks changes.
 */
#include "Engine/graphics/GrMatIntern.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrMaterial.h"

namespace {

uint32_t pStandInReady(GrIdObject*) { return 1; }
uint32_t pStandInKind(GrIdObject*) { return 0; }
uint32_t pStandInId(GrIdObject* t) { return t->Id(); }
uint32_t pStandInGeneration() { return 0; }

// The order must match the fields of the struct. The first three functions share one signature, so
// a swap would compile unnoticed.
const GrTexSetTextureOps kStandIns = {pStandInReady, pStandInKind, pStandInId, pStandInGeneration};

// The tables hold every live object of a kind; a lookup compares the hash
// first.
struct State {
    // Never null, so callers use it without a test. Only the pointer is kept, so the table it
    // points to must outlive its use here.
    const GrTexSetTextureOps* ops = &kStandIns;
    Array<GrTexSet*> sets;
    Array<GrConstList*> lists;
    Array<GrProgram*> programs;
};

State& pState() {
    static State s;
    return s;
}

// Fills the gap with the last entry, so table order is not kept. An object not in the table is
// ignored, which lets a rejected candidate run its normal destructor.
template <class T>
void pRemove(Array<T*>& table, T* object) {
    for (uint32_t i = 0; i < table.Count(); ++i)
        if (table[i] == object) {
            table[i] = table.Last();
            table.SetCount(table.Count() - 1);
            return;
        }
}

// The copy is released with MemFree in the list's destructor.
char* pDup(const char* s) {
    size_t n = std::strlen(s) + 1;
    auto* d = static_cast<char*>(ALLOC(n));
    std::memcpy(d, s, n);
    return d;
}

}  // namespace

void GrTexSetSetTextureOps(const GrTexSetTextureOps* ops) { pState().ops = ops ? ops : &kStandIns; }

// ---- Texture sets ---------------------------------------------------------------

GrTexSet::~GrTexSet() {
    pRemove(pState().sets, this);
    // Also balances the references a rejected candidate took while it was being built.
    for (uint32_t i = textures.Count(); i-- > 0;) textures[i]->Release();
}

GrTexSet* GrTexSetCreate(uint32_t count, GrIdObject* const* textures) {
    State& s = pState();
    auto* set = new GrTexSet;
    // Taken before the ids, so a change of generation while they are being collected is noticed at
    // the next GrTexSetGetIds.
    set->generation = s.ops->generation();
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(textures && textures[i], "texture set entry missing");
        textures[i]->AddRef();
        set->textures.Append(textures[i]);
        set->textureIds.Append(s.ops->getId(textures[i]));
        // Indexes wrap at 32, so textures 2 and 34 share bit 2.
        if (s.ops->getKind(textures[i]) == 2) set->cubeMask |= 1u << (i & 31);
    }
    // The object identities in order are the key.
    set->hash = HashKeyBytes(set->textures.Data(), set->textures.Bytes());
    for (GrTexSet* e : s.sets)
        if (e->hash == set->hash && e->textures.Count() == count &&
            (count == 0 ||
             std::memcmp(e->textures.Data(), set->textures.Data(), set->textures.Bytes()) == 0)) {
            delete set;
            return e;
        }
    s.sets.Append(set);
    // Reached only for a new set; a rejected candidate never gets an id.
    GrIdRegister(set, GR_ID_TEXTURE_SET);
    return set;
}

void GrTexSetGetIds(GrTexSet* set, uint32_t* count, const uint32_t** ids) {
    const GrTexSetTextureOps* ops = pState().ops;
    uint32_t generation = ops->generation();
    // Any difference counts, not just a higher number. Ids are rewritten in place, so a pointer
    // returned earlier shows the new ids; it belongs to the set and must not outlive it.
    if (generation != set->generation) {
        set->generation = generation;
        for (uint32_t i = set->textures.Count(); i-- > 0;)
            set->textureIds[i] = ops->getId(set->textures[i]);
    }
    *count = set->textureIds.Count();
    *ids = set->textureIds.Data();
}

uint32_t GrTexSetIsReady(GrTexSet* set) {
    // Readiness sticks: after the first success the textures are not asked again. An empty set is
    // ready at the first call.
    if (set->ready) return 1;
    for (GrIdObject* t : set->textures)
        if (!pState().ops->isReady(t)) return 0;
    set->ready = 1;
    return 1;
}

void DdiTextureSetGetTextures(uint32_t textureSetId, uint32_t* count, const uint32_t** ids) {
    // The id must name a live texture set, since the result is used without a test.
    auto* set = static_cast<GrTexSet*>(GrIdLookup(GR_ID_TEXTURE_SET, textureSetId));
    GrTexSetGetIds(set, count, ids);
}

// ---- Constant-name lists --------------------------------------------------------

GrConstList::~GrConstList() {
    // A rejected candidate passes as well, because it never received a reference.
    ASSERTMSG(RefCount() == 0, "constant list destroyed while referenced");
    pRemove(pState().lists, this);
    for (char* n : names) MemFree(n);
}

// Different lists can share a hash: {"ab", "c"} and {"a", "bc"} both hash "abc". Interning
// therefore compares name by name afterwards.
uint32_t GrConstListHash(uint32_t count, const char* const* names) {
    // The characters of every name, joined without separators.
    Array<char> joined;
    for (uint32_t i = 0; i < count; ++i)
        joined.Append(names[i], static_cast<uint32_t>(std::strlen(names[i])));
    return HashKeyBytes(joined.Data(), joined.Count());
}

GrConstList* GrMatConstNamesCreate(uint32_t count, const char* const* names) {
    State& s = pState();
    auto* list = new GrConstList;
    for (uint32_t i = 0; i < count; ++i) list->names.Append(pDup(names[i]));
    list->hash = GrConstListHash(count, names);
    for (GrConstList* e : s.lists) {
        // The equal count also keeps the index below inside both lists.
        if (e->hash != list->hash || e->names.Count() != count) continue;
        bool equal = true;
        for (uint32_t i = 0; equal && i < count; ++i)
            equal = std::strcmp(e->names[i], list->names[i]) == 0;
        if (equal) {
            delete list;
            return e;
        }
    }
    s.lists.Append(list);
    return list;
}

// ---- Programs -------------------------------------------------------------------

GrProgram::~GrProgram() {
    pRemove(pState().programs, this);
    if (constNames) constNames->Release();
}

GrProgram* GrMatProgramIntern(uint32_t kind, uint32_t byteCount, const void* tokens,
                              GrConstList* names) {
    State& s = pState();
    auto* p = new GrProgram;
    p->kind = kind;
    if (byteCount) p->code.Append(static_cast<const uint8_t*>(tokens), byteCount);
    p->constNames = names;
    // If an equal program exists, deleting the candidate releases this reference again. A list
    // that nobody else references goes from 0 to 1 and back to 0 and is destroyed, so a caller who
    // needs it after the call must hold a reference of its own.
    if (names) names->AddRef();
    // The code bytes, continued over the four bytes of the kind.
    Array<uint8_t> key(p->code);
    // The kind goes in low byte first: code AA of kind 1 is hashed as AA 01 00 00 00.
    for (int i = 0; i < 4; ++i) key.Append(static_cast<uint8_t>(kind >> (8 * i)));
    p->hash = HashKeyBytes(key.Data(), key.Count());
    // The name list takes no part in the comparison: an equal live program comes back with the
    // list it was created with, whatever list was passed.
    for (GrProgram* e : s.programs)
        if (e->hash == p->hash && e->kind == kind && e->code.Count() == byteCount &&
            (byteCount == 0 || std::memcmp(e->code.Data(), p->code.Data(), byteCount) == 0)) {
            delete p;
            return e;
        }
    s.programs.Append(p);
    // Every nonzero kind is registered as a vertex program, yet programs of different nonzero
    // kinds stay separate.
    GrIdRegister(p, kind == 0 ? GR_ID_PIXEL_PROGRAM : GR_ID_VERTEX_PROGRAM);
    return p;
}

void GrMatProgramGetCode(const GrProgram* program, uint32_t* byteCount, const uint8_t** tokens,
                         uint32_t* constantCount, const char* const** names) {
    *byteCount = program->code.Count();
    *tokens = program->code.Data();
    // The returned pointers belong to the program and its list, so they are valid only while the
    // program lives.
    if (program->constNames) {
        *constantCount = program->constNames->names.Count();
        *names = program->constNames->names.Data();
    } else {
        *constantCount = 0;
        *names = nullptr;
    }
}

// ---- State word -----------------------------------------------------------------

uint32_t GrMatTranslateFlags(uint32_t f, uint32_t m) {
    // Exactly one of 0x10, 0x8 and 0x4 is set, and 0x80 wins over 0x200000. The latter is tested
    // again in the chain below, so both flags together give 0x1000010.
    uint32_t w = (f & 0x80) ? 0x10 : (f & 0x200000) ? 0x8 : 0x4;
    if (f & 0x1) w |= 0x2;
    if (f & 0x8) w |= 0x20;
    if (f & 0x10) w |= 0x40;
    if (f & 0x40) w |= 0x100;
    if (f & 0x20) w |= 0x80;
    // At most one of these four results is set; the first matching flag wins.
    if (f & 0x100000)
        w |= 0x800000;
    else if (f & 0x200000)
        w |= 0x1000000;
    else if (f & 0x400000)
        w |= 0x2000000;
    else if (f & 0x10000)
        w |= 0x10000;
    if (f & 0x1000000) w |= 0x80000;
    if (f & 0x800000) w |= 0x20000;
    if (f & 0x400) w |= 0x800;
    if (f & 0x8000) w |= 0x8000;
    // An extra bit shared by both flags. Flags 0x400 with blend mode 1 give 0x4 + 0x800 +
    // 0x20000000 + 0x2000 = 0x20002804.
    if (f & (0x400 | 0x8000)) w |= 0x20000000;
    if (m == 1) w |= 0x2000;
    return w;
}

void GrMatInternInit() { GrTexSetSetTextureOps(nullptr); }

void GrMatInternShutdown() {
    GrMatShutdown();
    // Programs go before lists because their destructors release the lists, and a list asserts
    // that it is unreferenced when destroyed. Each delete removes the object from its table, which
    // is what ends these loops.
    State& s = pState();
    // Objects nobody took a reference on are left in the tables.
    while (s.programs.Count()) delete s.programs.Last();
    while (s.sets.Count()) delete s.sets.Last();
    while (s.lists.Count()) delete s.lists.Last();
    s.programs.Free();
    s.sets.Free();
    s.lists.Free();
    s.ops = &kStandIns;
}
