// Zone model and sprite records by model file name: the sprites' atlas slots
// and texture sizes, and the models' sizes from their collision data.
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/Model.h"

// Only A to Z are folded, by adding 32; other characters pass through unchanged. Both maps are
// keyed by this form, so a lookup has to fold its name first.
std::u16string ZnFoldName(const char16_t* name) {
    std::u16string s;
    for (const char16_t* c = name; *c; ++c)
        s.push_back(*c >= u'A' && *c <= u'Z' ? static_cast<char16_t>(*c + 32) : *c);
    return s;
}

// Forgets the pointers without deleting the records, so it suits only a set that owns none.
void ZnModelSetConstruct(ZnModelSet* set) {
    set->sprites.Free();
    set->spriteByName.clear();
    set->models.clear();
}

void ZnModelSetDestroy(ZnModelSet* set) {
    for (ZoneSprite* s : set->sprites) delete s;
    set->sprites.Free();
    set->spriteByName.clear();
    for (auto& m : set->models) delete m.second;
    set->models.clear();
}

void ZnModelSetSetSprites(ZnModelSet* set, uint32_t n, const char16_t* const* names,
                          const uint32_t (*sizes)[2]) {
    // The old records die here, so pointers obtained earlier from ZnModelSetFindSprite must not be
    // used afterwards.
    for (ZoneSprite* s : set->sprites) delete s;
    set->sprites.Clear();
    set->spriteByName.clear();
    for (uint32_t i = 0; i < n; ++i) {
        std::u16string key = ZnFoldName(names[i]);
        if (set->spriteByName.count(key)) continue;  // a repeated name keeps its first record
        // Slots start at 1 and follow the records kept, not i: names A, a, B give slots 1 and 2,
        // while B's size still comes from sizes[2].
        ZoneSprite* s =
            new ZoneSprite{names[i], set->sprites.Count() + 1, sizes[i][0], sizes[i][1]};
        set->sprites.Append(s);
        set->spriteByName.emplace(key, s);
    }
}

ZoneSprite* ZnModelSetFindSprite(ZnModelSet* set, const char16_t* name) {
    auto it = set->spriteByName.find(ZnFoldName(name));
    return it == set->spriteByName.end() ? nullptr : it->second;
}

void ZnModelApplyShapes(ZoneModel* model, const ZnShape* shapes, uint32_t count, uint32_t flags) {
    for (uint32_t i = 0; i < count; ++i) {
        const float a = shapes[i].a, b = shapes[i].b;
        if (shapes[i].kind == 0) {
            // A bounding cylinder: its height unless a collision cylinder
            // gave one, and the distance the model stays drawn at full form.
            if (model->height == 0.0f) model->height = b;
            // The larger of diameter and height is scaled by about 6.79, then held to 3000 through
            // 16000: a = 300 and b = 500 give about 4073. The negated comparisons turn a NaN into
            // 3000.
            float d = (2.0f * a > b ? 2.0f * a : b) * 5.2083335f * 1.3032253f;
            if (!(d > 3000.0f)) d = 3000.0f;
            if (!(d < 16000.0f)) d = 16000.0f;
            model->viewDistance = d;
        } else if (shapes[i].kind == 1) {
            // Overwrites a height taken from a bounding cylinder, so a nonzero collision height
            // wins whichever shape comes first.
            model->radius = a;
            model->height = b;
        }
    }
    model->exempt = (flags & 64u) ? 1u : 0u;
}

ZoneModel* ZnModelSetGetModel(ZnModelSet* set, const char16_t* name) {
    std::u16string key = ZnFoldName(name);
    auto it = set->models.find(key);
    if (it != set->models.end()) return it->second;
    ZoneModel* model = new ZoneModel;
    model->name = name;
    // Stored before the stream is opened, so a model without collision data is remembered too and
    // later calls do not try to open it again. The set owns the record.
    set->models.emplace(key, model);
    HFile stream = ModelOpenCollisionStream(name, 0);
    if (!stream) return model;
    uint32_t flags = 0;
    Array<MdlCollideRecord> records;
    ModelReadFileChunks(stream, nullptr, &flags, nullptr, &records);
    HandleClose(stream);
    Array<ZnShape> shapes{ArrayStep{16}};
    for (const MdlCollideRecord& rec : records) {
        ByteReader r(rec.bytes, sizeof(rec.bytes));
        ZnShape& shape = shapes.AppendNew();
        shape.kind = r.U32();
        shape.a = r.F32();
        shape.b = r.F32();
        shape.c = r.F32();
    }
    ZnModelApplyShapes(model, shapes.Data(), shapes.Count(), flags);
    return model;
}
