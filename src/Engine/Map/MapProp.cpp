// Props: life cycle, the expanded chunk's reader, instancing, the per-id
// changes, the queries and the debug display.
#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapPropData.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/MdlDebug.h"
#include "Engine/model/MdlPieces.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/Model.h"

namespace IProps {

namespace {

// Folds only the letters a to z; every other character is compared by its exact code.
char16_t pFold(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

}  // namespace

// Folds each character before mixing it in, so that names NameEqual calls equal also hash alike,
// as a hashed container requires. Change the folding in both or in neither.
size_t NameHash::operator()(const std::u16string& s) const {
    size_t h = 0x325D1EAEu;
    for (char16_t c : s) h = h * 31 + pFold(c);
    return h;
}

bool NameEqual::operator()(const std::u16string& a, const std::u16string& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (pFold(a[i]) != pFold(b[i])) return false;
    return true;
}

// Takes names laid end to end, each closed by a zero, with an empty name closing the list: "a", 0,
// "b", 0, 0 gives two entries. The entries point into the caller's text, which must outlive them.
// A null list is an empty one.
void SplitNames(const char16_t* names, std::vector<const char16_t*>* out) {
    out->clear();
    if (!names) return;
    for (const char16_t* n = names; *n;) {
        out->push_back(n);
        while (*n) ++n;
        ++n;
    }
}

// An index out of range is a caller's error, but an entry inside the range may still be empty,
// which is why callers test the result.
Prop* Get(Props* props, uint32_t index) {
    ASSERT(props != nullptr);
    ASSERTMSG(index < props->props.size(), "Props: prop index");
    return props->props[index].get();
}

// Works on texture slot 2 of the model, or on slot 1 when 2 holds nothing. The slot is reset and
// its texture fetched again, then the requested changes are applied. With an index of 0 nothing
// follows the reset, which is how PropsSetTextureEffect takes an effect away.
void ApplyLook(Props* props, Prop* prop, bool color, bool effect) {
    if (!prop->instance) return;
    uint32_t slot = 2;
    HGrTexture texture = nullptr, fileTexture = nullptr;
    ModelGetTexture(prop->instance, 2, &texture, &fileTexture);
    // Each fetch can hand out two handles and both have to be closed; the file texture is not
    // needed here.
    if (fileTexture) HandleClose(fileTexture);
    if (!texture) {
        slot = 1;
        ModelGetTexture(prop->instance, 1, &texture, &fileTexture);
        if (fileTexture) HandleClose(fileTexture);
    }
    if (!texture) return;
    // This handle only showed that the slot is filled. It is closed now because the reset comes
    // before the fetch whose texture gets changed.
    HandleClose(texture);
    ModelResetTexture(prop->instance, slot);
    ModelGetTexture(prop->instance, slot, &texture, &fileTexture);
    if (fileTexture) HandleClose(fileTexture);
    if (!texture) return;
    if (color && prop->colorIndex) {
        const ColorVariant& v = props->colors[prop->colorIndex];
        GrTextureAdjustColor(texture, v.value[0], v.value[1], v.value[2], v.value[3], v.value[4]);
    }
    if (effect && prop->effectIndex) {
        const TextureEffect& e = props->effects[prop->effectIndex];
        // The last argument tells the callback which slot it works on: 1 for slot 2, 0 for slot 1.
        if (e.callback) e.callback(texture, e.parameter, slot == 2 ? 1u : 0u);
    }
    HandleClose(texture);
}

namespace {

// Turns the display mode into the model's own view number, with the prop's flags able to suppress
// modes 0 to 2. The mode being left is needed too, because mode 5 sets a debug flag on the model
// that has to be cleared. Mode 6 falls to the default, a view of 0.
void pSetDebugMode(Prop* prop, uint32_t mode, uint32_t old) {
    if (!prop->instance) return;
    if (old == 5) ModelSetDebugFlag(prop->instance, 0);
    uint32_t view = 0;
    switch (mode) {
        case 0:
            view = (prop->flags & PROP_FLAG_NO_DEBUG0) ? 0 : 2;
            break;
        case 1:
            view = (prop->flags & PROP_FLAG_NO_DEBUG12) ? 0 : 1;
            break;
        case 2:
            view = (prop->flags & (PROP_FLAG_NO_DEBUG0 | PROP_FLAG_NO_DEBUG12)) ? 0 : 3;
            break;
        case 3:
            view = 9;
            break;
        case 4:
            view = 10;
            break;
        case 5:
            ModelSetDebugFlag(prop->instance, 2);
            view = 0;
            break;
        default:
            view = 0;
            break;
    }
    ModelSetDebugDisplay(prop->instance, view);
}

// Reads the bits of an integer as a float, for example 0x3F800000 as 1.0. Copying the bytes avoids
// the undefined behavior of a pointer cast.
float pBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace

// Creates the model for a prop from its stored record: textures, sequence, look, debug view,
// placement. What was set while the prop had no instance takes effect here. The first instance of
// a model also measures it for all props that share the record.
void Instance(Props* props, Prop* prop) {
    ASSERTMSG(prop->model != nullptr, "Props: prop without a model record");
    // Only slots 3 to 5 are filled here; the rest stay null. Every handle put into this array
    // belongs to this function and is closed after the model has been created.
    HGrTexture textures[6] = {};
    if (prop->hasTexture) textures[3] = GrTextureCreateFromFile(prop->texture.c_str(), 0);
    if (prop->flags & PROP_FLAG_CUBE_MAP) {
        Map* map = MapGetCurrent();
        if (map && map->cubeMaps) {
            const float p[3] = {prop->position.x, prop->position.y, prop->position.z};
            // Duplicated because the closing loop below closes whatever the array holds, and the
            // cube map's own handle must survive that.
            if (HHandle cube = CubeMapGetNearest(map->cubeMaps, p))
                textures[4] = HandleDuplicate(cube);
        }
    }
    if (prop->flags & PROP_FLAG_POST_TEXTURE) {
        if (HGrTexture t = PostProcGetTarget(3)) textures[5] = HandleDuplicate(t);
    }
    prop->instance = ModelCreate(prop->model->name.c_str(), &prop->position,
                                 (prop->flags & PROP_FLAG_CREATE_40) << 3, textures);
    // PropsSetSequence stores these two even without an instance, so a change made earlier is
    // picked up here.
    ModelSetSequenceById(prop->instance, prop->animationId, prop->playFlags);
    // An effect comes before a color: when a prop has both, only the effect is applied.
    if (prop->effectIndex)
        ApplyLook(props, prop, false, true);
    else if (prop->colorIndex)
        ApplyLook(props, prop, true, false);
    if (prop->flags & (PROP_FLAG_ALWAYS_VISIBLE | PROP_FLAG_HAS_ID))
        ModelSetImpostorDistance(prop->instance, std::numeric_limits<float>::infinity());
    // There is no earlier mode for a new instance. Passing 6 as the old one avoids the clearing
    // step that belongs to mode 5.
    pSetDebugMode(prop, props->debugMode, 6);
    for (HGrTexture t : textures)
        if (t) HandleClose(t);
    Model* m = prop->model;
    // Bit 0 marks the record as measured, so the extents are asked for once per model. They are
    // taken before the prop's scale is set, and the radius is multiplied by the scale where it is
    // used.
    if (!(m->flags & 1)) {
        m->flags |= 1;
        uint32_t r = 0, t = 0, b = 0;
        ModelGetExtents(prop->instance, 0, &r, &t, &b);
        m->radius = pBits(r);
        m->top = pBits(t);
        m->bottom = pBits(b);
        // Bit 1 of the record keeps this file flag, so that it can be read without an instance.
        if (ModelGetFileFlags(prop->instance) & 0x40) m->flags |= 2;
    }
    ModelSetPosition(prop->instance, &prop->position, &prop->forward, &prop->up);
    if (prop->scale != 1.0f) ModelSetScale(prop->instance, prop->scale);
    // pReadProps placed the prop by the file's radius or a default; now the measured one is known.
    // A radius of 50 at scale 2 gives a circle of 100. Props that are always visible enter the
    // partition here as well.
    props->partition.PlaceCircle(prop, Vector2{prop->position.x, prop->position.y},
                                 m->radius * prop->scale);
    ModelSetRenderLayer(prop->instance, 3);
}

}  // namespace IProps

using IProps::Prop;

namespace {

// Entry 0 of both tables is a placeholder, so that an index of 0 in a prop means no color or no
// effect. The searches in PropsSetColor and PropsSetTextureEffect start at 1 for that reason.
void pInitTables(Props* p, const MapRect* rect) {
    p->colors.push_back(IProps::ColorVariant{0, {0, 0, 0, 0, 0}});
    p->effects.push_back(IProps::TextureEffect{0, nullptr});
    p->partition.Init(GeomRectF{rect->minX, rect->minY, rect->maxX, rect->maxY}, 16);
    p->rangeCells = 14;  // ceil(21504 / 1536)
    p->postTexture = PostProcGetTarget(3);
}

// A map rectangle the partition can take (finite, ordered, below 256 cells
// of 1536 each way); other rectangles come from damaged parameters.
bool pRectUsable(const MapRect* r) {
    // Tests the differences and not the corners: a NaN or infinite corner makes its difference
    // non-finite, and so can two huge finite ones. A side has to stay below 255 * 1536 = 391680.
    const float w = r->maxX - r->minX, h = r->maxY - r->minY;
    return std::isfinite(w) && std::isfinite(h) && w > 0.0f && h > 0.0f && w < 255.0f * 1536.0f &&
           h < 255.0f * 1536.0f;
}

// Returns the record for a name and creates it on first use, so props of one model share its
// measurements. The records are allocated one by one, which keeps the returned pointer valid while
// the table grows.
IProps::Model* pFindModel(Props* p, const char16_t* name) {
    std::u16string key(name);
    auto it = p->models.find(key);
    if (it != p->models.end()) return it->second.get();
    auto m = std::make_unique<IProps::Model>();
    m->name = key;
    IProps::Model* raw = m.get();
    p->models.emplace(std::move(key), std::move(m));
    return raw;
}

bool pReadVector(ByteReader& r, Vector3* v) {
    v->x = r.F32();
    v->y = r.F32();
    v->z = r.F32();
    return r.Ok();
}

// Reads tag 0, the props themselves. It has to run before pReadIds and pReadTextures, which refer
// to props by index. On failure the props read so far stay in p, and PropsImport destroys them.
bool pReadProps(Props* p, ByteReader& r, const std::vector<const char16_t*>& names) {
    uint32_t length = 0;
    if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, 0, &length)) return false;
    // A reader limited to this tag's bytes, so that a wrong count cannot run on into the next tag.
    ByteReader s = r.Sub(length);
    const uint32_t n = s.U16();
    if (!s.Ok()) return false;
    p->props.reserve(p->props.size() + n);
    for (uint32_t i = 0; i < n; ++i) {
        // The fixed part of a record: a 2-byte name index, three vectors of 12, two floats of 4
        // and two single bytes, 48 in all.
        if (s.Left() < 48) return false;
        auto prop = std::make_unique<Prop>();
        const uint32_t nameIndex = s.U16();
        pReadVector(s, &prop->position);
        pReadVector(s, &prop->up);
        pReadVector(s, &prop->forward);
        // The range test below is written as a negation so that a NaN scale fails it as well.
        prop->scale = s.F32();
        const float radius = s.F32();
        prop->flags = s.U8();
        const uint32_t points = s.U8();
        if (!s.Ok() || nameIndex >= names.size()) return false;
        // The models take a scale in (0, 10000); other values are damage.
        if (!(prop->scale > 0.0f && prop->scale < 10000.0f)) return false;
        // Equal to the prop's place in the list, since PropsImport reads into a new, empty object.
        prop->index = i;
        prop->model = pFindModel(p, names[nameIndex]);
        if (points) {
            // Each point takes 8 bytes; six points need 48. Checked before anything is added to
            // the shared outline array, in which the prop keeps only its first index and count.
            if (s.Left() / 8 < points) return false;
            prop->outlineFirst = uint32_t(p->outline.size());
            prop->outlineCount = points;
            for (uint32_t k = 0; k < points; ++k) {
                const float x = s.F32();
                p->outline.push_back(Vector2{x, s.F32()});
            }
        }
        // A radius of 0 in the file means none was given. The model's radius times the scale is
        // used if the model has been measured, otherwise 200.
        float circle = radius;
        if (circle == 0.0f) {
            circle = 200.0f;
            if (prop->model->radius != 0.0f) circle = prop->model->radius * prop->scale;
        }
        // Taken first, because the move into the list leaves prop empty.
        Prop* raw = prop.get();
        p->props.push_back(std::move(prop));
        // These props go to a list of their own and are not filed by place, so a search of the
        // partition does not find them until Instance has placed them.
        if (raw->flags & PROP_FLAG_ALWAYS_VISIBLE)
            p->alwaysVisible.push_back(raw);
        else
            p->partition.PlaceCircle(raw, Vector2{raw->position.x, raw->position.y}, circle);
    }
    return s.Ok();
}

// Reads a counted table of fixed-size records under one tag. Without keep the tag and the count
// are still checked, but out is left alone, so damage is noticed even when the records are not
// wanted.
template <class T, class Read>
bool pReadTable(ByteReader& r, uint32_t tag, uint32_t recordSize, bool keep, Array<T>* out,
                Read read) {
    uint32_t length = 0;
    if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, tag, &length)) return false;
    ByteReader s = r.Sub(length);
    const uint32_t count = s.U32();
    // Dividing what is left avoids an overflow: 0x20000000 records of 8 bytes would multiply to 0
    // in 32 bits and pass.
    if (!s.Ok() || s.Left() / recordSize < count) return false;
    if (!keep) return true;
    out->Clear();
    for (uint32_t i = 0; i < count; ++i) out->Append(read(s));
    return s.Ok();
}

