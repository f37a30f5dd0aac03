/*
 * Creates shared materials from layers, pass arrays, programs or material files and answers
 * queries about them. The creation paths build a texture set and a description; Intern then
 * returns the existing material over the same parts or adds a new one to a list that holds no
 * references. File materials start unresolved: GrMatResolveFile reads their header, checks it
 * against the textures and transforms given, and can replace the description. Queries for header
 * data therefore resolve first, while GrMaterialIsReady leaves data that is still loading alone.
 */
#include "Engine/graphics/GrMaterial.h"

#include <initializer_list>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatFile.h"
#include "Engine/graphics/GrTex.h"

namespace {

// The list holds plain pointers without a reference, so it keeps no material alive; the destructor
// of a material takes it out.
struct State {
    Array<GrMaterial*> materials;
};

State& pState() {
    static State s;
    return s;
}

bool IsOneOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (v == x) return true;
    return false;
}

// The textures a material is made over: their data for the texture set and
// their references, which the material holds (a sheet rectangle stays
// allocated while a material draws from it).
struct TextureList {
    // Both arrays grow together, so index i names the same texture in each. The data goes to the
    // texture set and the references go to Intern, which adds its own reference to them for a new
    // material; the list itself releases nothing.
    Array<GrIdObject*> data;
    Array<CIGrTextureRef*> refs;
    void Add(HHandle texture) {
        CIGrTextureRef* ref = GrTextureGetRef(texture);
        data.Append(ref->Data());
        refs.Append(ref);
    }
};

// The order counts: the same references in another order make a different material.
bool SameRefs(const Array<CIGrTextureRef*>& a, const Array<CIGrTextureRef*>& b) {
    if (a.Count() != b.Count()) return false;
    for (uint32_t i = 0; i < a.Count(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The sort bucket of a layered, multi-pass or program material.
uint32_t SortOrder(uint32_t blend, uint32_t flags, bool translucent) {
    // A blend other than 0 decides alone, and the flag bits 20 to 22 matter only for blend 0. An
    // unsuitable blend is logged and replaced: blend 2 gives 11 on a translucent material, and
    // blend 5 gives 2 on an opaque one. The result is never 0, which GrMaterialGetProgramInfo
    // relies on.
    if (blend != 0) {
        if (translucent && IsOneOf(blend, {1, 2, 3})) {
            LogPrintfA(kLogError, "Sort order %u not valid for translucent material", blend);
            return 11;
        }
        if (!translucent && !IsOneOf(blend, {1, 2, 3, 12, 13, 14})) {
            LogPrintfA(kLogError, "Sort order %u not valid for opaque material", blend);
            return 2;
        }
        return blend;
    }
    if (flags & (1u << 20)) return 12;
    if (flags & (1u << 21)) return 13;
    if (flags & (1u << 22)) return 14;
    return translucent ? 11 : 2;
}

// The shared material of a set, a description (both unreferenced by the
// caller) and a flag word, with one reference for the caller.
GrMaterial* Intern(GrTexSet* set, GrMatDesc* desc, uint32_t flags, uint32_t sortOrder,
                   bool resolved, const Array<CIGrTextureRef*>& refs) {
    // The hash mixes the low 32 bits of two addresses with the flags, so different materials can
    // share a value. It is a quick filter ahead of the full comparison.
    const uint32_t hash =
        HashKeyU32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(set)) ^
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc)) ^ flags);
    // Set and description are compared by address, so a match needs the very same objects. The
    // sort order of a file material is left out because resolving replaces the provisional one
    // with that of the header. The references are compared on their own, since the set is made
    // from the texture data alone.
    for (GrMaterial* e : pState().materials)
        if (e->hash == hash && e->textureSet == set && e->description == desc &&
            e->flags == flags && (desc->IsFileBased() || e->sortOrder == sortOrder) &&
            SameRefs(e->textureRefs, refs)) {
            e->AddRef();
            return e;
        }
    auto* m = new GrMaterial;
    m->textureSet = set;
    // The new material takes its own references to the set, the description and the textures; its
    // destructor gives them back.
    set->AddRef();
    m->description = desc;
    desc->AddRef();
    m->flags = flags;
    m->sortOrder = sortOrder;
    m->resolved = resolved ? 1 : 0;
    m->hash = hash;
    for (CIGrTextureRef* r : refs) {
        r->AddRef();
        m->textureRefs.Append(r);
    }
    // This reference belongs to the caller, not to the list. MakeHandle later trades it for the
    // one of the handle.
    m->AddRef();
    pState().materials.Append(m);
    return m;
}

