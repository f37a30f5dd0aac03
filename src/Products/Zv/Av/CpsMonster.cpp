// Monster composites: a monster's model from its class, hue-shifted once per
// class (the class cache), or a model from files.
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlCompositeFiles.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsComposite.h"
#include "client/game/CharCliAgent.h"
#include "client/game/MsCli.h"

namespace {

// Bounds the id array in pCreateAgentModel, so at most eight composite ids reach one model.
constexpr uint32_t kGeometryMax = 8;
constexpr uint32_t kKeyedFlag = 0xD0997AE3u;

struct CpsMonsterState {
    // Class id -> the class's hue-shifted texture.
    std::unordered_map<uint32_t, HGrTexture> classes;
};

// Built on the first call and shared by the cache functions and the model creation below.
CpsMonsterState& pState() {
    static CpsMonsterState s;
    return s;
}

// Id 0 and ids above FILE_ID_MAX give an empty name instead of being encoded, so callers can pass
// a record's raw file id.
void pName(uint32_t fileId, char16_t name[4]) {
    if (fileId == 0 || fileId > FILE_ID_MAX) {
        name[0] = 0;
        return;
    }
    FileMakeName(fileId, name);
}

// Returns null without setting any files when the model can't be created; both callers test for
// that and fall back to pPlain.
HModel pComposite(uint32_t modelFile, const Vector3* position, uint32_t flags, uint32_t n,
                  const uint32_t* ids) {
    char16_t name[4];
    pName(modelFile, name);
    HModel m = ModelCreateComposite(name, position, flags, nullptr);
    if (m) ModelSetCompositeFiles(m, n, ids, nullptr);
    return m;
}

HModel pPlain(uint32_t modelFile, const Vector3* position, uint32_t flags) {
    char16_t name[4];
    pName(modelFile, name);
    return ModelCreate(name, position, flags, nullptr);
}

}  // namespace

namespace ICps {

// Each map entry owns a texture handle, so the handles are closed before the entries are dropped;
// clearing the map alone would leak them.
void MonsterCacheClear() {
    for (auto& [id, texture] : pState().classes)
        if (texture) HandleClose(texture);
    pState().classes.clear();
}

uint32_t MonsterCacheGetCount() { return uint32_t(pState().classes.size()); }

}  // namespace ICps