// Reads tag 4, pairs of a 16-bit id and a prop index, into both directions: ids leads from id to
// index, and the prop remembers its id.
bool pReadIds(Props* p, ByteReader& r) {
    uint32_t length = 0;
    if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, 4, &length)) return false;
    ByteReader s = r.Sub(length);
    const uint32_t count = s.U16();
    if (!s.Ok() || s.Left() / 4 < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = s.U16();
        const uint32_t index = s.U16();
        // The data names only props of tag 0; any other index is damage.
        if (index >= p->props.size()) return false;
        p->ids.emplace(id, index);
        if (Prop* prop = p->props[index].get()) {
            prop->id = id;
            // Instance reads this mark and gives such props an infinite impostor distance.
            if (!(prop->flags & PROP_FLAG_ID_NO_MARK)) prop->flags |= PROP_FLAG_HAS_ID;
        }
    }
    return s.Ok();
}

// Reads tag 6, which may be absent. Only the next byte is looked at to decide; when it is another
// tag the reader has not moved, and the end check in PropsImport continues from there.
bool pReadTextures(Props* p, ByteReader& r, const std::vector<const char16_t*>& names) {
    const uint8_t* next = r.Cursor();
    if (!next || *next != 6) return true;
    uint32_t length = 0;
    if (!MsChunkReadTag(MS_CHUNK_MODE_BLOATED, r, 6, &length)) return false;
    ByteReader s = r.Sub(length);
    if (s.U8() != 0) return false;
    const uint32_t count = s.U16();
    if (!s.Ok() || s.Left() / 4 < count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = s.U16();
        const uint32_t name = s.U16();
        if (index >= p->props.size()) return false;
        Prop* prop = p->props[index].get();
        if (!prop) continue;
        // A name index beyond the list is accepted here and means no texture of its own. In
        // pReadProps the same thing is damage.
        prop->hasTexture = name < names.size();
        prop->texture = prop->hasTexture ? std::u16string(names[name]) : std::u16string();
    }
    return s.Ok();
}

}  // namespace