// Takes over the caller's reference. The release has to follow HandleCreate, because a new
// material has no other reference and would be destroyed before the handle could hold it.
HGrMaterial MakeHandle(GrMaterial* m) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    HGrMaterial h = HandleCreate(m, "HGrMaterial", HANDLE_KEY_GRMATERIAL, nullptr, nullptr);
    m->Release();  // the handle holds it now
    return h;
}

// Flags of the first three creation paths: bits 17-19 only on descriptions
// with 0x400000.
uint32_t PublicFlags(uint32_t flags, const GrMatDesc* desc) {
    // Intern gets the masked word, so on other descriptions two requests that differ in these bits
    // alone can share a material.
    return (desc->flags & 0x400000) ? flags : flags & ~0xE0000u;
}

// Checks the flag words before a description is made from them. Bits 0 to 2 choose a combine op
// and bits 3 to 6 its sources, 0x8 or 0x20 for colour and 0x10 or 0x40 for alpha. So 0x21 passes,
// 0x1 fails for want of a source, and 0x29 fails because it names both colour sources.
void CheckLayerFlags(uint32_t count, const uint32_t* f) {
    bool any20 = false, any34 = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = f[i];
        ASSERTMSG(!(x & 0x200000) || (x & 0x7), "layer flag 21 without a combine op");
        ASSERTMSG(((x & 0x7) != 0) == ((x & 0x78) != 0), "layer combine op and sources disagree");
        ASSERTMSG((x & 0x28) != 0x28 && (x & 0x50) != 0x50, "layer sources both set");
        ASSERTMSG(!((x & 0x100000) && (x & 0x7)), "layer flag 20 with a combine op");
        any20 = any20 || (x & 0x100000);
        any34 = any34 || (x & 0x18);
    }
    // This rule spans the layers: bit 20 on one of them excludes 0x8 and 0x10 on the others too.
    ASSERTMSG(!(any20 && any34), "layer flag 20 with colour or alpha sources 3, 4");
}

// Takes over the caller's reference to data. The transform map goes into the description, so the
// same file with another map needs another description.
GrMaterial* CreateFileMaterial(GrMatData* data, uint32_t textureCount, const HHandle* textures,
                               uint32_t transformCount, const uint32_t* transformMap,
                               uint32_t flags) {
    ASSERTMSG(textureCount == 0 || textures != nullptr, "material textures missing");
    TextureList list;
    for (uint32_t i = 0; i < textureCount; ++i) list.Add(textures[i]);
    GrTexSet* set = GrTexSetCreate(textureCount, list.data.Data());
    GrMatDesc* desc =
        GrMatDescCreateFile(data, transformCount, transformMap, GrMatDescFlags(flags));
    // Must come after the description is made; before that, the caller's reference may be the one
    // that keeps the data alive.
    data->Release();  // the description holds it
    // Sort order 2 is a placeholder and resolved is false, as the header has not been read yet.
    return Intern(set, desc, flags, 2, false, list.refs);
}

// The cast is valid for file descriptions only, hence the check first.
GrMatFileDesc* FileDescOf(GrMaterial* m) {
    ASSERTMSG(m->description->IsFileBased(), "resolving a material without file data");
    return static_cast<GrMatFileDesc*>(m->description);
}

}  // namespace

// The material must leave the list here, or Intern would compare against a dead pointer. After
// GrMatShutdown has emptied the list, the search finds nothing and the releases still run.
GrMaterial::~GrMaterial() {
    State& s = pState();
    for (uint32_t i = 0; i < s.materials.Count(); ++i)
        if (s.materials[i] == this) {
            s.materials.RemoveUnordered(i);
            break;
        }
    if (textureSet) textureSet->Release();
    if (description) description->Release();
    for (CIGrTextureRef* r : textureRefs) r->Release();
}