namespace {

// Builds a composite model when record bit 4 is set and the agent has composite ids, otherwise a
// plain one. An agent without a record counts as having no flags.
HModel pCreateAgentModel(uint32_t agentId, uint32_t modelFile, const Vector3* position) {
    const uint32_t* record = CharCliGetAgentModelRecord(agentId);
    const uint32_t recordFlags = record ? record[CHAR_RECORD_FLAGS] : 0;
    const bool keyed = (recordFlags & 0x8000) != 0;
    // Creation flag 4 needs both record bit 0x8000 and instance type 0, while the keyed flag set
    // further down depends on the record bit alone.
    const uint32_t flags = keyed && MsCliGetInstanceType() == 0 ? 4 : 0;
    HModel m = nullptr;
    if (recordFlags & 4) {
        uint32_t ids[kGeometryMax];
        uint32_t n = 0, cursor = 0, id = 0;
        // The size test comes first, so enumeration stops before an id could be written past the
        // array.
        while (n < kGeometryMax && CharCliCharacterEnumCompositeData(agentId, &cursor, &id))
            ids[n++] = id;
        if (n == kGeometryMax)
            LogPrintfA(kLogPerf,
                       "CharCliCharacterEnumCompositeData() returned more than %u composite ids "
                       "and the model geometry was truncated.",
                       kGeometryMax - 1);
        if (n) m = pComposite(modelFile, position, flags, n, ids);
    }
    // Covers three cases: bit 4 not set, no ids enumerated, and a composite model that failed to
    // create.
    if (!m) m = pPlain(modelFile, position, flags);
    if (keyed) ModelSetKeyedFlag(m, kKeyedFlag, 1);
    ModelSetRenderLayer(m, 1);
    return m;
}

// The first model of a class has its skin texture shifted and stored in the class cache; later
// models of that class find the entry and skip that step.
HModel pCreateMonsterModel(uint32_t agentId, uint32_t classId, const Vector3* position) {
    const uint32_t tint = CharCliGetAgentTint(agentId);
    // The low three tint bytes are signed. 0x6400F60A gives hue 10, saturation -10 and value 0,
    // which become a hue argument of 0.628 and factors of 0.9 and 1.0 below. The top byte is the
    // scale percentage.
    const int8_t hue = int8_t(tint & 0xFF), sat = int8_t(tint >> 8 & 0xFF),
                 val = int8_t(tint >> 16 & 0xFF);
    const bool shift = hue != 0 || sat != 0 || val != 0;
    const uint32_t* record = CharCliCharacterGetRecord(classId);
    const uint32_t modelFile = record ? record[CHAR_RECORD_MODEL_FILE] : 0;
    CpsMonsterState& s = pState();
    auto hit = s.classes.find(classId);
    HGrTexture held = nullptr;
    uint32_t textureFile = 0;
    if (hit != s.classes.end()) {
        // Duplicated so that closing held at the end leaves the cache's own handle open.
        held = GrTextureDuplicate(hit->second);
    } else if (record && (textureFile = record[CHAR_RECORD_TEXTURE_FILE]) != 0 &&
               textureFile <= FILE_ID_MAX) {
        char16_t name[4];
        FileMakeName(textureFile, name);
        held = GrTextureCreateFromFile(name, CPS_TEX_LOCKABLE);
    }
    HModel m = pCreateAgentModel(agentId, modelFile, position);
    // Skipped for a class already cached, so the shift isn't applied a second time.
    if (hit == s.classes.end() && (shift || textureFile)) {
        HGrTexture skin = nullptr;
        ModelGetTexture(m, 0, &skin, nullptr);
        if (shift) {
            if (skin)
                GrTextureAdjustColor(skin, 0.0f, 1.0f, float(hue) * 0.0628f,
                                     float(sat) * 0.01f + 1.0f, float(val) * 0.01f + 1.0f);
            else
                LogPrintfA(kLogError,
                           "Monster class %u specifies a hue shift but model does not use "
                           "MODEL_TEX_BLITID_SKIN.  FileId=%x.",
                           classId, modelFile);
        }
        // The handle from ModelGetTexture passes to the cache here, which is why skin isn't closed
        // in this function; MonsterCacheClear closes it.
        if (skin) s.classes[classId] = skin;
    }
    // Held until the model exists and its skin has been fetched, then released.
    if (held) HandleClose(held);
    return m;
}

}  // namespace

// An extra file id makes a composite of that single file; with 0, or when that fails, the model is
// plain. The caller gets its own duplicate handle through outModel and must close it.
CICompositeMonster* CpsMonsterCreateFromFile(uint32_t modelFileId, uint32_t extraFileId,
                                             const Vector3* position, HModel* outModel) {
    ASSERT(position != nullptr);
    CICompositeMonster* c = new CICompositeMonster;
    HModel m = nullptr;
    if (extraFileId) m = pComposite(modelFileId, position, 0, 1, &extraFileId);
    if (!m) m = pPlain(modelFileId, position, 0);
    ModelSetRenderLayer(m, 1);
    c->model = m;
    if (outModel) *outModel = HandleDuplicate(m);
    return c;
}

CICompositeMonster* CpsMonsterCreateForAgent(uint32_t agentId, uint32_t classId,
                                             const Vector3* position, HModel* outModel,
                                             float* outScale) {
    ASSERT(agentId != 0 && position != nullptr);
    CICompositeMonster* c = new CICompositeMonster;
    c->model = pCreateMonsterModel(agentId, classId, position);
    // The top tint byte is a size in percent: 150 scales the model by 1.5. For 100 and 0
    // ModelSetScale isn't called.
    const uint32_t percent = CharCliGetAgentTint(agentId) >> 24;
    const float scale = float(percent) / 100.0f;
    if (percent != 100 && percent != 0) ModelSetScale(c->model, scale);
    if (outScale) *outScale = scale;
    if (outModel) *outModel = HandleDuplicate(c->model);
    return c;
}