// ---- Life cycle --------------------------------------------------------------------

Props* PropsCreate(const MapRect* mapRect) {
    ASSERT(mapRect != nullptr);
    // The rectangle comes from the map file: one the partition cannot take
    // leaves the map without props.
    if (!pRectUsable(mapRect)) {
        LogPrintfA(kLogError, "Props: unusable map rectangle");
        return nullptr;
    }
    Props* p = new Props();
    pInitTables(p, mapRect);
    return p;
}

// Builds the props from an expanded chunk. The tags are read in fixed order, 0 to 4, then the
// optional 6, then the end. With keep at 0 the three path tables are checked but stay empty. The
// result is complete or null, not partial.
Props* PropsImport(const MapRect* mapRect, uint32_t size, const uint8_t* data,
                   const char16_t* names, uint32_t keep) {
    ASSERT(mapRect != nullptr && size != 0 && data != nullptr);
    if (!pRectUsable(mapRect)) {
        LogPrintfA(kLogError, "Props: unusable map rectangle");
        return nullptr;
    }
    // Cannot be null here, as the rectangle has just passed the test PropsCreate makes.
    Props* p = PropsCreate(mapRect);
    std::vector<const char16_t*> list;
    IProps::SplitNames(names, &list);
    ByteReader r(data, size);
    const uint32_t magic = r.U32();
    const uint32_t version = r.U8();
    // Both versions are read the same way. From here on the first failure makes ok false, and the
    // short-circuit skips every later read.
    bool ok = r.Ok() && magic == PROPS_MAGIC && (version == 17 || version == 18);
    ok = ok && pReadProps(p, r, list);
    // 24 bytes per record: three floats, two 32-bit and two 16-bit values.
    ok = ok && pReadTable(r, 1, 24, keep != 0, &p->blockers, [](ByteReader& s) {
             PathingRecord b{};
             b.x = s.F32();
             b.y = s.F32();
             b.unused = s.F32();
             b.owner = s.U32();
             b.flags = s.U32();
             b.portalId = s.U16();
             b.otherPlane = s.U16();
             return b;
         });
    ok = ok && pReadTable(r, 2, 2, keep != 0, &p->pathIndices,
                          [](ByteReader& s) { return uint16_t(s.U16()); });
    ok = ok && pReadTable(r, 3, 8, keep != 0, &p->linkPoints, [](ByteReader& s) {
             const float x = s.F32();
             return Vector2{x, s.F32()};
         });
    ok = ok && pReadIds(p, r);
    ok = ok && pReadTextures(p, r, list);
    ok = ok && MsChunkReadEnd(MS_CHUNK_MODE_BLOATED, r);
    if (!ok) {
        LogPrintfA(kLogError, "Props: damaged props chunk");
        // Also frees what had been read before the damage was met.
        PropsDestroy(p);
        return nullptr;
    }
    return p;
}