// Translates the material flags that a file description takes into its own bits: 0xC1 becomes
// 0x10, 0x100 and 0x2, together 0x112. Other permitted bits are dropped, such as 0x2, which
// GrMaterialIsReady reads from the material itself. Creation and resolving both call this, and
// they must get the same word for the same flags.
uint32_t GrMatDescFlags(uint32_t f) {
    ASSERTMSG(!(f & 0x718418), "material flags not allowed on file materials");
    uint32_t d = 0;
    if (f & 0x80) d |= 0x10;
    if (f & 0x1) d |= 0x2;
    if (f & 0x40) d |= 0x100;
    if (f & 0x20) d |= 0x80;
    if (f & 0x4000) d |= 0x1000;
    return d;
}

// ---- Creation ---------------------------------------------------------------------

GrMaterial* GrMatCreateInternal(uint32_t count, const HHandle* textures, const uint32_t* ops,
                                const uint32_t* layerFlags, const uint32_t* uvSets,
                                const uint32_t* transforms, uint32_t flags, uint32_t blend) {
    ASSERTMSG(count >= 1 && textures != nullptr && ops != nullptr, "material without layers");
    ASSERTMSG(blend < 17, "material blend mode out of range");
    // A later layer with op 0 starts the material anew, so the layers before the last such one are
    // dropped. Ops 3, 0, 4, 0, 3 give first = 3 and leave two layers.
    uint32_t first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(ops[i] < 16, "material layer op out of range");
        if (i > 0 && ops[i] == 0) first = i;
    }
    const uint32_t n = count - first;
    // The per-layer arrays are all shifted by first so that they stay in step; the optional ones
    // are tested for null before the offset is added.
    if (layerFlags) CheckLayerFlags(n, layerFlags + first);
    TextureList list;
    for (uint32_t i = first; i < count; ++i) list.Add(textures[i]);
    GrTexSet* set = GrTexSetCreate(n, list.data.Data());
    GrMatDesc* desc = GrMatDescCreateLayered(
        n, ops + first, layerFlags ? layerFlags + first : nullptr,
        uvSets ? uvSets + first : nullptr, transforms ? transforms + first : nullptr,
        GrMatTranslateFlags(flags, blend));
    // The sort order can be found only now, because bit 0x4000000, which tells translucent from
    // opaque here, is read from the finished description.
    const uint32_t order = SortOrder(blend, flags, (desc->flags & 0x4000000) != 0);
    // Passing true for resolved makes GrMatResolveFile return at once; without it, a query would
    // ask this description for file data.
    return Intern(set, desc, PublicFlags(flags, desc), order, true, list.refs);
}

HGrMaterial GrMatCreate(uint32_t count, const HHandle* textures, const uint32_t* ops,
                        const uint32_t* layerFlags, const uint32_t* uvSets,
                        const uint32_t* transforms, uint32_t flags, uint32_t blend) {
    return MakeHandle(
        GrMatCreateInternal(count, textures, ops, layerFlags, uvSets, transforms, flags, blend));
}

HGrMaterial GrMatCreateShader(uint32_t byteSize, const void* image, uint32_t textureCount,
                              const HHandle* textures, uint32_t transformCount,
                              const uint32_t* transformMap, uint32_t flags) {
    ASSERTMSG(byteSize != 0 && image != nullptr, "material image missing");
    GrMaterial* m = CreateFileMaterial(GrMatDataCreate(byteSize, image), textureCount, textures,
                                       transformCount, transformMap, flags);
    // The image is already in memory, so the header is checked right here. A bad image still
    // yields a handle, to a material whose valid is 0.
    GrMatResolveFile(m);
    return MakeHandle(m);
}

HGrMaterial GrMatCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                const HHandle* textures, uint32_t transformCount,
                                const uint32_t* transformMap, uint32_t flags) {
    ASSERT(fileName != nullptr);
    // The header is not read here. The first query that needs it resolves the material, so errors
    // in the file show up then and not at creation.
    return MakeHandle(CreateFileMaterial(GrMatFileCreate(fileName), textureCount, textures,
                                         transformCount, transformMap, flags));
}

