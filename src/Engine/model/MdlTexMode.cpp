// Texture modes and model effects: the effect tables, the merge of an
// effect into a material record's stages, the binary materials of a key and
// the rules over an instance's mode bytes.
#include "Engine/model/MdlTexMode.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/model/MdlMat.h"
#include "platform/OsEnv.h"

namespace {

// Loads effect files into two shared tables and answers, for a 32-bit key, what to add to a
// material record. Loading checks the file, converts its stages and then creates its textures and
// solid colours in file order, so that indexes stored in the file also index the handle arrays.
// Lookups read the bytes through a view, find the key by binary search and follow offsets from
// there. Callers receive raw pointers to entries inside a table's bytes, and MdlTexEffectView
// turns such a pointer back into a view while that table stays loaded. The mode functions touch
// only the four bytes passed to them and turn them into the key.
constexpr char16_t kDefaultArtRoot[] = u"C:\\art\\";

struct MdlTexModeState {
    MdlEffectTable tables[2];  // A (disk models), B (all others)
    char16_t artRoot[FILE_PATH_CHARS] = u"C:\\art\\";
};

// The one instance is built on first use and shared by the functions here, so a table pointer from
// MdlTexGetEffectTable stays valid across loads while the table's contents change.
MdlTexModeState& pState() {
    static MdlTexModeState s;
    return s;
}

// The name as messages show it: an archive name as its file id.
struct CIDisplayName {
    // A UTF-16 unit takes at most three bytes in UTF-8, hence three per character and one for the
    // terminator. The text lives in the object, so a temporary's text may be passed to a log call
    // but not kept after that statement.
    char text[3 * FILE_PATH_CHARS + 1];
    explicit CIDisplayName(const char16_t* name) {
        const FileId id = name ? FileNameToId(name) : 0;
        if (id)
            StrPrintfA(text, sizeof(text), "%#08x", id);
        else
            StrUtf16ToUtf8(text, name ? name : u"", sizeof(text));
    }
};

// An unloaded table yields a view with null data. Callers test Data() for null before they read a
// field.
CHmetView pView(const MdlEffectTable* t) {
    return t && t->data ? CHmetView(t->data, t->bytes.Count()) : CHmetView(nullptr, 0);
}

// Index of the key among the ascending keys, or -1.
int64_t pFindKey(const CHmetView& v, uint32_t key) {
    // Lower-bound search: keys before lo are smaller than the key, keys from hi on are not. With
    // keys 10, 20, 30 and key 20, mid 1 sets hi to 1, mid 0 sets lo to 1, and index 1 matches.
    uint32_t lo = 0, hi = v.U32(MDL_HMET_AT_EFFECT_COUNT);
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (v.Elem(MDL_HMET_AT_KEYS, mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The range test comes first because lo equals the count when the file has no keys or when
    // they are all smaller; no element may be read then.
    if (lo < v.U32(MDL_HMET_AT_EFFECT_COUNT) && v.Elem(MDL_HMET_AT_KEYS, lo) == key) return lo;
    return -1;
}

// A path of the effect file, relative to the art root: neither absolute nor
// climbing out of it ("..").
bool pInsideRoot(const char16_t* path) {
    // A leading slash is refused by its own test, whatever PathIsRelative says of it, as is an
    // empty path.
    if (path[0] == 0 || !PathIsRelative(path) || path[0] == u'\\' || path[0] == u'/') return false;
    for (const char16_t* p = path; *p;) {
        const char16_t* end = p;
        while (*end && *end != u'\\' && *end != u'/') ++end;
        // Only a whole component of two dots is refused, wherever it stands: fx/../a fails, while
        // fx/..a passes. Both slash kinds end a component.
        if (end - p == 2 && p[0] == u'.' && p[1] == u'.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

// The full name of an effect file path, or false (logged) when it would
// leave the art root.
bool pRootedName(const char16_t* path, char16_t* out) {
    if (!pInsideRoot(path)) {
        LogPrintfW(kLogError, u"Model effects: path '%s' leaves the art root", path);
        return false;
    }
    // The root is the one of the latest successful load, so pReadArtRoot has to run before paths
    // are joined. The out buffer must hold FILE_PATH_CHARS characters.
    PathCombine(out, pState().artRoot, path, FILE_PATH_CHARS);
    return true;
}

void pReadArtRoot() {
    char16_t value[FILE_PATH_CHARS];
    if (OsEnvGetValue("ArtRoot", value, FILE_PATH_CHARS))
        StrCopyW(pState().artRoot, value, FILE_PATH_CHARS);
    else
        StrCopyW(pState().artRoot, kDefaultArtRoot, FILE_PATH_CHARS);
}

// The shared fallback is duplicated, so each caller gets a handle of its own and the builtin one
// stays with its owner.
HGrMaterial pFallback() { return HandleDuplicate(pMdlTexGetBuiltins().matFallback); }

// Case-folded (A-Z) compare of 16-bit names.
int pCompareI(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        char16_t x = *a, y = *b;
        // Folding is limited to A-Z and is independent of locale, so the order depends on the
        // character values alone. The binary search needs this same order in the file's names.
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        // The terminator takes part in the comparison, so a name that is a prefix of another sorts
        // first: AB against abc gives -1.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// The binary entry for the binary name (archive id or effect name), or -1.
int64_t pFindBinary(const CHmetView& v, int64_t table, bool ids, uint32_t id,
                    const char16_t* name) {
    // The sorted names are shared by all keys, and each key's table has its entries in the same
    // order. The position found among the names is therefore the position in the table too.
    const uint32_t m = v.U32(MDL_HMET_AT_BINARY_COUNT);
    uint32_t lo = 0, hi = m;
    char16_t candidate[FILE_PATH_CHARS];
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        bool below;
        // With ids the names are compared as numbers and the name argument is not read, so it may
        // be null; otherwise id is unused.
        if (ids) {
            below = v.Elem(MDL_HMET_AT_BINARY_NAMES, mid) < id;
        } else {
            v.Name16(v.ElemTarget(MDL_HMET_AT_BINARY_NAMES, mid), candidate, FILE_PATH_CHARS);
            below = pCompareI(candidate, name) < 0;
        }
        if (below)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Here lo is the first name not below the wanted one, or m when there is none, which also
    // covers a count of 0.
    if (lo >= m) return -1;
    if (ids) {
        if (v.Elem(MDL_HMET_AT_BINARY_NAMES, lo) != id) return -1;
    } else {
        // The search ignores case but the match does not. The caller passes a lower-case name, so
        // only an entry stored in lower case is found.
        if (!v.Name16(v.ElemTarget(MDL_HMET_AT_BINARY_NAMES, lo), candidate, FILE_PATH_CHARS) ||
            StrCmpW(candidate, name) != 0)
            return -1;
    }
    // The result is a byte offset into the file: entry 3 lies three entry sizes after the start of
    // the key's table.
    return table + int64_t(lo) * MDL_HMET_BINARY_SIZE;
}

}  // namespace

// ---- Effect tables -----------------------------------------------------------------

void MdlTexEffectTableInit(MdlEffectTable* table) { *table = MdlEffectTable{}; }

// The table owns its texture handles, so they are closed before the arrays that hold them are
// freed. Setting data to null is what makes pView and MdlTexEffectView treat the table as empty.
void MdlTexEffectTableClear(MdlEffectTable* table) {
    for (HGrTexture t : table->textures) HandleCloseSafe(t);
    for (HGrTexture t : table->colours) HandleCloseSafe(t);
    table->textures.Free();
    table->colours.Free();
    table->bytes.Clear();
    table->data = nullptr;
}

void MdlTexEffectTableDestroy(MdlEffectTable* table) {
    MdlTexEffectTableClear(table);
    table->bytes.Free();
}

uint32_t ModelEffectsInitialize(MdlEffectTable* table, const char16_t* name) {
    ASSERT(table != nullptr && name != nullptr);
    // The old contents go first, so a failed load leaves the table empty and does not fall back to
    // the previous effects.
    MdlTexEffectTableClear(table);
    uint8_t* data = nullptr;
    // Each step runs only if the one before succeeded, so data is not converted unless HmetLoad
    // accepted the file.
    bool ok = HmetLoad(name, &table->bytes, &data) != 0;
    // The stages are converted in place; the converted file is checked again,
    // as a stage array may overlap the fields that the readers follow.
    ok = ok && ModelEffectsConvertStages(data, table->bytes.Count()) &&
         HmetIsWellFormed(data, table->bytes.Count());
    if (!ok) {
        LogPrintfW(kLogError, u"ModelEffectsInitialize() failed on file '%S'",
                   CIDisplayName(name).text);
        table->data = nullptr;
        table->bytes.Clear();
        return 0;
    }
    table->data = data;
    // Read before the texture loop, since pRootedName joins each path to this root. A load that
    // failed above leaves the earlier root in place.
    pReadArtRoot();
    const CHmetView v = pView(table);
    const bool ids = v.U32(MDL_HMET_AT_FLAGS) & MDL_HMET_TEXTURE_IDS;
    const uint32_t count = v.U32(MDL_HMET_AT_TEXTURE_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        char16_t file[FILE_PATH_CHARS] = {};
        bool named = true;
        if (ids) {
            // File id 0 names no file.
            const FileId id = v.Elem(MDL_HMET_AT_TEXTURES, i);
            named = id != 0 && id <= FILE_ID_MAX;
            if (named) FileMakeName(id, file);
        } else {
            char16_t path[FILE_PATH_CHARS];
            named = v.Name16(v.ElemTarget(MDL_HMET_AT_TEXTURES, i), path, FILE_PATH_CHARS) &&
                    pRootedName(path, file);
        }
        // A texture without a usable name still takes a place, as null. Skipping it would shift
        // the later handles, and the indexes in the effect entries would then select the wrong
        // textures.
        table->textures.Append(named ? GrTextureCreateFromFile(file, 0) : nullptr);
    }
    const uint32_t colours = v.U32(MDL_HMET_AT_COLOR_COUNT);
    const int64_t at = v.Target(MDL_HMET_AT_COLORS);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint32_t c = v.U32(uint64_t(at) + 4 * i);
        // The lowest byte of the word is blue and the highest alpha: 0xFF112233 becomes 33, 22,
        // 11, FF.
        const uint8_t bgra[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
        table->colours.Append(GrTextureCreateSolidColorDefault(bgra));
    }
    return 1;
}

void MdlTexLoadEffects(uint32_t fileId, const char16_t* path) {
    MdlTexModeState& s = pState();
    // Both tables are emptied even when only one is loaded again, so (0, nullptr) serves as
    // unloading. Entry pointers obtained earlier no longer resolve through a cleared table.
    MdlTexEffectTableClear(&s.tables[0]);
    MdlTexEffectTableClear(&s.tables[1]);
    if (fileId != 0) {
        char16_t name[4];
        FileMakeName(fileId, name);
        ModelEffectsInitialize(&s.tables[1], name);
    }
    if (path != nullptr) ModelEffectsInitialize(&s.tables[0], path);
}

void MdlTexSetDefaults() { MdlTexLoadEffects(kMdlEffectFileId, nullptr); }

MdlEffectTable* MdlTexGetEffectTable(uint32_t which) { return &pState().tables[which ? 1 : 0]; }

// Effects must be looked up in the table that fits the model's origin, since the same key may have
// different entries in the two.
MdlEffectTable* MdlTexEffectTableFor(const CMdlGeomData* geom) {
    return MdlTexGetEffectTable((geom->flags & MDL_GEOM_DISK_PATH) ? 0 : 1);
}

CHmetView MdlTexEffectView(const void* effectData) {
    for (const MdlEffectTable& t : pState().tables)
        if (t.data != nullptr) {
            const auto* p = static_cast<const uint8_t*>(effectData);
            // The table is found by address range alone; the pointer is compared and not read
            // through. The end is exclusive, and an unloaded table is skipped before its range is
            // formed.
            if (p >= t.data && p < t.data + t.bytes.Count()) return pView(&t);
        }
    return CHmetView(nullptr, 0);
}

const char16_t* MdlTexGetArtRoot() { return pState().artRoot; }

void MdlTexEffectsShutdown() {
    for (MdlEffectTable& t : pState().tables) MdlTexEffectTableDestroy(&t);
}

uint32_t pMdlTexEffectFlags(const MdlEffectTable* table, uint32_t key, bool* found) {
    const CHmetView v = pView(table);
    *found = false;
    // The two zero results differ by *found: it stays false for an empty table or a missing key,
    // and is true for an entry whose flags happen to be 0.
    if (v.Data() == nullptr) return 0;
    const int64_t k = pFindKey(v, key);
    if (k < 0) return 0;
    *found = true;
    return v.U32(uint64_t(v.ElemTarget(MDL_HMET_AT_EFFECTS, uint32_t(k))));
}

uint32_t pMdlTexEntryFlags(const void* entry) {
    if (entry == nullptr) return 0;
    const CHmetView v = MdlTexEffectView(entry);
    if (v.Data() == nullptr) return 0;
    // The entry's distance from the start of the file is its offset in the view, and the flags are
    // the word at that offset.
    return v.U32(uint64_t(static_cast<const uint8_t*>(entry) - v.Data()));
}

// ---- Merge ---------------------------------------------------------------------------

uint32_t pMdlTexMergeEffect(const MdlEffectTable* table, uint32_t key, MdlStageList* stages,
                            uint32_t coordIndex, uint32_t* outFlags, const void** entry) {
    ASSERTMSG(table != nullptr, "MdlTex: no effect table");
    // Cleared before the lookups, so the caller sees null on every return of 0. The flags behind
    // outFlags are only added to, so the caller must initialise them.
    if (entry) *entry = nullptr;
    const CHmetView v = pView(table);
    if (v.Data() == nullptr) return 0;
    const int64_t k = pFindKey(v, key);
    if (k < 0) return 0;
    const int64_t e = v.ElemTarget(MDL_HMET_AT_EFFECTS, uint32_t(k));
    const uint32_t flags = v.U32(e + MDL_HMET_AT_EFFECT_FLAGS);
    const uint32_t count = v.U32(e + MDL_HMET_AT_STAGE_COUNT);
    // Effect stages follow those already in the list, and those beyond the limit are dropped
    // without an error: with 15 stages present and an effect of 3, one is appended and the call
    // still returns 1.
    for (uint32_t i = 0; i < count && stages->n < kMdlMaxStages; ++i) {
        const uint32_t kind = v.Elem(e + MDL_HMET_AT_TEX_KINDS, i);
        const uint32_t index = v.Elem(e + MDL_HMET_AT_TEX_INDEXES, i);
        // The load checked kinds and indexes; a table changed since reads as none.
        HGrTexture texture = nullptr;
        if (kind == MDL_HMET_KIND_COLOR) {
            // A return from inside the loop keeps the stages appended so far, but adds no flags
            // and leaves *entry null.
            if (index >= table->colours.Count()) return 0;
            texture = table->colours[index];
        } else if (kind == MDL_HMET_KIND_TEXTURE) {
            if (index >= table->textures.Count()) return 0;
            texture = table->textures[index];
        } else if (kind != MDL_HMET_KIND_NONE) {
            return 0;
        }
        // The five arrays of the list run in parallel, so one index is taken and each array is
        // written at it. A stage of kind none is still appended, with a null texture.
        const uint32_t n = stages->n++;
        stages->tex[n] = texture;
        stages->op[n] = v.Elem(e + MDL_HMET_AT_TEX_OPS, i);
        stages->a[n] = v.Elem(e + MDL_HMET_AT_STAGE_FLAGS, i);
        stages->b[n] = v.Elem(e + MDL_HMET_AT_COORD_SOURCES, i);
        stages->c[n] = (flags & MDL_HMET_EFFECT_TEX_TRANSFORM) ? coordIndex : 0;
    }
    // The bits of the file are translated one by one into instance flags; other bits of the entry
    // do not reach outFlags.
    if (flags & MDL_HMET_EFFECT_TINT) *outFlags |= MDL_INST_TINT;
    if (flags & MDL_HMET_EFFECT_TEX_TRANSFORM) *outFlags |= MDL_INST_TEX_TRANSFORM;
    if (entry) *entry = v.Data() + e;
    return 1;
}

// ---- Binary materials ------------------------------------------------------------------

HGrMaterial pMdlTexBuildBinaryMaterial(const CMdlGeomData* g, uint32_t record, uint32_t firstTexRef,
                                       const HGrTexture* textures, uint32_t firstTransform,
                                       uint32_t keyFlags, uint32_t key, const MdlEffectTable* table,
                                       const HGrTexture* perName, const void** entry) {
    ASSERTMSG(entry != nullptr, "MdlTex: no entry slot");
    *entry = nullptr;
    const MdlNamedMaterial& rec = g->named[record];
    // The sums are widened to 64 bits so that they cannot wrap: a start of 0xFFFFFFFF plus 2 would
    // be 1 in 32 bits and pass the test. The loops below rely on these ranges.
    if (rec.nameIndex >= g->materialNames.count ||
        uint64_t(firstTexRef) + rec.stageCount > g->namedStageCount ||
        uint64_t(firstTransform) + rec.referenceCount > g->refRecordCount) {
        LogPrintfA(kLogError, "MdlTex: binary material %u refused", record);
        return pFallback();
    }
    Array<uint32_t> slots;
    for (uint32_t i = 0; i < rec.referenceCount; ++i)
        slots.Append(g->refRecords[firstTransform + i].zero);
    const uint32_t flags = rec.blendFlags | keyFlags;
    // The index is relative to the record's own stages and must be below stageCount; both uses
    // below keep to that.
    auto own = [&](uint32_t i) {
        const MdlNamedStage& ref = g->namedStages[firstTexRef + i];
        return pMdlTexStageTexture(ref.texRef, ref.stageType, perName, g->textureNames.count,
                                   textures);
    };
    const char16_t* recordName = g->materialNames.names[rec.nameIndex];
    Array<HGrTexture> texs;
    const CHmetView v = pView(table);
    // The path without an effect: the record's own file with its own textures in order. *entry
    // stays null here, as it does wherever the fallback is returned.
    if (key == 0 || v.Data() == nullptr) {
        for (uint32_t i = 0; i < rec.stageCount; ++i) texs.Append(own(i));
        HGrMaterial m = pMdlTexCreateBinaryMaterial(g->name, recordName, texs.Count(), texs.Data(),
                                                    slots.Count(), slots.Data(), flags);
        if (!m) LogPrintfA(kLogError, "MdlTex: binary material %u refused", record);
        return m ? m : pFallback();
    }
    const int64_t k = pFindKey(v, key);
    // Unlike a missing table, a missing key in a loaded table does not fall back to the record's
    // own material; it yields the fallback material.
    if (k < 0) {
        LogPrintfA(kLogError, "no effect found for 0x%x", key);
        return pFallback();
    }
    const int64_t tableAt = v.ElemTarget(MDL_HMET_AT_BINARY_TABLES, uint32_t(k));
    const bool ids = v.U32(MDL_HMET_AT_FLAGS) & MDL_HMET_TEXTURE_IDS;
    char16_t file[FILE_PATH_CHARS];
    int64_t b = -1;
    if (ids) {
        const FileId id = FileNameToId(recordName);
        b = pFindBinary(v, tableAt, true, id, nullptr);
        // An entry may exist but name no file (id 0), which counts as having no entry.
        if (b < 0 || v.U32(b + MDL_HMET_AT_BIN_FILE) == 0) {
            LogPrintfA(kLogPerf, "binary material 0x%x lacks effect entry for for 0x%x", id, key);
            return pFallback();
        }
        FileMakeName(v.U32(b + MDL_HMET_AT_BIN_FILE), file);
    } else {
        char16_t buffer[FILE_PATH_CHARS], relative[FILE_PATH_CHARS];
        // The table's names are relative to the art root, so the record's name is first made a
        // full path, then cut back to the root and put in lower case to match the stored form.
        const char16_t* full = pMdlTexResolveName(g->name, recordName, buffer, FILE_PATH_CHARS);
        if (!OsPathMakeRelative(relative, PATH_REL_BASE_IS_DIR, pState().artRoot, 0, full,
                                FILE_PATH_CHARS)) {
            LogPrintfA(kLogPerf, "unable to create effect key for model %s",
                       CIDisplayName(g->name).text);
            return pFallback();
        }
        StrLowerW(relative, FILE_PATH_CHARS);
        b = pFindBinary(v, tableAt, false, 0, relative);
        char16_t path[FILE_PATH_CHARS] = {};
        if (b >= 0) v.Name16(v.Target(b + MDL_HMET_AT_BIN_FILE), path, FILE_PATH_CHARS);
        if (b < 0 || path[0] == 0) {
            char name[3 * FILE_PATH_CHARS + 1];
            StrUtf16ToUtf8(name, relative, sizeof(name));
            LogPrintfA(kLogPerf, "binary material '%s' lacks effect entry for 0x%x", name, key);
            return pFallback();
        }
        if (!pRootedName(path, file)) return pFallback();
    }
    const uint32_t n = v.U32(b + MDL_HMET_AT_BIN_TEX_COUNT);
    // The entry fixes the number and order of the textures, and may mix the effect's own with
    // those of the record. An entry with textures {effect 2, own 0} gives the table's texture 2,
    // then the record's first.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = v.Elem(b + MDL_HMET_AT_BIN_TEX_KINDS, i);
        const uint32_t index = v.Elem(b + MDL_HMET_AT_BIN_TEX_INDEXES, i);
        if (kind == MDL_HMET_BIN_TEX_EFFECT && index < table->textures.Count()) {
            texs.Append(table->textures[index]);
        } else if (kind == MDL_HMET_BIN_TEX_OWN && index < rec.stageCount) {
            texs.Append(own(index));
        } else {
            // An index past the record's own references: the entry does not fit the model.
            LogPrintfA(kLogError, "MdlTex: effect texture %u of binary material %u refused", i,
                       record);
            return pFallback();
        }
    }
    // No model name is passed, because file is already complete: an archive name or a path joined
    // to the art root.
    HGrMaterial m = pMdlTexCreateBinaryMaterial(nullptr, file, texs.Count(), texs.Data(),
                                                slots.Count(), slots.Data(), flags);
    if (!m) {
        LogPrintfA(kLogError, "MdlTex: binary material %u refused", record);
        return pFallback();
    }
    *entry = v.Data() + b;
    return m;
}

// ---- Modes -----------------------------------------------------------------------------

namespace {

// The first place whose byte is not greater than the mode (4 when all are).
uint32_t pModePlace(const uint8_t* modes, uint32_t mode) {
    // The bytes are in descending order, so the test is reversed from a usual search. For {30, 20,
    // 10, 0} and mode 15 the result is 2; for mode 20 it is 1, the place of the equal byte.
    uint32_t lo = 0, hi = 4;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (modes[mid] > mode)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

bool MdlTexModesAdd(uint8_t* modes, uint32_t mode) {
    ASSERTMSG(mode <= 255, "MdlTex: texture mode out of range");
    const uint32_t p = pModePlace(modes, mode);
    // Place 4 is tested before modes[p] is read, as it lies past the array. It means that four
    // larger modes are present already.
    if (mode == 0 || p == 4 || modes[p] == mode) return false;
    // Shifted from the end so that no byte is overwritten before it is copied. Adding 25 to {40,
    // 30, 20, 10} gives {40, 30, 25, 20}; the 10 drops out.
    for (uint32_t i = 3; i > p; --i) modes[i] = modes[i - 1];
    modes[p] = uint8_t(mode);
    return true;
}

bool MdlTexModesRemove(uint8_t* modes, uint32_t mode) {
    ASSERTMSG(mode <= 255, "MdlTex: texture mode out of range");
    // 0 marks an empty place, never a mode.
    const uint32_t p = pModePlace(modes, mode);
    if (mode == 0 || p == 4 || modes[p] != mode) return false;
    // Closing the gap keeps the zeros at the end: {30, 20, 10, 0} without 20 becomes {30, 10, 0,
    // 0}.
    for (uint32_t i = p; i < 3; ++i) modes[i] = modes[i + 1];
    modes[3] = 0;
    return true;
}

// As the bytes are sorted, the key does not depend on the order in which modes were added: 10 and
// 20 give {20, 10, 0, 0} and key 0x0A14 either way. No modes give key 0.
uint32_t MdlTexModesKey(const uint8_t* modes) {
    return uint32_t(modes[0]) | uint32_t(modes[1]) << 8 | uint32_t(modes[2]) << 16 |
           uint32_t(modes[3]) << 24;
}

uint32_t MdlTexTintColor(const float* v) {
    auto channel = [](float x) -> uint32_t {
        const float f = x * 255.0f;
        // NaN and values below 0 give 0; above 255 give 255 (truncated toward zero).
        if (!(f > 0.0f)) return 0;
        // The limits are applied before the cast, since converting a float outside the integer's
        // range is undefined.
        if (f >= 255.0f) return 255;
        return uint32_t(f);
    };
    // The fourth component is not read. {1, 0.5, 0} gives 0xFFFF7F00, as 127.5 is cut to 127.
    return 0xFF000000u | channel(v[0]) << 16 | channel(v[1]) << 8 | channel(v[2]);
}