void PropsDestroy(Props* props) {
    ASSERT(props != nullptr);
    // The partition refers to props by plain pointer, so each one is taken out of it while it
    // still exists. The instances are handles and have to be closed one by one.
    for (auto& prop : props->props) {
        if (!prop) continue;
        if (prop->instance) HandleClose(prop->instance);
        props->partition.Remove(prop.get());
    }
    props->partition.Clear();
    delete props;
}

// ---- Per id ------------------------------------------------------------------------

uint32_t PropsFindById(Props* props, uint32_t id) {
    ASSERT(props != nullptr);
    auto it = props->ids.find(id);
    return it == props->ids.end() ? PROPS_NO_INDEX : it->second;
}

// Leaves the stored color and effect indices as they are.
void PropsResetTexture(Props* props, uint32_t index, uint32_t slot) {
    Prop* prop = IProps::Get(props, index);
    if (prop && prop->instance) ModelResetTexture(prop->instance, slot);
}

// The sequence is stored in every case and used by Instance later. The result is 1 only when a
// model was there to play it now.
uint32_t PropsSetSequence(Props* props, uint32_t index, uint32_t animationId, uint32_t playFlags) {
    Prop* prop = IProps::Get(props, index);
    if (!prop) return 0;
    prop->animationId = animationId;
    prop->playFlags = playFlags;
    if (!prop->instance) return 0;
    ModelSetSequenceById(prop->instance, animationId, playFlags);
    return 1;
}