HGrMaterial GrMatCreateMultiPass(uint32_t passCount, const uint32_t* passBlend,
                                 const uint32_t* passStageCounts, uint32_t stageCount,
                                 const uint32_t* stageArgs, const HHandle* stageTextures,
                                 const uint32_t* colorOps, const uint32_t* alphaOps,
                                 const uint32_t* stageFlags, const uint32_t* uvSets,
                                 const uint32_t* transforms, uint32_t flags, uint32_t blend) {
    ASSERTMSG(passCount != 0 && stageCount != 0, "material without passes");
    ASSERTMSG(passBlend && passStageCounts && stageArgs && stageTextures && colorOps && alphaOps,
              "material pass arrays missing");
    ASSERTMSG(blend < 17, "material blend mode out of range");
    TextureList list;
    // Maps stages to places in the texture list, with 0xFFFFFFFF for a stage without texture.
    // Handles A, none, B give 0, 0xFFFFFFFF, 1.
    Array<uint32_t> numbers;
    for (uint32_t s = 0; s < stageCount; ++s) {
        auto* ref = static_cast<CIGrTextureRef*>(HandleGet(stageTextures[s], HANDLE_KEY_GRTEXTURE));
        if (!ref) {
            numbers.Append(0xFFFFFFFFu);
            continue;
        }
        // The count has to be read before Add, while it is still the index of the texture about to
        // go in.
        numbers.Append(list.data.Count());
        list.Add(stageTextures[s]);
    }
    GrTexSet* set = GrTexSetCreate(list.data.Count(), list.data.Data());
    GrMatDesc* desc = GrMatDescCreateMultiPass(
        passCount, passBlend, passStageCounts, stageCount, stageArgs, numbers.Data(), colorOps,
        alphaOps, stageFlags, uvSets, transforms, GrMatTranslateFlags(flags, blend));
    const uint32_t order = SortOrder(blend, flags, (desc->flags & 0x4000000) != 0);
    return MakeHandle(Intern(set, desc, PublicFlags(flags, desc), order, true, list.refs));
}

HGrMaterial GrMatCreateFromPrograms(uint32_t passCount, const HGrMaterialProgram* pixelPrograms,
                                    const HGrMaterialProgram* vertexPrograms,
                                    const uint32_t* texturesPerPass, const HHandle* textures,
                                    const uint32_t* stageFlags, const uint32_t* uvSets,
                                    const uint32_t* transforms, const uint32_t* passBlend,
                                    uint32_t flags, uint32_t blend) {
    ASSERTMSG(passCount != 0 && pixelPrograms && texturesPerPass && textures && passBlend,
              "material program arrays missing");
    ASSERTMSG(blend < 17, "material blend mode out of range");
    // A pass needs a pixel program, while its vertex program is optional. The vertex array gets a
    // null entry for a pass without one, so both arrays keep passCount entries and the same index.
    Array<GrProgram*> pixel, vertex;
    uint32_t total = 0;
    for (uint32_t p = 0; p < passCount; ++p) {
        pixel.Append(
            static_cast<GrProgram*>(GrIdLookupHandle(GR_ID_PIXEL_PROGRAM, pixelPrograms[p])));
        GrProgram* v = nullptr;
        if (vertexPrograms && vertexPrograms[p])
            v = static_cast<GrProgram*>(GrIdLookupHandle(GR_ID_VERTEX_PROGRAM, vertexPrograms[p]));
        vertex.Append(v);
        // The textures of the passes lie one after another in a single array: counts of 2 and 1
        // mean that textures must hold three handles.
        total += texturesPerPass[p];
    }
    TextureList list;
    for (uint32_t i = 0; i < total; ++i) list.Add(textures[i]);
    GrTexSet* set = GrTexSetCreate(total, list.data.Data());
    const uint32_t translated = GrMatTranslateFlags(flags, blend);
    GrMatDesc* desc = GrMatDescCreatePrograms(
        passCount, pixel.Data(), vertexPrograms ? vertex.Data() : nullptr, texturesPerPass,
        stageFlags, uvSets, transforms, passBlend, translated);
    const uint32_t order = SortOrder(blend, flags, (desc->flags & 0x4000000) != 0);
    return MakeHandle(Intern(set, desc, PublicFlags(flags, desc), order, true, list.refs));
}

// ---- Resolving ---------------------------------------------------------------------

void GrMatResolveFile(GrMaterial* m) {
    // Reads the header once per material. Materials made without a file are created resolved and
    // stop here.
    if (m->resolved) return;
    GrMatFileDesc* desc = FileDescOf(m);
    // Set before the header is read, so that a failure is final: the material stays resolved with
    // valid 0, and later queries do not try again.
    m->resolved = 1;
    GrMatHeader h;
    if (!GrMatReadHeader(desc->data, &h)) {
        m->valid = 0;
        return;
    }
    // These bits go into the description itself, so other materials over the same description see
    // them too.
    desc->flags |= h.descFlags;
    desc->uvSetCount = h.uvSetCount;
    const char16_t* name = GrMatDataFileName(desc->data);
    // The id picks the wording of the messages below: embedded data has no name, a file with an id
    // is logged by number, and a file with id 0 by name.
    const FileId fileId = name ? FileNameToId(name) : 0;
    const uint32_t have = m->textureSet->textures.Count();
    if (h.textureCount != have) {
        LogOnceA(kLogDebug, __FILE__, __LINE__, "Material expected %u textures but got %u.",
                 h.textureCount, have);
        // Too few textures make the material invalid; surplus ones are only logged.
        if (have < h.textureCount) {
            m->valid = 0;
            return;
        }
    }
    // A mismatch of the texture types is logged as an error but does not make the material
    // invalid.
    if (h.textureTypes != m->textureSet->cubeMask) {
        if (!name)
            LogOnceA(kLogError, __FILE__, __LINE__,
                     "Embedded material texture types 0x%x don't match collage 0x%x!",
                     h.textureTypes, m->textureSet->cubeMask);
        else if (fileId)
            LogOnceA(kLogError, __FILE__, __LINE__,
                     "Material '%#08x' texture types 0x%x don't match collage 0x%x!", fileId,
                     h.textureTypes, m->textureSet->cubeMask);
        else
            LogOnceW(kLogError, __FILE__, __LINE__,
                     u"Material '%s' texture types 0x%x don't match collage 0x%x!", name,
                     h.textureTypes, m->textureSet->cubeMask);
    }
    const uint32_t mapCount = desc->transformMap.Count();
    if (h.transformCount != mapCount) {
        if (!name)
            LogOnceA(kLogDebug, __FILE__, __LINE__,
                     "Embedded material expected %u texture transform indices but got %u.",
                     h.transformCount, mapCount);
        else if (fileId)
            LogOnceA(kLogDebug, __FILE__, __LINE__,
                     "Material %#08x expected %u texture transform indices but got %u.", fileId,
                     h.transformCount, mapCount);
        else
            LogOnceW(kLogDebug, __FILE__, __LINE__,
                     u"Material %s expected %u texture transform indices but got %u.", name,
                     h.transformCount, mapCount);
        // Same rule as for the textures: if the header expects 3 transforms, a map of 2 entries
        // fails and a map of 4 passes.
        if (mapCount < h.transformCount) {
            m->valid = 0;
            return;
        }
    }
    // A layer's transform index must name an entry of the map.
    GrMatLayers layers;
    // The bound is the size of the map, not the count in the header. With 2 entries the indices 0,
    // 1 and 0xFFFFFFFF (no transform) pass, and 2 makes the material invalid. The check is skipped
    // if no layers can be read.
    if (GrMatReadLayers(desc->data, &layers))
        for (uint32_t t : layers.transforms)
            if (t != 0xFFFFFFFFu && t >= mapCount) {
                LogOnceA(kLogError, __FILE__, __LINE__,
                         "Material layer transform index %u beyond %u entries.", t, mapCount);
                m->valid = 0;
                return;
            }
    // Reached only after the checks above, so a material that fails keeps the placeholder order 2.
    m->sortOrder = h.sortOrder;
    // The word this material needs is made of the header bits and its own flags. If the
    // description carries anything else, the material moves to one created with exactly that word.
    const uint32_t wanted = h.descFlags | GrMatDescFlags(m->flags);
    if (desc->flags != wanted) {
        GrMatDesc* other =
            GrMatDescCreateFile(desc->data, mapCount, desc->transformMap.Data(), wanted);
        other->AddRef();
        // Creation is not given the count of coordinate sets, so it is copied over from the header
        // as above.
        other->uvSetCount = h.uvSetCount;
        m->description = other;
        // Released last: its data and transform map are read to create the replacement, and this
        // may be its last reference.
        desc->Release();
    }
}