// Equal colors share one entry in the table, and the prop keeps its index. Values are compared bit
// by bit, so 0.0 and -0.0 are two different colors.
void PropsSetColor(Props* props, uint32_t index, const float color[5]) {
    ASSERT(color != nullptr);
    Prop* prop = IProps::Get(props, index);
    if (!prop) return;
    uint32_t checksum = 0;
    for (int i = 0; i < 5; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &color[i], 4);
        // Only a quick filter, since different colors can share a checksum: in {1, 1, 0, 0, 0} the
        // equal bits cancel to 0, the same as for five zeros. The full comparison below decides.
        checksum ^= bits;
    }
    uint32_t found = 0;
    for (uint32_t i = 1; i < props->colors.size() && !found; ++i) {
        const IProps::ColorVariant& v = props->colors[i];
        if (v.checksum == checksum && std::memcmp(v.value, color, sizeof(v.value)) == 0) found = i;
    }
    if (!found) {
        IProps::ColorVariant v{checksum, {color[0], color[1], color[2], color[3], color[4]}};
        props->colors.push_back(v);
        found = uint32_t(props->colors.size() - 1);
    }
    // The look is already applied, or Instance will apply it, so the texture work is skipped.
    if (found == prop->colorIndex) return;
    prop->colorIndex = uint16_t(found);
    IProps::ApplyLook(props, prop, true, false);
}