// ---- Queries ------------------------------------------------------------------------

GrMaterial* GrMaterialResolve(HGrMaterial material) {
    // Adds no reference, so the pointer is good only while something else holds the material.
    return static_cast<GrMaterial*>(HandleGet(material, HANDLE_KEY_GRMATERIAL));
}

void GrMaterialGetProgramInfo(GrMaterial* m, uint32_t* descriptionId, uint32_t* descriptionFlags,
                              uint32_t* texSetId, uint32_t* materialFlags, uint32_t* sortOrder) {
    // Must precede the reads below, because resolving can replace both the description and the
    // sort order.
    GrMatResolveFile(m);
    ASSERT(m->description != nullptr && m->sortOrder != 0);
    *descriptionId = m->description->Id();
    *descriptionFlags = m->description->flags;
    *texSetId = m->textureSet->Id();
    *materialFlags = m->flags;
    *sortOrder = m->sortOrder;
}

uint32_t GrMaterialGetTexSetCount(GrMaterial* m) {
    // Before resolving, a file description does not have the count from its header yet.
    GrMatResolveFile(m);
    return m->description->uvSetCount;
}

uint32_t GrMaterialGetSlotCount(GrMaterial* m) {
    GrMatResolveFile(m);
    return m->description->transformCount;
}

uint32_t GrMaterialIsValid(GrMaterial* m) {
    GrMatResolveFile(m);
    return m->valid;
}

uint32_t GrMaterialIsReady(GrMaterial* m) {
    // A file material whose data has arrived is resolved without waiting.
    if (!m->resolved && !GrMatDataIsLoading(FileDescOf(m)->data)) GrMatResolveFile(m);
    // An invalid material is never ready. Without flag 0x2 a valid one counts as ready even while
    // its file is loading; with 0x2 it must be resolved and its texture set ready as well.
    if (!m->valid) return 0;
    if (!(m->flags & 0x2)) return 1;
    if (!m->resolved) return 0;
    return GrTexSetIsReady(m->textureSet);
}

uint32_t GrMatIsReady(HGrMaterial material) {
    GrMaterial* m = GrMaterialResolve(material);
    ASSERTMSG(m != nullptr, "not a material handle");
    return GrMaterialIsReady(m);
}

// Works on the description as it stands and does not resolve the material. The mask from
// TextureMask goes along with the full id list, and a set without ids is skipped.
void GrMatMarkTexturesUsed(GrMaterial* m, uint32_t deviceId, uint32_t level, float distance) {
    uint32_t n;
    const uint32_t* ids;
    GrTexSetGetIds(m->textureSet, &n, &ids);
    if (n) GrIdMarkUsed(deviceId, n, ids, m->description->TextureMask(level), distance);
}

// ---- Module -------------------------------------------------------------------------

void GrMatCallbacksInit() {
    // The table is filled in place through the reference. The two program slots share one function
    // template, told apart by the kind of id.
    DdiCallbacks& t = GrDdiCallbackTable();
    t.textureSetGetTextures = DdiTextureSetGetTextures;
    t.materialBuildPass = DdiMaterialGetPassState;
    t.matConstRegister = GrMatConstRegister;
    t.matConstGetName = GrMatConstGetName;
    t.materialFindChunk = DdiMaterialGetProgram;
    t.pixelProgramGet = DdiProgramGetData<GR_ID_PIXEL_PROGRAM>;
    t.vertexProgramGet = DdiProgramGetData<GR_ID_VERTEX_PROGRAM>;
    t.materialIsFileBased = DdiMaterialIsReady;
}

// Counts the material objects still alive, including those whose handle is gone but which are
// referenced elsewhere.
uint32_t GrMatCount() { return pState().materials.Count(); }

void GrMatShutdown() {
    State& s = pState();
    // Materials and descriptions left alive are the caller's leak; forget them.
    s.materials.Free();
    // Descriptions go before the file data because file descriptions hold references to that data.
    GrMatDescShutdown();
    GrMatFileShutdown();
    GrMatConstShutdown();
}