// A parameter of 0 removes the effect; any other is looked up in the table or added to it.
void PropsSetTextureEffect(Props* props, uint32_t index, uint32_t parameter,
                           PropsTextureEffectProc callback) {
    Prop* prop = IProps::Get(props, index);
    if (!prop) return;
    uint32_t found = 0;
    if (parameter != 0) {
        // Entries are matched by parameter alone. A callback passed with a parameter already in
        // the table is not stored; the first one stays in use.
        for (uint32_t i = 1; i < props->effects.size() && !found; ++i)
            if (props->effects[i].parameter == parameter) found = i;
        if (!found) {
            props->effects.push_back(IProps::TextureEffect{parameter, callback});
            found = uint32_t(props->effects.size() - 1);
        }
    }
    if (found == prop->effectIndex) return;
    prop->effectIndex = uint16_t(found);
    IProps::ApplyLook(props, prop, false, true);
}

// ---- Queries -----------------------------------------------------------------------

uint32_t PropsGetCount(Props* props) {
    ASSERT(props != nullptr);
    return uint32_t(props->props.size());
}

// Null until the prop has an instance, even though the record knows the name before.
const char16_t* PropsGetModelName(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop && prop->instance ? prop->model->name.c_str() : nullptr;
}

// The caller receives a handle of its own and has to close it.
HModel PropsGetModel(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop && prop->instance ? HandleDuplicate(prop->instance) : nullptr;
}

// Appends to out without clearing it, and skips empty entries. The names point into the model
// records and are valid only as long as props exists.
void PropsEnumPlacements(Props* props, Array<PropPlacement>* out) {
    ASSERT(props != nullptr && out != nullptr);
    for (auto& prop : props->props) {
        if (!prop) continue;
        PropPlacement p{prop->model->name.c_str(),
                        prop->position,
                        prop->forward,
                        prop->up,
                        prop->scale,
                        prop->id,
                        prop->flags};
        out->Append(p);
    }
}

uint32_t PropsQueryAltitude(Props* props, uint32_t index, uint32_t surface, const float* point,
                            float startHeight, float* outAltitude) {
    ASSERT(props != nullptr && outAltitude != nullptr && point != nullptr);
    *outAltitude = 0.0f;
    Prop* prop = IProps::Get(props, index);
    if (!prop || !prop->instance) return 0;
    // The collision ray comes down from high above the reference point.
    (void)startHeight;
    const Vector3 p = {point[0], point[1], point[2]};
    // Surfaces count from 0 for the caller and from 1 in the model's query, so surface 0 is passed
    // as 1.
    return ModelCollisionAltitude(prop->instance, &p, surface + 1, 0.0f, outAltitude);
}

// The indices are there only after an import with keep set, as in PropsChunkBloat;
// PropsChunkImport does not keep them, and the count is then 0. The array still belongs to props.
const uint16_t* PropsGetPathIndices(Props* props, uint32_t* outCount) {
    ASSERT(props != nullptr && outCount != nullptr);
    *outCount = props->pathIndices.Count();
    return props->pathIndices.Data();
}

// Adds copies to both arrays after whatever they already hold.
void PropsGetPathBlockers(Props* props, Array<PathingRecord>* blockers, Array<Vector2>* points) {
    ASSERT(props != nullptr && blockers != nullptr && points != nullptr);
    for (uint32_t i = 0; i < props->blockers.Count(); ++i) blockers->Append(props->blockers[i]);
    for (uint32_t i = 0; i < props->linkPoints.Count(); ++i) points->Append(props->linkPoints[i]);
}

const Vector3* PropsGetPosition(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop ? &prop->position : nullptr;
}

float PropsGetOpacity(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop ? prop->opacity : 0.0f;
}

uint32_t PropsGetFlags(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop ? prop->flags : 0;
}

const char16_t* PropsGetTextureName(Props* props, uint32_t index) {
    Prop* prop = IProps::Get(props, index);
    return prop && prop->hasTexture ? prop->texture.c_str() : nullptr;
}

// ---- Debug display -----------------------------------------------------------------

void PropsCycleDebugMode(Props* props) {
    ASSERT(props != nullptr);
    ASSERTMSG(props->debugMode <= 6, "Props: debug mode");
    const uint32_t old = props->debugMode;
    // Runs 0, 1, and so on to 6, then back to 0. The old mode goes along to each prop so that
    // leaving mode 5 clears its debug flag.
    props->debugMode = old == 6 ? 0 : old + 1;
    for (auto& prop : props->props)
        if (prop) IProps::pSetDebugMode(prop.get(), props->debugMode, old);
}

uint32_t PropsGetDebugMode(Props* props) {
    ASSERT(props != nullptr);
    return props->debugMode;
}

// ---- Chunk handlers ----------------------------------------------------------------

void PropsChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->props == nullptr);
    map->props = PropsCreate(&map->rect);
}

void PropsChunkFree(uint32_t, Map* map) {
    // The pointer can be null after an unusable rectangle, and PropsDestroy asserts that it is
    // not.
    if (map->props) PropsDestroy(map->props);
    map->props = nullptr;
}

uint32_t PropsChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                          const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(map->props == nullptr);
    // A chunk without data is no error: the map gets an empty set of props.
    if (size == 0 || data == nullptr) {
        map->props = PropsCreate(&map->rect);
        return 1;
    }
    map->props = PropsImport(&map->rect, size, data, deps, 0);
    return map->props ? 1u : 0u;
}

uint32_t PropsChunkBloat(uint32_t stage, uint32_t, uint32_t size, const uint8_t* data,
                         const char16_t* deps, MapBloatContext* context, MsProgress* progress,
                         Array<uint8_t>* out) {
    // Nothing is written for any other stage or for an empty chunk, and that counts as success.
    if (stage != MAP_STAGE_BLOATED || size == 0 || data == nullptr) return 1;
    // out may hold earlier data already, so the start of this expansion is remembered.
    const uint32_t at = out->Count();
    if (!PropsBloat(size, data, deps, progress, out)) return 0;
    if (context->props) return 1;
    // The path chunk's expansion that follows reads the blockers from here.
    context->props = PropsImport(&context->rect, out->Count() - at, out->Data() + at, deps, 1);
    return context->props ? 1u : 0u;
}
