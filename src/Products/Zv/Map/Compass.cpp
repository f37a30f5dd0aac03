/*
 * Draws the compass as a frame and turns mouse, drag, key and client events on it into lines,
 * pings and flags. CompassFrameProc keeps one CCompass per frame instance, from the create to the
 * destroy message, and the helpers work on that shared state. A paint fixes the disc rectangle,
 * makes missing models, runs pUpdate with a step of 0 and then hands the models to the frame's
 * content layers. Update messages in between move the same models and ask for a repaint when one
 * has to join or leave the layers. Flag changes are requested here and appear once the client's
 * flag events come back. Disc points run with y down and models with y up, so c.height is
 * subtracted wherever one becomes the other.
 */
#include "Products/Zv/Map/Compass.h"

#include <cmath>
#include <map>
#include <memory>
#include <cstring>
#include <vector>
#include <new>

#include "Base/rtl/Time.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Agent/Agent.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrImage.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Map/CompassDraw.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPropQuery.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Map/CompassFlags.h"
#include "Products/Zv/Map/CompassMap.h"
#include "Products/Zv/Map/CompassMarker.h"
#include "client/game/CharCliMap.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrGeoset.h"
#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Str.h"
#include "Products/Zv/Map/CompassAIControl.h"
#include "Engine/graphics/GrTexProc.h"
#include "client/game/ConstColor.h"
#include "Products/Zv/Map/CompassCanvas.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "Products/Zv/Map/CompassTarget.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Slot 0 is the party's flag and 1 to 3 belong to the first three active heroes, so 4 is both the
// number of slots and the mark for no slot. The bounds checks and asserts need it to stay one past
// the last slot.
constexpr uint32_t kSlotNone = 4;

// State of one compass frame. The handles in it are owned: pCloseModels releases them when the
// frame is destroyed, so a new handle field has to be added there too.
struct CCompass {
    // The flag now being placed. pArm changes it with a repaint, because the buttons are drawn
    // from it.
    uint32_t armedSlot = kSlotNone;
    // Unit vector on the ground. It keeps its last value while the camera gives no usable
    // direction, so the compass does not spin when the view points straight down.
    Vector2 viewDir{1, 0};
    FrameId frame = 0;
    float smoothTime = 0.5f;
    // The world point in the middle of the disc. While observing it trails targetCentre by the
    // spring in pUpdate, otherwise it equals it.
    Vector2 centre{0, 0};
    Vector2 targetCentre{0, 0};
    // The spring's speed, carried from one update to the next; without it the glide would start
    // from rest at each step.
    Vector2 centreVelocity{0, 0};
    float height = 0;  // frame height: mouse y turns into the disc rectangle's y down
    CCompassCanvas canvas;
    // The quest whose marker was set last. pClearQuest leaves it alone, and the quest removed
    // event compares against it.
    uint32_t questId = 0xFFFFFFFFu;
    CompassQuestMarker quest;
    // Collected afresh by each pUpdate and read by pDrawDots straight after, so the agent ids in
    // it are not kept over time.
    std::vector<CompassDot> dots;
    std::unique_ptr<CCompassMap> map;  // made at the first paint with a map
    // The world rectangle the map was made for. A paint that finds another one builds a new map.
    float mapRect[4] = {};
    HHandle disc = 0;  // the map picture's disc model
    // The drawn models: the face over the map, the agent dots (one dynamic
    // set), the target ring, the quest marker, the line ribbons and the pings.
    HHandle face = 0;
    // Kept beside the face's material because pFaceReady asks whether the textures have become
    // valid.
    HHandle faceTextures[3] = {};
    // Whether the last paint put the face into the content layers. pUpdate compares it with
    // pFaceReady to notice images that became available since.
    bool faceShown = false;
    HHandle dotSet = 0, dotModel = 0, ring = 0, questModel = 0;
    HHandle lineSet = 0, lineModel = 0;
    // What one ping holds for as long as the canvas lists it; the sound handle is closed together
    // with the models.
    struct PingModels {
        HHandle dot = 0, ring = 0, sound = 0;
    };
    // pDrawPings matches these against the canvas's pings: an unknown serial gets new models, a
    // vanished one has its models closed.
    std::map<uint32_t, PingModels> pings;  // by the ping's serial
    // Set by the first paint. It keeps the models, the flags already placed and the marker store
    // from being set up twice.
    bool painted = false;
    // The hero flag buttons, made when the compass first needs them.
    bool buttons = false;
    HHandle buttonTexture = 0, buttonRing = 0;
    // The button under the mouse, 4 for none. The clear-all button has no slot of its own, hence
    // the separate clearHover.
    uint32_t hoverSlot = kSlotNone;
    bool clearHover = false;
    uint32_t tipState = 7;   // the buttons' tip shown, 7 none
    uint32_t tipMarker = 0;  // the marker whose label the tip shows, 0 none
    // A flag key was pressed for this slot and the arm timer is running. A second press before it
    // fires finds the slot here and counts as a double press.
    uint32_t pendingSlot = kSlotNone;
    // Asks the next pUpdate to start the flag drag; pArmTimer, pButtonRelease and pDrop set it.
    bool startDrag = false;
    // The flags the party and the heroes have, one per slot.
    struct Flag {
        // Made when the flag is first shown and closed by pHideFlag; pDrawFlags takes a null model
        // to mean there is nothing to draw.
        HHandle model = 0;
        Vector2 world{0, 0};
        bool shown = false;
    };
    Flag flags[4];
    // Starts without a visibility test. The first paint replaces the store with one that asks
    // pMarkerVisible.
    CCompassMarkers markers{nullptr};
    // The marker icons: pages of 16 slots in a 128 x 128 texture, each page
    // drawn as one model from one dynamic set; the slots whose icon is copied.
    struct MarkerPage {
        HHandle texture = 0, set = 0, model = 0;
    };
    std::vector<MarkerPage> markerPages;
    // Indexed by icon slot over all pages. True means the copy was tried, whether or not the icon
    // file could be loaded.
    std::vector<bool> markerIcons;
    ~CCompass();
    // The canvas is given the function that sends the player's lines to the client, and the
    // current time as its starting point.
    explicit CCompass(FrameId f) : frame(f), canvas(CharCliSendCompassLine, TimeGetMs()) {}
};

// Declared early because pViewDir reads the camera through the table, which is defined further
// down.
const CompassWorld& pWorld();

// Closes a held handle and forgets it.
void pClose(HHandle& h) {
    if (h) HandleClose(h);
    h = nullptr;
}

// Closes what the compass holds and leaves the handles null and the lists empty, so a second call
// finds nothing to close. Clearing markerIcons goes with dropping the pages: the icons were copied
// into those textures.
void pCloseModels(CCompass& c) {
    for (HHandle& t : c.faceTextures) pClose(t);
    pClose(c.buttonTexture);
    for (CCompass::Flag& f : c.flags) pClose(f.model);
    pClose(c.buttonRing);
    for (HHandle* h : {&c.disc, &c.face, &c.dotModel, &c.dotSet, &c.ring, &c.questModel,
                       &c.lineModel, &c.lineSet})
        pClose(*h);
    for (auto& [serial, m] : c.pings) {
        pClose(m.dot);
        pClose(m.ring);
        pClose(m.sound);
    }
    c.pings.clear();
    for (CCompass::MarkerPage& p : c.markerPages) {
        pClose(p.model);
        pClose(p.set);
        pClose(p.texture);
    }
    c.markerPages.clear();
    c.markerIcons.clear();
}

CCompass::~CCompass() { pCloseModels(*this); }

// Ground position of an agent by the Av layer. On 0 the output is untouched, which lets pUpdate
// fall back to the active marker.
uint32_t pAgentPosition(uint32_t agentId, Vector2* out) {
    if (!AvIsAgentValid(agentId)) return 0;
    Vector3 p{};
    AvGetPosition(&p, agentId);
    *out = {p.x, p.y};
    return 1;
}

// The camera's view direction on the ground, normalised; kept when the camera looks straight down.
void pViewDir(Vector2* dir) {
    Vector2 d{};
    pWorld().viewVector(&d);
    float len2 = d.x * d.x + d.y * d.y;
    // A squared length of 0.001 is a length of about 0.03: a shorter vector has no dependable
    // direction, and a zero one could not be normalised at all.
    if (len2 <= 0.001f) return;
    // Turns the squared length into its reciprocal root in place. For d = (0, 0.5) it goes from
    // 0.25 to 2, and the direction becomes (0, 1).
    MathFastRsqrt(&len2);
    *dir = {d.x * len2, d.y * len2};
}

// The centre and direction that turn a mouse point into a world point: the
// focus agent and its camera, else the world's origin facing +x.
CompassView pInverseView() {
    CompassView v;
    const uint32_t focus = AvGetFocusAgent();
    if (!focus || !AvIsAgentValid(focus)) return v;
    Vector3 p{};
    AvGetPosition(&p, focus);
    v.centre = {p.x, p.y};
    pViewDir(&v.dir);
    return v;
}

// Mouse points count y from the bottom of the frame. With a height of 220 a point at y = 200
// becomes 20, that is 20 below the top. It relies on the height stored by the last paint.
Vector2 pDiscPoint(const CCompass& c, const FrameMouseMsg& m) { return {m.x, c.height - m.y}; }

// A mouse message may carry a position that is infinite or not a number. Such a point must not
// reach the hit tests or the line being drawn.
bool pKnown(const FrameMouseMsg& m) { return std::isfinite(m.x) && std::isfinite(m.y); }

constexpr uint32_t kQuestEvents[] = {CHAR_EVENT_QUEST, CHAR_EVENT_QUEST_ACTIVE,
                                     CHAR_EVENT_QUEST_MADE_ACTIVE, CHAR_EVENT_QUEST_MARKER};
constexpr uint32_t kChildQuestEffect = 0;
constexpr float kQuestEffectSide = 65;

// ---- Sounds ------------------------------------------------------------------------

constexpr uint32_t kSoundFlagPlaced = 50466, kSoundQuest = 122702, kSoundPing = 63533;

// Interface sounds are played by name, so the file id is first turned into its archive name; 16
// characters hold it.
void pUiSound(uint32_t fileId) {
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    UiSoundPlay(name, 0);
}

// Hides the marker for the next update and removes a burst still running over it. Safe to repeat,
// since a missing child is simply skipped.
void pClearQuest(CCompass& c) {
    c.quest.shown = false;
    if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect)) FrDestroy(e);
}

// A new quest point starts the burst over the marker.
void pSetQuest(CCompass& c, uint32_t questId, Vector2 at, bool isNew) {
    c.questId = questId;
    c.quest.shown = true;
    c.quest.world = at;
    // Without isNew the marker appears silently. The create message uses that for a quest which
    // was active before the compass existed.
    if (!isNew) return;
    // The burst has a fixed child id, so one left from an earlier quest point goes before the new
    // one is created under that id.
    if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect)) FrDestroy(e);
    // Static because its address is passed as the creation parameter and must not point into a
    // finished call.
    static const float side = kQuestEffectSide;
    const FrameId e = FrCreate(c.frame, 0, kChildQuestEffect, CompassQuestEffectProc,
                               reinterpret_cast<FrWord>(&side), nullptr);
    if (!e) return;
    FrSetZOrder(e, 1);
    // The position here is a placeholder; pUpdate moves the burst over the marker on each pass.
    FrSetPosition(e, {0, 0}, {kQuestEffectSide, kQuestEffectSide});
    pUiSound(kSoundQuest);
}

// The record is {quest id, x, y}, the coordinates being floats stored in words. It comes for four
// event kinds, and both a new point and the loss of one arrive this way.
void pQuestEvent(CCompass& c, const uint32_t* rec) {
    if (!rec) return;
    uint32_t active = 0;
    float marker[4] = {};
    uint32_t mapId = 0;
    // A point for a quest other than the active one is ignored. When the client names no active
    // marker the record is taken as it is.
    if (CharCliQuestGetActiveMarker(&active, marker, &mapId) && active != rec[0]) return;
    float xy[2];
    std::memcpy(xy, rec + 1, sizeof xy);
    // Infinity in both coordinates is the client's way of saying the quest has no marker.
    if (std::isinf(xy[0]) && std::isinf(xy[1]))
        pClearQuest(c);
    else
        pSetQuest(c, rec[0], {xy[0], xy[1]}, true);
}

// ---- What the compass reads of the world ----------------------------------------------

void pWorldFindAgents(uint32_t mask, std::vector<uint32_t>* out) {
    Array<uint32_t> found;
    AvFindAgents(mask, &found);
    for (uint32_t i = 0; i < found.Count(); ++i) out->push_back(found[i]);
}

uint32_t pWorldAgentPosition(uint32_t agentId, Vector2* out) {
    if (!AgAgentIsValid(agentId)) return 0;
    AgVector2 p{};
    AgAgentGetPosition2d(&p, agentId);
    *out = {p.x, p.y};
    return 1;
}

uint32_t pWorldAgentColour(uint32_t agentId) {
    // Opaque white stands if the lookup leaves the value unset.
    uint32_t colour = 0xFFFFFFFFu;
    AvGetAgentColor(&colour, agentId, 0);
    return colour;
}

void pWorldViewVector(Vector2* out) {
    Vector3 d{};
    GmCamGetViewVector(&d, 0);
    *out = {d.x, d.y};
}

// Fails while no map is loaded or its rectangle has no area. pMapPaint then returns early and the
// next paint asks again.
uint32_t pWorldMapRect(float out[4]) {
    if (!MapIsLoaded()) return 0;
    MapRect r{};
    MapGetRect(&r);
    // Written as a negated test so that a coordinate that is not a number fails as well.
    if (!(r.maxX > r.minX && r.maxY > r.minY)) return 0;
    out[0] = r.minX;
    out[1] = r.minY;
    out[2] = r.maxX;
    out[3] = r.maxY;
    return 1;
}

constexpr uint32_t kFileFill = 9153;

// The whole-map picture of the map's row (word 26) and the fill pattern.
void pWorldMapPictures(CompassDxtImage* picture, CompassDxtImage* fill) {
    *fill = CompassLoadDxt(kFileFill, true);
    const uint32_t mapId = MsCliGetMapId();
    // The id is checked against the table size before the row is fetched; an id beyond it simply
    // has no picture.
    const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
    if (row && row[26]) *picture = CompassLoadDxt(row[26], false);
}

// A tile of the current map's world map (word 1 of its row); a tile outside
// the world's grid, or one that is not 512 x 512 texels, has no image.
bool pWorldReadTile(int32_t tx, int32_t ty, CompassDxtImage* out) {
    const uint32_t world = MsCliGetMapWord1();
    // The negative test has to come first, because the comparisons with the grid cast the tile
    // numbers to unsigned.
    if (world >= 7 || tx < 0 || ty < 0) return false;
    const uint32_t* row = ConstWorldGet(world);
    if (!row || uint32_t(tx) >= row[1] || uint32_t(ty) >= row[2]) return false;
    *out =
        CompassLoadDxtNamed(ConstWorldMapGetTile(world, uint32_t(tx), uint32_t(ty)), false, true);
    if (!out->blocks.empty() &&
        (out->width != CCompassMap::TILE_SIDE || out->height != CCompassMap::TILE_SIDE)) {
        LogPrintfA(1, "Compass: a world map tile of %u x %u", out->width, out->height);
        *out = {};
    }
    return !out->blocks.empty();
}

// A map without a whole-map picture shows the world map's tiles over its grid rectangle.
CCompassMap::TileSource pWorldMapTiles(int32_t grid[4]) {
    const uint32_t mapId = MsCliGetMapId();
    const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
    // A null source tells pMapPaint not to set tiles: either the map is unknown or it has its own
    // picture in word 26.
    if (!row || row[26]) return nullptr;
    // An instance uses its own grid rectangle in words 22 to 25, any other map words 18 to 21.
    // pMarkerVisible makes the same choice, and the two must agree for markers and picture to
    // match.
    const uint32_t at = MsCliGetInstanceType() != 0 ? 22 : 18;
    for (uint32_t i = 0; i < 4; ++i) grid[i] = int32_t(row[at + i]);
    return pWorldReadTile;
}

// The entries are positional and follow the field order of CompassWorld.
const CompassWorld kRealWorld{pWorldFindAgents, pWorldAgentPosition, pWorldAgentColour,
                              pWorldViewVector, pWorldMapRect,       pWorldMapPictures,
                              pWorldMapTiles};
// The table in use, shared by all compasses; it is never null, since CompassSetWorld puts the real
// one back when given null.
const CompassWorld* g_compassWorld = &kRealWorld;
const CompassWorld& pWorld() { return *g_compassWorld; }

// ---- Drawing ------------------------------------------------------------------------

constexpr uint32_t kFileDot = 50465, kFileRing = 50466, kFileQuest = 111829;
constexpr uint32_t kFilePingDot = 50468, kFilePingRing = 49225;
constexpr uint32_t kFileFace[3] = {143016, 143015, 143017};
constexpr float kDotHalf = 0.0234375f;  // of the side

// The disc is round, so sizes are taken from the smaller side of its rectangle.
float pSide(const CompassRect& r) { return std::fmin(r.Width(), r.Height()); }

// Where a world point shows in frame units (y up), held inside the circle of
// the radius (of the side).
Vector3 pHeldAt(const CCompass& c, const CompassView& view, Vector2 world, float radius) {
    const CompassRect& r = c.canvas.Rect();
    const Vector2 q = CompassHoldInside(CompassToDisc(view, world), radius);
    return {(q.x + 0.5f) * r.Width() + r.left, c.height - ((q.y + 0.5f) * r.Height() + r.top), 0};
}

// The steps are written from the outside in: the model is scaled, then turned about its own
// origin, then moved to the point. Scaling before the translate call would scale the position too.
// The push and pop leave the shared world stack as it was found.
void pSetWorld(HHandle model, const Vector3& at, float scale, float angle = 0) {
    if (!model) return;
    const Vector3 axis{0, 0, 1};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &at);
    if (angle != 0) GrTransRotate(GR_STACK_WORLD, &axis, angle);
    GrTransScale(GR_STACK_WORLD, scale);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

// Texture slot 0 of a model: a translation by (tx, ty) and a scale of (sx, sy).
void pSetTexture(HHandle model, float tx, float ty, float sx, float sy) {
    if (!model) return;
    const Vector3 at{tx, ty, 0}, scale{sx, sy, 1};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransTranslate(GR_STACK_TEXTURE, &at);
    GrTransScale3(GR_STACK_TEXTURE, &scale);
    GrModelSetTexTransform(model, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// A texture slot turned with the view direction v around the image's middle:
// rows (v.y, v.x, 0, 0.5), (v.x, -v.y, 0, 0.5) and a scale of 0.5; v = (0, 1)
// leaves the image upright.
void pTurnTexture(HHandle model, uint32_t slot, Vector2 v) {
    // With v = (0, 1) and the scale of 0.5, coordinates from -1 to 1 become u = 0.5x + 0.5 and v =
    // 0.5 - 0.5y, so (-1, 1) reads the image's top left corner (0, 0) and (1, -1) the opposite
    // corner (1, 1).
    const float r0[4] = {v.y, v.x, 0, 0.5f}, r1[4] = {v.x, -v.y, 0, 0.5f}, r2[4] = {0, 0, 1, 0};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransMultiply(GR_STACK_TEXTURE, r0, r1, r2);
    GrTransScale(GR_STACK_TEXTURE, 0.5f);
    GrModelSetTexTransform(model, slot);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// Makes a model whose vertices are rewritten later by pWriteSet. The caller owns both the returned
// model and the set. On failure the result is 0 and *set holds no open handle, so pWriteSet skips
// it.
HHandle pDynamicModel(HHandle* set, uint32_t fileId, uint32_t textureFlags, uint32_t op,
                      uint32_t stageWord, uint32_t blend) {
    const HHandle t = CompassTextureFromFile(fileId, textureFlags);
    const HHandle m = CompassMaterial(t, op, stageWord, blend);
    HandleCloseSafe(t);
    if (!m) return 0;
    *set = GrDynasetCreate(GrFvfCode(COMPASS_VERTEX_FVF), 0);
    // A model needs a vertex group: start with one invisible quad.
    auto* v = static_cast<CompassVertex*>(GrDynasetLockVertices(*set, 4));
    for (uint32_t i = 0; i < 4; ++i) v[i] = {0, 0, 0, 0, 0, 0};
    const Vector3 lo{0, 0, 0}, hi{256, 256, 256};
    GrDynasetUnlockVertices(*set, &lo, &hi);
    static const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(GrDynasetLockIndices(*set, 6), kQuad, sizeof kQuad);
    GrDynasetUnlockIndices(*set);
    const HHandle model = GrModelCreate(1, set, &m, nullptr, nullptr);
    // The material's own handle is no longer needed once the model is built on it, just as the
    // texture's was dropped after the material.
    HandleClose(m);
    if (!model) {
        pClose(*set);
        return 0;
    }
    GrModelSetLayer(model, COMPASS_MODEL_LAYER);
    pSetWorld(model, {0, 0, 0}, 1);
    return model;
}

// Replaces the whole contents of a dynamic set. An empty list is written as one quad with its
// corners on a single point: it draws nothing, clears what the previous update left and still
// gives the model a vertex group.
void pWriteSet(HHandle set, const std::vector<CompassVertex>& v, const std::vector<uint16_t>& ix) {
    if (!set) return;
    static const CompassVertex kNone[4] = {};
    static const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};
    const bool empty = v.empty() || ix.empty();
    // The counts switch together with the data: 4 vertices and 6 indices for the hidden quad, else
    // the sizes of the two lists.
    const uint32_t n = empty ? 4u : uint32_t(v.size());
    auto* out = static_cast<CompassVertex*>(GrDynasetLockVertices(set, n));
    std::memcpy(out, empty ? kNone : v.data(), n * sizeof(CompassVertex));
    const Vector3 lo{0, 0, 0}, hi{256, 256, 256};
    GrDynasetUnlockVertices(set, &lo, &hi);
    const uint32_t ni = empty ? 6u : uint32_t(ix.size());
    uint16_t* to = GrDynasetLockIndices(set, ni);
    std::memcpy(to, empty ? kQuad : ix.data(), ni * sizeof(uint16_t));
    GrDynasetUnlockIndices(set);
}

// A quad of half size h around (x, y) (frame units, y up) over the texture
// rectangle (s0, t0)-(s1, t1).
void pQuad(std::vector<CompassVertex>* v, std::vector<uint16_t>* ix, float x, float y, float h,
           uint32_t colour, float s0, float t0, float s1, float t1) {
    // Indices are 16 bits wide and relative to the list, so several quads share one set. With 8
    // vertices present b is 8 and the new indices are 8, 10, 9, 9, 10, 11. The caller must keep
    // the list within 65536 vertices.
    const uint16_t b = uint16_t(v->size());
    // Corner order is top left, top right, bottom left, bottom right. The index pattern below
    // depends on it, and t0 goes with the upper edge because y grows upward here.
    v->push_back({x - h, y + h, 0, colour, s0, t0});
    v->push_back({x + h, y + h, 0, colour, s1, t0});
    v->push_back({x - h, y - h, 0, colour, s0, t1});
    v->push_back({x + h, y - h, 0, colour, s1, t1});
    for (uint16_t o : {0, 2, 1, 1, 2, 3}) ix->push_back(uint16_t(b + o));
}

// Models made at the first paint; archive images that are missing leave their model out.
void pMakeModels(CCompass& c) {
    if (c.painted) return;
    // Set before anything is loaded, so a model that could not be made is not tried again at each
    // paint.
    c.painted = true;
    c.dotModel = pDynamicModel(&c.dotSet, kFileDot, 32, 7, 482, 10);
    c.lineModel = pDynamicModel(&c.lineSet, kFileDot, 16, 4, 482, 4);
    static const float kUnit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    {
        const HHandle t = CompassTextureFromFile(kFileRing, 32);
        c.ring = CompassRectModel(t, kUnit, 1, 4, 2458, 11);
        HandleCloseSafe(t);
        if (c.ring) {
            const uint32_t yellow = 0xFFFFFF00u;
            GrModelSetColor(c.ring, &yellow);
            // Hidden until pDrawDots finds the target among the dots.
            GrModelSetVisible(c.ring, 0);
        }
    }
    {
        const HHandle t = CompassTextureFromFile(kFileQuest, 16);
        c.questModel = CompassRectModel(t, kUnit, 1, 7, 2458, 11);
        HandleCloseSafe(t);
        if (c.questModel) GrModelSetVisible(c.questModel, 0);
    }
    {
        // The face: stage 0 turns with the camera (texture slot 0), the others stay.
        HHandle* t = c.faceTextures;
        for (uint32_t i = 0; i < 3; ++i) t[i] = CompassTextureFromFile(kFileFace[i], 16);
        // The three images make one material, so a single missing texture leaves the compass
        // without a face, and the functions that place or add it skip the null handle.
        if (t[0] && t[1] && t[2]) {
            // The slots array gives the second image texture slot 0, which pFacePlace turns with
            // the view, and the first and third images slot 1, which is set once below and stays
            // put.
            const uint32_t ops[3] = {7, 7, 14}, words[3] = {2432, 2432, 1051008},
                           slots[3] = {1, 0, 1};
            const HHandle m = GrMatCreate(3, t, ops, words, nullptr, slots, COMPASS_MAT_FLAGS, 15);
            static const float kFace[4] = {0, 0, 1, 1};
            if (m) {
                c.face = GrBuildRectModel(kFace, 0, 0, m);
                HandleClose(m);
            }
            if (c.face) {
                GrModelSetLayer(c.face, COMPASS_MODEL_LAYER);
                pTurnTexture(c.face, 1, {0, 1});  // slot 1 stays as it is
            }
        }
    }
}

// The face shows once its three images are in the archive: a missing one's
// fallback (clear black) would cover the map with black.
bool pInArchive(uint32_t fileId) {
    return FileArchiveHasDefault() && FileStreamExists(nullptr, FileId(fileId), 0);
}

// Asked at each update as well as at paint, so the face can appear later in the session than the
// compass itself.
bool pFaceReady(const CCompass& c) {
    if (!c.face) return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (!pInArchive(kFileFace[i]) || !GrTextureIsValid(c.faceTextures[i])) return false;
    return true;
}

void pFacePlace(CCompass& c, const CompassView& view) {
    if (!c.face) return;
    const CompassRect& r = c.canvas.Rect();
    // The face covers the disc rectangle: its left-bottom corner in frame units (y up).
    pSetWorld(c.face, {r.left, c.height - r.bottom, 0}, r.Width());
    pTurnTexture(c.face, 0, view.dir);
}

// The agent dots of every pass in one set, the target ringed.
void pDrawDots(CCompass& c, uint32_t targetAgent) {
    const CompassRect& r = c.canvas.Rect();
    // A disc side of 256 gives a half size of 6, so a dot 12 units wide.
    const float h = pSide(r) * kDotHalf;
    std::vector<CompassVertex> v;
    std::vector<uint16_t> ix;
    bool ringed = false;
    for (const CompassDot& d : c.dots) {
        // 65536 vertices are 16384 dots; past that the 16 bit indices would wrap and point at
        // earlier quads.
        if (v.size() + 4 > 65536) break;
        uint32_t colour = g_compassWorld->agentColour(d.agentId);
        if (d.style == COMPASS_DOT_DIMMED) colour = CompassDimColour(colour);
        // The sheet holds two dot shapes side by side, and the second style reads the right one.
        const float s0 = d.style == COMPASS_DOT_SECOND ? 0.5f : 0.0f;
        const float x = d.pos.x + r.left, y = c.height - (d.pos.y + r.top);
        pQuad(&v, &ix, x, y, h, colour, s0, 0, s0 + 0.5f, 0.484375f);
        if (targetAgent && d.agentId == targetAgent && c.ring) {
            // The ring is a unit quad, so it becomes three half sizes wide: 18 around a dot of 12.
            // Its texture below takes the same half of the sheet as the dot it surrounds.
            pSetWorld(c.ring, {x, y, 0}, h * 3);
            pSetTexture(c.ring, s0, 0, 0.5f, 0.5f);
            ringed = true;
        }
    }
    pWriteSet(c.dotSet, v, ix);
    if (c.ring) GrModelSetVisible(c.ring, ringed ? 1 : 0);
}

// The canvas keeps the lines and CompassRibbonBuild makes strips of them in disc units; what is
// left here is the shift into the frame.
void pDrawLines(CCompass& c) {
    if (!c.lineSet) return;
    const CompassRect& r = c.canvas.Rect();
    std::vector<CompassVertex> v;
    std::vector<uint16_t> ix;
    CompassRibbonBuild(c.canvas.Drawn(), r.Width(), r.Height(), &v, &ix);
    // Disc units (y down) to frame units (y up).
    for (CompassVertex& p : v) {
        p.x += r.left;
        p.y = c.height - (p.y + r.top);
    }
    pWriteSet(c.lineSet, v, ix);
}

// Replaces the top byte of an ARGB colour: 0xFF112233 with alpha 128 gives 0x80112233. Values over
// 255 are held there so they cannot spill out of the byte.
uint32_t pWithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
}

// Pings: a dot at the point (on the circle of 0.375 when farther) and a ring
// whose texture grows from the point over the disc, pulsing once a second.
bool pDrawPings(CCompass& c, const CompassView& view) {
    bool changed = false;
    const CompassRect& r = c.canvas.Rect();
    const float side = pSide(r);
    // Pings still listed by the canvas move from c.pings to this map. What remains in c.pings
    // after the loop has ended and is closed.
    std::map<uint32_t, CCompass::PingModels> kept;
    for (const CCompassCanvas::Ping& p : c.canvas.Pings()) {
        CCompass::PingModels m{};
        auto it = c.pings.find(p.serial);
        if (it != c.pings.end()) {
            m = it->second;
            // Taken out of the old map at once: an entry left there would be closed below although
            // its models live on in kept.
            c.pings.erase(it);
        } else {
            static const float kUnit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            const HHandle dt = CompassTextureFromFile(kFilePingDot, 32);
            m.dot = CompassRectModel(dt, kUnit, 1, 4, 410, 0);
            HandleCloseSafe(dt);
            const HHandle rt = CompassTextureFromFile(kFilePingRing, 32);
            const HHandle rm = CompassMaterial(rt, 4, 2458, 0);
            HandleCloseSafe(rt);
            if (rm) {
                const Vector3 mid{r.Width() / 2, r.Height() / 2, 0};
                m.ring = GrBuildDiscModel(&mid, 16, COMPASS_DISC_RADIUS * side, 1, rm);
                HandleClose(rm);
                if (m.ring) GrModelSetLayer(m.ring, COMPASS_MODEL_LAYER);
            }
            // A hidden compass makes no noise. The sound is tied to making the models, so it plays
            // once per ping.
            if (FrIsShown(c.frame)) {
                char16_t name[16] = {};
                FileMakeName(FileId(kSoundPing), name);
                m.sound = SndPlay(name, 0);
            }
            changed = true;
        }
        // The phase restarts each second and the fade falls with its square: at an age of 1.5 the
        // phase is 0.5 and the fade 0.75, which turns an alpha of 255 into 191.
        const float phase = std::fmod(p.age, 1.0f), fade = 1 - phase * phase;
        const uint32_t a = p.colour >> 24;
        // An agent's ping doubles the texture scale, so its ring is drawn half as large as that of
        // a point ping.
        const float k = p.agentId ? 2.0f : 1.0f;
        if (m.ring) {
            const uint32_t colour = pWithAlpha(p.colour, uint32_t(std::floor(float(a) * fade)));
            GrModelSetColor(m.ring, &colour);
            pSetWorld(m.ring, {r.left, c.height - r.bottom, 0}, 1);
            // In the first second the ring grows to full size, later pulses reach 0.4 of it: 0.5
            // at age 0.5, but 0.2 at age 1.5. The lower bound keeps the division by s below from
            // meeting zero.
            const float s = std::fmax(0.001f, p.age > 1 ? phase * 0.4f : phase);
            // The ping's offset from the disc's middle in ranges, turned into the view in the next
            // step. Facing (0, 1), an offset of (0.5, 0) gives o = (-0.5, 0) and a texture shift
            // of -0.25.
            const Vector2 d{(p.world.x - view.centre.x) / COMPASS_RANGE,
                            (p.world.y - view.centre.y) / COMPASS_RANGE};
            const Vector2 o{d.y * view.dir.x - d.x * view.dir.y,
                            d.x * view.dir.x + d.y * view.dir.y};
            // The pair of half and back makes the scale work around the image's middle instead of
            // its corner; the shift comes last so that it is scaled as well.
            const Vector3 half{0.5f, 0.5f, 0}, back{-0.5f, -0.5f, 0},
                shift{o.x * 0.5f, o.y * 0.5f, 0};
            GrTransPush(GR_STACK_TEXTURE);
            GrTransIdentity(GR_STACK_TEXTURE);
            GrTransTranslate(GR_STACK_TEXTURE, &half);
            GrTransScale(GR_STACK_TEXTURE, k / s);
            GrTransTranslate(GR_STACK_TEXTURE, &back);
            GrTransTranslate(GR_STACK_TEXTURE, &shift);
            GrModelSetTexTransform(m.ring, 0);
            GrTransPop(GR_STACK_TEXTURE, 1);
        }
        if (m.dot) {
            pSetWorld(m.dot, pHeldAt(c, view, p.world, COMPASS_LINE_RADIUS), 19.2f);
            // The dot stays steady for two seconds and pulses with the ring's fade after that.
            const uint32_t alpha = p.age <= 2 ? a : uint32_t(std::floor(float(a) * fade));
            const uint32_t colour = pWithAlpha(p.colour, alpha);
            GrModelSetColor(m.dot, &colour);
        }
        kept[p.serial] = m;
    }
    // Only pings the canvas no longer lists are left here.
    for (auto& [serial, m] : c.pings) {
        pClose(m.dot);
        pClose(m.ring);
        pClose(m.sound);
        changed = true;
    }
    c.pings = std::move(kept);
    return changed;
}

// A null pose hides the marker. The model stays in its layer, so showing it again needs no
// repaint.
void pDrawQuest(CCompass& c, const CompassQuestPose* pose) {
    if (!c.questModel) return;
    GrModelSetVisible(c.questModel, pose ? 1 : 0);
    if (!pose) return;
    const CompassRect& r = c.canvas.Rect();
    const float side = pSide(r);
    // Inside the range the left half of the image, on the rim the right half.
    pSetTexture(c.questModel, pose->inside ? 0.0f : 0.5f, 0, 0.5f, 1);
    const uint32_t colour = pWithAlpha(0xFFFFFFFFu, pose->alpha);
    GrModelSetColor(c.questModel, &colour);
    // The turn is clockwise on a y-down disc: counter-clockwise here, where y grows upward.
    pSetWorld(c.questModel, {pose->pos.x + r.left, c.height - (pose->pos.y + r.top), 0},
              side * pose->pulse * 0.0625f, pose->rotation);
}

// The models into the frame's content layers.
void pAddContent(CCompass& c) {
    auto add = [&](HHandle h, uint32_t layer) {
        if (!h) return;
        HFrModel item = h;
        FrContentAddItems(c.frame, 1, &item, layer);
    };
    add(c.lineModel, 4);
    for (auto& [serial, m] : c.pings) {
        add(m.ring, 8);
        add(m.dot, 8);
    }
    // Recorded at this point because pUpdate repaints as soon as the answer differs from it.
    c.faceShown = pFaceReady(c);
    if (c.faceShown) add(c.face, 5);
    add(c.disc, 4);
    add(c.dotModel, 4);
    add(c.ring, 4);
    add(c.questModel, 8);
    for (const CCompass::Flag& f : c.flags) add(f.model, 8);
    for (const CCompass::MarkerPage& p : c.markerPages) add(p.model, 9);
}

// The map picture: a black disc until the first texture is made over the
// texel window; the disc's texture transform turns the picture with the view.
void pMapPaint(CCompass& c, float height) {
    // A new map (another rectangle) starts the picture afresh.
    float rect[4];
    if (!g_compassWorld->mapRect(rect)) return;
    // Compared byte by byte. The rectangle is the sole sign of a new map here, so the picture is
    // rebuilt when it changes and kept across ordinary repaints.
    if (!c.map || std::memcmp(rect, c.mapRect, sizeof rect) != 0) {
        std::memcpy(c.mapRect, rect, sizeof rect);
        CompassDxtImage picture, fill;
        g_compassWorld->mapPictures(&picture, &fill);
        c.map = std::make_unique<CCompassMap>(rect, std::move(picture), std::move(fill));
        int32_t grid[4] = {};
        if (g_compassWorld->mapTiles)
            if (const CCompassMap::TileSource tiles = g_compassWorld->mapTiles(grid))
                c.map->SetTiles(grid, tiles);
        // A new map starts its picture on a black disc again.
        pClose(c.disc);
    }
    if (!c.disc) {
        const uint8_t black[4] = {0, 0, 0, 255};
        const HHandle m = GrMatCreateSolidColor(black, 0x3E0, 0);
        const Vector3 zero{0, 0, 0};
        // Built around the origin with its radius as a fraction of the side; the transform at the
        // end brings it to size.
        c.disc = GrBuildDiscModel(&zero, 16, COMPASS_DISC_RADIUS, 0, m);
        HandleClose(m);
        if (!c.disc) return;
        GrModelSetLayer(c.disc, 6);
    }
    // The disc's middle in frame units, which grow upward.
    const CompassRect& d = c.canvas.Rect();
    const float side = std::fmin(d.Width(), d.Height());
    // The scale is the side, the position the rectangle's middle. A 200 x 200 rectangle at the top
    // left of a frame 220 high puts it at (100, 120).
    const Vector3 scale{side, side, 1},
        at{d.left + d.Width() / 2, height - (d.top + d.Height() / 2), 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScaleTranslate(GR_STACK_WORLD, &scale, &at);
    GrModelSetTransform(c.disc, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

void pMapUpdate(CCompass& c, const CompassView& view) {
    if (!c.map || !c.disc) return;
    // Update reports whether the texel window has new contents, and just then a texture is made
    // from the blocks. The new material replaces the one on the disc's part 0, which covers the
    // black disc of a fresh map as well.
    if (c.map->Update(view.centre)) {
        const uint32_t size[2] = {COMPASS_MAP_SIZE, COMPASS_MAP_SIZE};
        const void* table[2] = {c.map->Blocks(), nullptr};
        const HHandle tex = GrTextureCreate(table, IMG_FORMAT_DXT1, size, 1, 16);
        const uint32_t op = 0, stage = 3584;
        const HHandle m = GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, 0x3E0, 0);
        GrModelSetPartMaterial(c.disc, 0, m);
        HandleClose(m);
        HandleClose(tex);
    }
    // Set on each pass even without a new texture, because the centre and the view direction move
    // on within the same window.
    float rows[2][4], scale = 1;
    c.map->TextureTransform(view.centre, view.dir, rows, &scale);
    const float row2[4] = {0, 0, 1, 0};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransMultiply(GR_STACK_TEXTURE, rows[0], rows[1], row2);
    GrTransScale(GR_STACK_TEXTURE, scale);
    GrModelSetTexTransform(c.disc, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

// ---- Map markers ------------------------------------------------------------------------

// Whether a marker may show: its flags, then the explored cell under it unless
// the whole map counts as revealed.
bool pMarkerVisible(const CompassMarkerRecord& m) {
    const CharCliGridSize* grid = CharCliGetMapCellGridSize();
    const uint32_t gridWidth = grid ? grid->width : 0, gridHeight = grid ? grid->height : 0;
    // The grid point under the marker: the map's grid rectangle (in an
    // instance words 22-25 of its row, else 18-21) over the map rectangle.
    float gx = 0, gy = 0, rect[4];
    // Without a map row or a loaded map the grid point stays (0, 0).
    const uint32_t mapId = MsCliGetMapId();
    const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
    if (row && pWorld().mapRect(rect)) {
        const uint32_t at = MsCliGetInstanceType() != 0 ? 22 : 18;
        const uint32_t x0 = row[at], y0 = row[at + 1], x1 = row[at + 2], y1 = row[at + 3];
        gx = float(x0);
        gy = float(y0);
        if (x1 > x0 && y1 > y0) {
            // A grid cell is 96 world units wide. With the left edge at -9600, a marker at x = 0
            // and x0 = 10 the column is 100 + 10 = 110. Rows count down from the upper edge, so y
            // is subtracted from rect[3].
            gx = (m.world.x - rect[0]) / 96 + float(x0);
            gy = (rect[3] - m.world.y) / 96 + float(y0);
        }
    }
    // An empty bit array is passed on as a null pointer with a count of 0.
    const Array<uint32_t>* bits = CharCliGetMapCellBits();
    const bool explored = CompassMarkerCellExplored(gx, gy, gridWidth, gridHeight,
                                                    bits && bits->Count() ? bits->Data() : nullptr,
                                                    bits ? bits->Count() : 0);
    return CompassMarkerVisible(m.flags, CompassIsLocalMapMode() != 0, gridWidth, explored);
}

CompassMarkerRecord pMarkerRecord(const CharCliMarker& m) {
    return {m.id, {m.x, m.y}, m.teamColour, m.flags, m.iconFile};
}

// The icon page of a slot, made when first needed: an empty lockable texture
// under an alpha-blended material and a dynamic set holding one hidden quad.
CCompass::MarkerPage* pMarkerPage(CCompass& c, uint32_t page) {
    // Pages are made in order up to the one asked for, so a page's index always equals slot / 16.
    // Growing the vector can move it: do not hold a returned pointer across another call.
    while (c.markerPages.size() <= page) {
        CCompass::MarkerPage p;
        const uint32_t size[2] = {COMPASS_MARKER_PAGE_PIXELS, COMPASS_MARKER_PAGE_PIXELS};
        p.texture = GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 112);
        const HHandle m = CompassMaterial(p.texture, 7, 482, 11);
        if (m) {
            p.set = GrDynasetCreate(GrFvfCode(COMPASS_VERTEX_FVF), 0);
            // Fills the set before the model is created, since a model needs a vertex group.
            pWriteSet(p.set, {}, {});
            p.model = p.set ? GrModelCreate(1, &p.set, &m, nullptr, nullptr) : nullptr;
            HandleClose(m);
        }
        if (p.model) {
            GrModelSetLayer(p.model, COMPASS_MODEL_LAYER);
            pSetWorld(p.model, {0, 0, 0}, 1);
        }
        // Stored even when its model failed. That keeps the numbering intact, and the null result
        // below tells the caller to skip the page.
        c.markerPages.push_back(p);
    }
    CCompass::MarkerPage& p = c.markerPages[page];
    return p.model ? &p : nullptr;
}

// Copies the marker's icon into its slot's cell once, tinted by its team colour.
void pMarkerIcon(CCompass& c, const CCompassMarkers::Entry& e) {
    const uint32_t slot = e.iconSlot;
    // The test for no slot must come before the resize: 0xFFFFFFFF + 1 wraps to 0 and the write
    // after it would miss the vector.
    if (slot == 0xFFFFFFFFu || (slot < c.markerIcons.size() && c.markerIcons[slot])) return;
    if (c.markerIcons.size() <= slot) c.markerIcons.resize(slot + 1, false);
    // Marked before the copy is tried, so an icon that cannot be loaded is not read from the
    // archive again at each marker event.
    c.markerIcons[slot] = true;
    CCompass::MarkerPage* page = pMarkerPage(c, slot / COMPASS_MARKER_PAGE_SLOTS);
    if (!page || !e.record.iconFile) return;
    char16_t name[16] = {};
    FileMakeName(FileId(e.record.iconFile), name);
    const HHandle icon = GrTextureCreateFromFile(name, 112);
    if (!icon) return;
    // Team colour 0 leaves the icon in its own colours, as does a team without a tint.
    if (e.record.teamColour)
        if (const ConstTint* t = ConstColorGetTeamTint(e.record.teamColour))
            GrTextureAdjustColor(icon, t->brightness, t->contrast, t->hue, t->saturation, t->value);
    uint32_t cell[2];
    CompassMarkerIconCell(slot, cell);
    const uint32_t rect[4] = {0, 0, COMPASS_MARKER_ICON_PIXELS, COMPASS_MARKER_ICON_PIXELS};
    GrTextureCopyRect(page->texture, icon, cell, rect, 0, 0);
    HandleClose(icon);
}

void pMarkerAdd(CCompass& c, const CompassMarkerRecord& record) {
    c.markers.Add(record);
    // The store decides on the icon slot, so the entry is read back after Add instead of using the
    // record.
    const auto it = c.markers.Entries().find(record.id);
    if (it != c.markers.Entries().end()) pMarkerIcon(c, it->second);
}

// The placed markers as quads of half size side / 16 on their slots' pages.
void pDrawMarkers(CCompass& c) {
    const CompassRect& r = c.canvas.Rect();
    const float h = std::fmin(r.Width(), r.Height()) / 16;
    // One vertex list per page. All lists are written at the end, the empty ones too, so markers
    // that were hidden or removed vanish from their page.
    std::vector<std::vector<CompassVertex>> v(c.markerPages.size());
    std::vector<std::vector<uint16_t>> ix(c.markerPages.size());
    for (const auto& [id, e] : c.markers.Entries()) {
        const uint32_t page = e.iconSlot / COMPASS_MARKER_PAGE_SLOTS;
        if (!e.visible || !e.placed || e.iconSlot == 0xFFFFFFFFu || page >= v.size()) continue;
        uint32_t cell[2];
        CompassMarkerIconCell(e.iconSlot, cell);
        // An icon covers a quarter of the page each way: a cell at pixel (64, 32) starts at s =
        // 0.5, t = 0.25.
        const float s0 = float(cell[0]) / COMPASS_MARKER_PAGE_PIXELS,
                    t0 = float(cell[1]) / COMPASS_MARKER_PAGE_PIXELS;
        pQuad(&v[page], &ix[page], e.pos.x, c.height - e.pos.y, h, pWithAlpha(0xFFFFFFFFu, e.alpha),
              s0, t0, s0 + 0.25f, t0 + 0.25f);
    }
    for (size_t p = 0; p < c.markerPages.size(); ++p) pWriteSet(c.markerPages[p].set, v[p], ix[p]);
}

void pMarkersFromClient(CCompass& c) {
    uint32_t cursor = 0;
    CharCliMarker m{};
    while (CharCliMarkerEnum(&cursor, &m)) pMarkerAdd(c, pMarkerRecord(m));
}

// ---- Flags on the compass ------------------------------------------------------------

constexpr uint32_t kFileFlags = 256682;

// The flag image of a slot: cells 0-3 the slots' flags, 4-7 the same standing
// on a marker, 32 x 32 each on the 128 x 64 sheet.
HHandle pFlagModel(uint32_t slot, bool onMarker) {
    const HHandle t = CompassTextureFromFile(kFileFlags, COMPASS_SHEET_TEXTURE_FLAGS);
    const HHandle m = CompassMaterial(t, COMPASS_SHEET_STAGE_OP, COMPASS_SHEET_STAGE_WORD, 0);
    HandleCloseSafe(t);
    if (!m) return nullptr;
    // Slot 2 uses cell 2 when free standing and cell 6 on a marker.
    const uint32_t cell = slot + (onMarker ? 4 : 0);
    float uv[4];
    CompassSheetCellUv(cell, 32, 32, 128, 64, uv);
    const float u = uv[0], v = uv[1], w = uv[2] - uv[0], h = uv[3] - uv[1];
    struct V {
        float x, y, z, u, v;
    };
    const V verts[4] = {{-0.5f, 0.5f, 0, u, v},
                        {-0.5f, -0.5f, 0, u, v + h},
                        {0.5f, 0.5f, 0, u + w, v},
                        {0.5f, -0.5f, 0, u + w, v + h}};
    // These corners run top left, bottom left, top right, bottom right, unlike those in pQuad, so
    // the two index patterns cannot be exchanged.
    static const uint16_t kIndices[6] = {0, 2, 3, 0, 3, 1};
    const HHandle g = GrGeosetCreate(4, GrFvfCode(257), verts, 6, kIndices, 0);
    const HHandle model = g ? GrModelCreate(1, &g, &m, nullptr, nullptr) : nullptr;
    HandleCloseSafe(g);
    HandleClose(m);
    if (model) GrModelSetLayer(model, COMPASS_MODEL_LAYER);
    return model;
}

// The client marks an unset flag by infinity in both coordinates.
bool pNoFlag(float x, float y) { return std::isinf(x) && std::isinf(y); }

// The slot of a hero's agent among the first three active heroes; 4 for others.
uint32_t pHeroSlot(uint32_t agentId) {
    uint32_t cursor = 0, n = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
        // The count includes the hero at hand: the third active hero returns 3, and a fourth ends
        // the search with no slot.
        if (++n > 3) break;
        if (h->agentId == agentId) return n;
    }
    return kSlotNone;
}

// Shows or moves a slot's flag. tellWorld is false for flags the world view already has: they get
// no placement there, no sound and no repaint request.
void pShowFlag(CCompass& c, uint32_t slot, float x, float y, bool tellWorld, uint32_t plane = 0) {
    ASSERTMSG(slot < kSlotNone, "CompassCanvas: a flag slot past 3");
    CCompass::Flag& f = c.flags[slot];
    // A flag that is merely moved keeps its model.
    if (!f.model) f.model = pFlagModel(slot, false);
    f.world = {x, y};
    f.shown = true;
    if (tellWorld) {
        const MapPoint at{x, y, plane};
        AvFlagPlace(slot, &at);
        pUiSound(kSoundFlagPlaced);
        FrInvalidate(c.frame);  // the flags found at the first paint join it at once
    }
}

// Removes the flag from the world view too. The repaint rebuilds the layers without the closed
// model.
void pHideFlag(CCompass& c, uint32_t slot) {
    ASSERTMSG(slot < kSlotNone, "CompassCanvas: a flag slot past 3");
    AvFlagRemove(slot);
    pClose(c.flags[slot].model);
    c.flags[slot].shown = false;
    FrInvalidate(c.frame);
}

// The flags already set when the compass is made (the world view has them).
void pFlagsFromClients(CCompass& c) {
    CharCliPartyFlag party{};
    CharCliGetPartyFlag(&party);
    if (!pNoFlag(party.x, party.y)) pShowFlag(c, 0, party.x, party.y, false);
    uint32_t cursor = 0, n = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
        if (++n > 3) break;
        if (!pNoFlag(h->flagX, h->flagY)) pShowFlag(c, n, h->flagX, h->flagY, false);
    }
}

// A flag event from the character client: {agent (0: the party), x, y, plane}.
void pFlagEvent(CCompass& c, uint32_t agentId, float x, float y, uint32_t plane) {
    const uint32_t slot = agentId ? pHeroSlot(agentId) : 0;
    // Heroes beyond the third have no button or flag here, and their events are ignored.
    if (slot == kSlotNone) return;
    // Removal needs infinite coordinates and plane 0 together. The shown test keeps a repeated
    // removal from reaching the world view.
    if (pNoFlag(x, y) && plane == 0) {
        if (c.flags[slot].shown) pHideFlag(c, slot);
    } else {
        pShowFlag(c, slot, x, y, true, plane);
    }
}

// Each flag at its compass point, held on the rim when farther.
void pDrawFlags(CCompass& c, const CompassView& view) {
    const CompassRect& r = c.canvas.Rect();
    const float side = pSide(r);
    for (CCompass::Flag& f : c.flags) {
        if (!f.model) continue;
        // An eighth of the side: 32 units on a disc of 256.
        pSetWorld(f.model, pHeldAt(c, view, f.world, COMPASS_DISC_RADIUS), side * 32 / 256);
    }
}

// ---- The hero flag buttons and the flag being placed ------------------------------------

constexpr uint32_t kFileButtons = 256681, kFileButtonRing = 256680;
constexpr uint32_t kTimerArm = 0;
// Seconds a flag key waits before it arms, and so also the window for the second press.
constexpr float kArmDelay = 0.2f;

// The buttons' square is the compass side from the top of the frame (y down).
float pButtonSide(const CCompass& c) { return pSide(c.canvas.Rect()); }

CompassSlots pSlots(const CCompass& c) { return CompassSlotsNow(c.armedSlot); }

void pArm(CCompass& c, uint32_t slot) {
    // Arming the same slot again does nothing, which spares a repaint.
    if (c.armedSlot == slot) return;
    c.armedSlot = slot;
    FrInvalidate(c.frame);
}

void pDisarm(CCompass& c) { pArm(c, kSlotNone); }

// Happens once and is not undone: from then on c.buttons stays true, and the handlers that depend
// on it take hover, keys and drops on the buttons.
void pMakeButtons(CCompass& c) {
    if (c.buttons) return;
    c.buttons = true;
    c.buttonTexture = CompassTextureFromFile(kFileButtons, COMPASS_SHEET_TEXTURE_FLAGS);
    const HHandle t = CompassTextureFromFile(kFileButtonRing, 16);
    static const float kSquare[4] = {0, 0, 1, 1};
    c.buttonRing = CompassRectModel(t, kSquare, 0, 7, 2432, 15);
    HandleCloseSafe(t);
    if (c.buttonRing) {
        pTurnTexture(c.buttonRing, 0, {0, 1});
    }
}

// One button: the cell of the 256 x 512 sheet of 64 x 64 cells over a
// rectangle {left, top, right, bottom} of the buttons' square (y down).
void pAddButton(CCompass& c, uint32_t cell, const float rect[4], uint32_t layer) {
    // Without the sheet there is nothing to cut a button from, so the buttons are left out.
    if (!c.buttonTexture) return;
    float uv[4];
    CompassSheetCellUv(cell, 64, 64, 256, 512, uv);
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    // The rectangle counts from the top of the frame: with a height of 220 a top of 10 becomes y =
    // 210. The vertices are thus final frame positions and the model needs no move of its own.
    const float top = c.height - rect[1], bottom = c.height - rect[3];
    struct V {
        float x, y, z, u, v;
    };
    const V v[4] = {{rect[0], top, 0, u0, v0},
                    {rect[2], top, 0, u1, v0},
                    {rect[0], bottom, 0, u0, v1},
                    {rect[2], bottom, 0, u1, v1}};
    static const uint16_t kIndices[6] = {0, 2, 1, 1, 2, 3};
    const HHandle m =
        CompassMaterial(c.buttonTexture, COMPASS_SHEET_STAGE_OP, COMPASS_SHEET_STAGE_WORD, 0);
    if (!m) return;
    const HHandle g = GrGeosetCreate(4, GrFvfCode(257), v, 6, kIndices, 0);
    const HHandle model = g ? GrModelCreate(1, &g, &m, nullptr, nullptr) : nullptr;
    HandleCloseSafe(g);
    HandleClose(m);
    if (!model) return;
    GrModelSetLayer(model, COMPASS_MODEL_LAYER);
    pSetWorld(model, {0, 0, 0}, 1);
    HFrModel item = model;
    FrContentAddItems(c.frame, 1, &item, layer);
    HandleClose(model);  // the layer holds its own reference
}

void pPaintButtons(CCompass& c) {
    if (!c.buttons) return;
    const float side = pButtonSide(c);
    // Like the face, the ring behind the buttons waits for its image.
    if (c.buttonRing && pInArchive(kFileButtonRing)) {
        // The ring model is a unit square from its lower left corner, so it starts one side below
        // the top of the frame.
        pSetWorld(c.buttonRing, {0, c.height - side, 0}, side);
        HFrModel item = c.buttonRing;
        FrContentAddItems(c.frame, 1, &item, 4);
    }
    const CompassSlots s = pSlots(c);
    float r[4];
    for (uint32_t i = 0; i < 4; ++i) {
        CompassAIControlButtonRect(i, side, r);
        pAddButton(c, CompassAIControlCell(i, s, c.hoverSlot), r, 5);
    }
    CompassAIControlClearRect(side, r);
    pAddButton(c, CompassAIControlClearCell(s, c.clearHover), r, 2);
}

// The buttons' tip: the clear-all button, a placed flag, the party's button
// (by party flag 7) or the hero's button naming the hero; none elsewhere.
void pButtonTip(CCompass& c) {
    // 0 is the clear button, 1 a placed flag, 2 and 3 the party's button, 4 to 6 the heroes'
    // buttons and 7 no tip. Hovering hero slot 2 without a flag gives 5.
    uint32_t index = 7;
    if (c.clearHover) {
        index = 0;
    } else if (c.hoverSlot < kSlotNone) {
        const CompassSlots s = pSlots(c);
        if (s.placed[c.hoverSlot])
            index = 1;
        else if (c.hoverSlot == 0)
            index = PyCliIsFlag7() ? 3 : 2;
        else
            index = 3 + c.hoverSlot;
    }
    if (index == 7) {
        // Cleared only if a button tip was up: a marker's label uses the same frame tip and must
        // survive this call.
        if (c.tipState != 7) FrClearTip(c.frame);
        c.tipState = 7;
        return;
    }
    // Nothing to do while the right tip is still up. If the frame has lost it in the meantime it
    // is set again.
    if (index == c.tipState && FrHasTip(c.frame)) return;
    static const uint32_t kTexts[4] = {24, 51741, 50495, 51766};
    EncodedText text = nullptr;
    if (index < 4) {
        text = TextEncodeId(kTexts[index]);
    } else {
        // The index is turned back into the slot: 5 - 3 = 2. A hero whose name is not known yet
        // gets an empty one.
        const char16_t* name = CharCliAgentGetName(CompassHeroAgent(index - 3));
        text = TextEncodeFmt(50496, TEXT_PARAM_TEXT1, name ? name : u"", TEXT_PARAM_END);
    }
    c.tipState = index;
    if (!text) return;
    // The length is in bytes and includes the terminator: a text of 5 characters passes 12.
    FrSetTip(c.frame, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
    FrSize size{};
    FrGetGeometry(c.frame, nullptr, &size, nullptr, nullptr);
    const FrPoint origin = FrMapPoint(c.frame, {0, 0}, 0);
    const CompassTipPlace p =
        CompassAIControlTipPlacement(origin.x, FrRectGetScreen().width, size.width, size.height);
    FrSetTipPlacement(c.frame, p.anchor, p.align, {p.x, p.y});
}

// The marker tip while a flag is dragged over the compass: the label of the
// marker under the point, which the markers draw highlighted.
void pMarkerTipClear(CCompass& c) {
    if (c.tipMarker) FrClearTip(c.frame);
    c.tipMarker = 0;
    // The highlight is reset even without a tip, because a marker without a label is highlighted
    // too.
    c.markers.SetHighlighted(0);
}

void pMarkerTip(CCompass& c, Vector2 point) {
    Vector2 at{0, 0};
    const uint32_t picked = c.markers.Pick(point, &at);
    if (!picked) {
        pMarkerTipClear(c);
        return;
    }
    c.markers.SetHighlighted(picked);
    if (picked == c.tipMarker) return;
    // Remembered before the label is looked up, so a marker without one is not asked for again
    // while the drag stays on it.
    c.tipMarker = picked;
    CharCliMarker m{};
    if (!CharCliMarkerGet(picked, &m) || !m.label) {
        FrClearTip(c.frame);
        return;
    }
    FrSetTip(c.frame, 0, UiTipText, m.label, (StrLenW(m.label) + 1) * sizeof(char16_t));
    const FrPoint origin = FrMapPoint(c.frame, {0, 0}, 0);
    const FrSize screen = FrRectGetScreen();
    // The half of the screen that holds the compass picks the side for the label. On a 1920 x 1080
    // screen an origin of (1600, 200) is right and upper: the offset is (-12, 12) and the place 5.
    const bool right = screen.width / 2 <= origin.x, upper = screen.height / 2 >= origin.y;
    const float dx = right ? -12.0f : 12.0f, dy = upper ? 12.0f : -12.0f;
    const uint32_t place = upper ? (right ? 5u : 3u) : (right ? 12u : 10u);
    FrSetTipPlacement(c.frame, 3, place, {at.x + dx, c.height - at.y + dy});
}

void pHover(CCompass& c, Vector2 point) {
    if (!c.buttons) return;
    const CompassSlots s = pSlots(c);
    const CompassButtonHit hit = CompassAIControlClassify(point, pButtonSide(c), s);
    // A refused point leaves the last hover as it is.
    if (hit.refused) return;
    // Mouse moves within one button stop here; a change repaints the buttons and swaps the tip.
    if (hit.slot != c.hoverSlot || hit.clearAll != c.clearHover) {
        c.hoverSlot = hit.slot;
        c.clearHover = hit.clearAll;
        FrInvalidate(c.frame);
        pButtonTip(c);
    }
}

void pLeave(CCompass& c) {
    if (c.hoverSlot == kSlotNone && !c.clearHover) return;
    c.hoverSlot = kSlotNone;
    c.clearHover = false;
    FrInvalidate(c.frame);
    pButtonTip(c);
}

// Tells whether a point belongs to the buttons. The hit test is also told whether one is hovered.
// The client hit test and the mouse press both ask this, so a press on a button does not begin a
// line.
bool pButtonsTake(const CCompass& c, Vector2 point) {
    return c.buttons &&
           CompassAIControlHitTest(point, pButtonSide(c), c.hoverSlot != kSlotNone || c.clearHover);
}

// The armed flag at a point of the disc: the world point under it, plane 0.
void pPlaceArmedAt(CCompass& c, Vector2 point) {
    // A point off the disc asks for nothing, and the caller's disarm then simply puts the flag
    // back.
    if (c.armedSlot == kSlotNone || !CompassInDisc(c.canvas.Rect(), point)) return;
    // Sends a request and draws nothing: the flag appears when the client's event reaches
    // pFlagEvent.
    const Vector2 at = CompassFromFrame(pInverseView(), c.canvas.Rect(), point);
    CompassRequestFlag(c.armedSlot, at.x, at.y, 0);
}

// Class message 68: a flag key. One press arms the slot after 0.2 s (and
// starts the flag's drag); a second press within it clears a set flag.
void pArmByKey(CCompass& c, uint32_t slot) {
    ASSERTMSG(slot <= kSlotNone, "Compass: a flag slot past 4");
    if (!c.buttons) return;
    // Slot 4 takes everything back: the timer, a running drag and a press still waiting.
    if (slot == kSlotNone) {
        FrKillTimer(c.frame, kTimerArm);
        if (c.armedSlot != kSlotNone) {
            pDisarm(c);
            FrCancelDrag();
        }
        c.pendingSlot = kSlotNone;
        return;
    }
    // A slot that is not available now is ignored, and a press already waiting for another slot
    // stays in force.
    if (!pSlots(c).available[slot]) return;
    FrKillTimer(c.frame, kTimerArm);
    // A first press, or one for another slot, starts the delay afresh. The slot is armed when the
    // timer fires.
    if (c.pendingSlot != slot) {
        FrSetTimer(c.frame, kTimerArm, kArmDelay);
        c.pendingSlot = slot;
        return;
    }
    // The second press came in time. A set flag is cleared; with none set the double press just
    // ends, and since the timer is gone nothing is armed either.
    if (CompassFlagIsSet(slot)) {
        CompassClearFlags(slot);
        pDisarm(c);
        FrCancelDrag();
    }
    c.pendingSlot = kSlotNone;
}

void pArmTimer(CCompass& c) {
    // Stopped at once, so that one key press arms once.
    FrKillTimer(c.frame, kTimerArm);
    if (c.pendingSlot == kSlotNone) return;
    // Pressing the key of the slot already in hand puts the flag back.
    if (c.armedSlot == c.pendingSlot) {
        pDisarm(c);
        FrCancelDrag();
    } else {
        // With another slot armed the drag is already running and just changes its flag, so a new
        // one is started only from nothing.
        if (c.armedSlot == kSlotNone) c.startDrag = true;
        pArm(c, c.pendingSlot);
    }
    c.pendingSlot = kSlotNone;
}

// Runs for each mouse release with a known position. A flag key still waiting is dropped first, so
// that its timer cannot fire after the click.
void pButtonRelease(CCompass& c, Vector2 point) {
    c.pendingSlot = kSlotNone;
    FrKillTimer(c.frame, kTimerArm);
    if (!c.buttons) return;
    const CompassButtonHit hit = CompassAIControlClassify(point, pButtonSide(c), pSlots(c));
    if (!hit.refused) {
        if (hit.clearAll)
            CompassClearFlags(COMPASS_SLOT_NONE);
        else if (hit.slot == kSlotNone)
            FrCancelDrag();
        else if (c.armedSlot == kSlotNone)
            c.startDrag = true;
    }
    // The slot hit becomes the armed one. A release off the buttons gives no slot and disarms, as
    // does a refused point.
    pArm(c, hit.refused ? kSlotNone : hit.slot);
}

// Ends a flag drag. The armed slot is needed to place the flag, so disarming comes last. Without
// buttons the point is taken on the disc alone.
void pDrop(CCompass& c, Vector2 point, bool dbl) {
    if (!c.buttons) {
        pPlaceArmedAt(c, point);
        pDisarm(c);
        return;
    }
    const CompassButtonHit hit = CompassAIControlClassify(point, pButtonSide(c), pSlots(c));
    if (!hit.refused) {
        // A double click on a slot's button clears that slot's flag.
        if (dbl) {
            if (hit.slot != kSlotNone) CompassClearFlags(hit.slot);
        } else if (hit.clearAll) {
            CompassClearFlags(COMPASS_SLOT_NONE);
        } else if (hit.slot == kSlotNone) {
            // A flag dropped on a marker stands exactly at the marker.
            CharCliMarker m{};
            const uint32_t marker = c.markers.Pick(point);
            if (marker && c.armedSlot != kSlotNone && CharCliMarkerGet(marker, &m))
                CompassRequestFlag(c.armedSlot, m.x, m.y, 0);
            else if (!marker)
                pPlaceArmedAt(c, point);
        } else if (hit.slot != c.armedSlot) {
            // Dropped on another button: that slot's flag is taken up instead.
            c.startDrag = true;
            pArm(c, hit.slot);
            // Returns before the disarm, which would drop the slot just taken up.
            return;
        }
    }
    pDisarm(c);
}

// Moves everything to the present state. Centre and direction are settled first and the same view
// then goes to each part, so map, dots, lines, markers and flags agree. A paint calls it with dt 0
// to place models just made.
void pUpdate(CCompass& c, float dt) {
    if (c.startDrag) {
        // The armed flag follows the mouse until it is dropped (at the next press).
        FrDragStart(c.frame, 0, FR_DRAG_STICKY, 0, nullptr, 0);
        FrInvalidate(c.frame);
        c.startDrag = false;
    }
    const uint32_t focus = AvGetFocusAgent();
    Vector2 at;
    // Without a valid focus agent the active marker becomes the centre. If there is neither, the
    // last target stays, so the map does not jump to the origin.
    if (focus && pAgentPosition(focus, &at)) {
        c.targetCentre = at;
    } else if (const uint32_t markerId = AvGetActiveMarker()) {
        CharCliMarker marker{};
        if (CharCliMarkerGet(markerId, &marker)) c.targetCentre = {marker.x, marker.y};
    }
    if (MsCliIsObserving()) {
        // A critically damped spring: the centre glides to the target without overshooting.
        SmoothValue x{c.smoothTime, c.centre.x, c.targetCentre.x, c.centreVelocity.x};
        SmoothValue y{c.smoothTime, c.centre.y, c.targetCentre.y, c.centreVelocity.y};
        SmoothDampStep(&x, dt);
        SmoothDampStep(&y, dt);
        c.centre = {x.current, y.current};
        c.centreVelocity = {x.velocity, y.velocity};
    } else {
        c.centre = c.targetCentre;
    }
    pViewDir(&c.viewDir);
    const CompassView view{c.centre, c.viewDir};
    c.canvas.Update(view, TimeGetMs(), pAgentPosition);
    pMapUpdate(c, view);
    c.dots = CompassTargetCollectDots(view, c.canvas.Rect(), g_compassWorld->findAgents,
                                      g_compassWorld->agentPosition);
    // While observing, the ring goes to the agent being watched instead of the player's target.
    pDrawDots(c, MsCliIsObserving() ? AvGetFocusAgent() : AvGetTarget());
    pDrawLines(c);
    pFacePlace(c, view);
    c.markers.Update(view);
    pDrawMarkers(c);
    pDrawFlags(c, view);
    // An image that arrived after the last paint is noticed here, and the repaint adds the face.
    if (pFaceReady(c) != c.faceShown) FrInvalidate(c.frame);
    if (pDrawPings(c, view)) FrInvalidate(c.frame);
    // The model stays in its layer after the quest marker is cleared, so it has to be hidden
    // explicitly.
    if (!c.quest.shown) pDrawQuest(c, nullptr);
    if (c.quest.shown) {
        const CompassRect& r = c.canvas.Rect();
        const float side = std::fmin(r.Width(), r.Height());
        const CompassQuestPose pose = CompassQuestMarkerUpdate(&c.quest, view, side, dt);
        pDrawQuest(c, &pose);
        // The burst follows the marker (frame coordinates grow upward).
        if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect))
            FrSetPosition(e, {pose.pos.x - 32.5f, c.height - (pose.pos.y + r.top) - 32.5f},
                          {kQuestEffectSide, kQuestEffectSide});
    }
}

}  // namespace

// Swaps the source of what the compass reads of the world; null restores the real one. The table
// is not copied, so it must outlive its use.
void CompassSetWorld(const CompassWorld* world) { g_compassWorld = world ? world : &kRealWorld; }

// Loads an image and converts it to DXT1 blocks. On failure the result has no blocks, which
// callers test for. The tile argument affects nothing but a log line.
CompassDxtImage CompassLoadDxtNamed(const char16_t* name, bool powerOfTwo, bool tile) {
    CompassDxtImage out;
    uint8_t* image = nullptr;
    uint8_t* palette = nullptr;
    uint32_t format = 0, size[2] = {}, levels = 0;
    if (!name || !GrImageLoadFile(name, &image, FILE_FLAG_READ, &palette, &format, size, &levels))
        return out;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 96 & 95 is 64.
    // The first test excludes zero.
    const auto pow2 = [](uint32_t v) { return v && !(v & (v - 1)); };
    // DXT1 stores blocks of 4 x 4 texels, so both sides must be multiples of 4.
    const bool blocks = size[0] % 4 == 0 && size[1] % 4 == 0;
    if (blocks && (!powerOfTwo || (pow2(size[0]) && pow2(size[1])))) {
        if (tile && format != IMG_FORMAT_DXT1)
            LogPrintfA(1, "Converting world minimap texture to DXT1.\n");
        uint8_t* dxt = GrImageAlloc(IMG_FORMAT_DXT1, size, 1, nullptr);
        if (dxt) {
            GrImageBlt(dxt, nullptr, IMG_FORMAT_DXT1, image, palette, format, size, 1, 0);
            // The allocated image begins with a table of level pointers; its first entry is the
            // full size level.
            const auto* level0 = *reinterpret_cast<uint8_t* const*>(dxt);
            out.width = size[0];
            out.height = size[1];
            // A block takes 8 bytes: a 512 x 512 image has 128 x 128 blocks, or 131072 bytes. They
            // are copied because the buffer is freed right after.
            out.blocks.assign(level0, level0 + size_t(size[0] / 4) * (size[1] / 4) * 8);
            MemFree(dxt);
        }
    } else {
        LogPrintfA(1, "Compass: an image of %u x %u is no picture of 4 x 4 blocks", size[0],
                   size[1]);
    }
    MemFree(image);
    return out;
}

CompassDxtImage CompassLoadDxt(uint32_t fileId, bool powerOfTwo) {
    // File id 0 means no file and gives an empty image.
    if (!fileId) return {};
    char16_t name[16] = {};
    FileMakeName(FileId(fileId), name);
    return CompassLoadDxtNamed(name, powerOfTwo, false);
}

// Tells the marker test whether the whole map counts as local. An unknown map id gives 0 before
// the row is looked up.
uint32_t CompassIsLocalMapMode() {
    if (MsCliIsObserving()) return 1;
    // A map with its own local map picture (row word 26) and flag 0x40000, in an instance.
    const uint32_t mapId = MsCliGetMapId();
    if (mapId >= CONST_MAP_COUNT) return 0;
    const ConstMapRow* row = ConstMissionGetMap(mapId);
    return row && row[26] && (MsCliGetMapFlags() & 0x40000u) && MsCliGetInstanceType() != 0 ? 1u
                                                                                            : 0u;
}

// Handles the frame's messages. Creation and destruction come first because they make and delete
// the instance; the second switch may then rely on c, and messages without an instance go to the
// default handler.
uint32_t CompassFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* c = msg->instance ? reinterpret_cast<CCompass*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            if (!msg->instance) return 0;
            c = new (std::nothrow) CCompass(msg->frameId);
            if (!c) return FrDefProc(msg, w, l);
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            // Events such as updates, pings and flags are subscribed to one by one, so a new event
            // case below also needs its line here.
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_LINE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_PING);
            FrSubscribe(msg->frameId, COMPASS_EVENT_MARK);
            FrSubscribe(msg->frameId, CHAR_EVENT_QUEST_NONE);
            FrSubscribe(msg->frameId, CHAR_EVENT_HERO_FLAG);
            FrSubscribe(msg->frameId, CHAR_EVENT_MARKER);
            FrSubscribe(msg->frameId, CHAR_EVENT_EXPLORED);
            FrSubscribe(msg->frameId, CHAR_EVENT_PARTY_FLAG);
            FrSubscribe(msg->frameId, CHAR_EVENT_QUEST_REMOVED);
            for (uint32_t e : kQuestEvents) FrSubscribe(msg->frameId, e);
            // Lets drags be offered to this frame, which is how a flag gets dropped on the disc.
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            {
                // The active quest's marker shows at once, without the burst.
                uint32_t questId = 0, mapId = 0;
                float marker[4] = {};
                // The silent form: the quest was active before. An infinite x means it has no
                // marker.
                if (CharCliQuestGetActiveMarker(&questId, marker, &mapId) && !std::isinf(marker[0]))
                    pSetQuest(*c, questId, {marker[0], marker[1]}, false);
            }
            return 0;
        case FR_MSG_DESTROY:
            delete c;
            // The slot is emptied so that a later message finds no instance and takes the default
            // path.
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!c) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // Comes first because the conversions between y up and y down, here and in the mouse
            // messages, read it.
            c->height = p->height;
            c->canvas.SetRect(CompassDiscRect(p->width, p->height, nullptr));
            c->canvas.SetRect(CompassDiscRect(p->width, p->height, nullptr));
            c->markers.SetRect(c->canvas.Rect());
            if (!c->painted) {
                pMakeModels(*c);
                // Here pMakeModels has already set painted, so this block runs once per compass.
                pFlagsFromClients(*c);
                // Replacing the store also drops its rectangle, which is why it is set again on
                // the next line. After that the client's markers are read in.
                c->markers = CCompassMarkers(pMarkerVisible);
                c->markers.SetRect(c->canvas.Rect());
                // The new store hands its slots out afresh: their icons are copied again.
                c->markerIcons.clear();
                pMarkersFromClient(*c);
            }
            // Asked at each paint, so the buttons can appear on a compass that began without them.
            if (CompassAIControlWanted()) pMakeButtons(*c);
            pPaintButtons(*c);
            pMapPaint(*c, p->height);
            // Must come before the content is added: it places the models and makes those of new
            // pings.
            pUpdate(*c, 0);
            pAddContent(*c);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            CompassMeasure(m->maxWidth, m->maxHeight, m->size);
            return 0;
        }
        case FR_MSG_CLIENT_HIT_TEST: {
            auto* h = reinterpret_cast<FrameHitTestMsg*>(w);
            // Uses the size in the message instead of the stored one, so the disc is right even
            // before the first paint.
            const CompassRect r = CompassDiscRect(h->width, h->height, nullptr);
            // Points off the disc fall through to what lies behind the compass.
            const Vector2 at{h->x, h->height - h->y};
            if (h->result)
                *h->result =
                    pButtonsTake(*c, at) || c->markers.Pick(at) || CompassInDisc(r, at) ? 1 : 0;
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Lines are drawn with button 0. A press on a flag button is left for the release,
            // which pButtonRelease handles.
            if (!pKnown(*m) || m->button != 0) return 0;
            if (pButtonsTake(*c, pDiscPoint(*c, *m))) return 0;
            c->canvas.MouseDown(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (!pKnown(*m)) return 0;
            pHover(*c, pDiscPoint(*c, *m));
            c->canvas.MouseMove(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_MOUSE_UP: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (!pKnown(*m)) return 0;
            pButtonRelease(*c, pDiscPoint(*c, *m));
            c->canvas.MouseUp(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_MOUSE_OVER:
            if (w == 0) pLeave(*c);
            return 0;
        case FR_MSG_DRAG_QUERY: {
            // Kind 0 is the kind pUpdate starts its flag drags with; others are not answered.
            // Writing 1 tells the drag that the compass would take the flag, and the hover follows
            // it as it does the plain mouse.
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d || d->kind != 0) return 0;
            if (d->result) *reinterpret_cast<uint32_t*>(d->result) = 1;
            if (std::isfinite(d->x) && std::isfinite(d->y)) {
                pHover(*c, {d->x, c->height - d->y});
                pMarkerTip(*c, {d->x, c->height - d->y});
            }
            return 0;
        }
        case FR_MSG_DRAG_OVER:
            if (w == 0) pMarkerTipClear(*c);  // the drag left the compass
            return FrDefProc(msg, w, l);
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d || d->kind != 0 || !std::isfinite(d->x) || !std::isfinite(d->y)) return 0;
            // Marks the drop as taken, which the drag end message reports back as a non-zero
            // result.
            if (d->result) *reinterpret_cast<uint32_t*>(d->result) = 1;
            pDrop(*c, {d->x, c->height - d->y}, d->dbl != 0);
            return 0;
        }
        case FR_MSG_DRAG_END: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d || d->kind != 0) return 0;
            FrClearCursor(c->frame);
            pMarkerTipClear(*c);
            // A flag dropped where nobody took it is put back.
            if (d->result == 0) pDisarm(*c);
            return 0;
        }
        case FR_MSG_DRAG_MOVE: {
            // The cursor shows the armed slot's flag, or that nothing takes it here.
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d || d->kind != 0) return 0;
            static const uint32_t kCursors[4] = {265536, 265538, 265540, 265542};
            // A result of 0 means no frame under the cursor accepts the flag. With no slot armed
            // the index falls back to 0 to stay within the table.
            const uint32_t file =
                d->result == 0 ? 89820u : kCursors[c->armedSlot < kSlotNone ? c->armedSlot : 0];
            char16_t name[16] = {};
            FileMakeName(FileId(file), name);
            FrSetCursorImage(c->frame, name, {0, 0});
            return 0;
        }
        case FR_MSG_TIMER:
            if (w && reinterpret_cast<const FrTimerMsg*>(w)->timerId == kTimerArm) pArmTimer(*c);
            return 0;
        case 68:  // a flag key: slot 0-3, or 4 to put the flag back
            pArmByKey(*c, uint32_t(w));
            return 0;
        case FR_MSG_UPDATE:
            // The message carries a pointer to the time step.
            pUpdate(*c, *reinterpret_cast<const float*>(w));
            return 0;
        case COMPASS_EVENT_LINE: {
            CompassLineMsg line{};
            // A line that cannot be decoded is dropped whole.
            if (CompassLineDecode(reinterpret_cast<const uint8_t*>(w), uint32_t(l), &line))
                c->canvas.ReceiveLine(line, TimeGetMs());
            return 0;
        }
        case COMPASS_EVENT_PING: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            if (!p) return 0;
            // The coordinates arrive as signed integers in message units and are converted to a
            // world point; the third word is the colour.
            const CharCliCompassPoint mp{int32_t(p[0]), int32_t(p[1])};
            c->canvas.PointPing(CompassFromMessagePoint(mp), p[2]);
            return 0;
        }
        case COMPASS_EVENT_MARK: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            // The second word is the agent; 0 means there is none to ping.
            if (p && p[1]) c->canvas.AgentPing(p[1], COMPASS_RED);
            return 0;
        }
        case CHAR_EVENT_MARKER: {
            CharCliMarker m{};
            // One event covers new, changed and removed markers: if the client still has the id
            // the marker is added, otherwise it is removed.
            if (CharCliMarkerGet(uint32_t(w), &m))
                pMarkerAdd(*c, pMarkerRecord(m));
            else
                c->markers.Remove(uint32_t(w));  // the marker went
            return 0;
        }
        case CHAR_EVENT_EXPLORED:
            // Newly explored ground can uncover markers, so their visibility is tested again.
            c->markers.Retest();
            return 0;
        case CHAR_EVENT_HERO_FLAG: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            if (!p) return 0;
            float xy[2];
            // Copies the bits, because the floats travel inside a record of integer words.
            std::memcpy(xy, p + 1, sizeof xy);
            pFlagEvent(*c, p[0], xy[0], xy[1], p[3]);
            return 0;
        }
        case CHAR_EVENT_PARTY_FLAG: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            if (!p) return 0;
            float xy[2];
            std::memcpy(xy, p, sizeof xy);
            // The party's record has no agent word, so its coordinates start at the first word.
            // Agent 0 selects slot 0.
            pFlagEvent(*c, 0, xy[0], xy[1], p[2]);
            return 0;
        }
        case CHAR_EVENT_QUEST_NONE:
            pClearQuest(*c);
            return 0;
        case CHAR_EVENT_QUEST_REMOVED:
            // The character client's word is the removed quest's id itself.
            if (uint32_t(w) == c->questId) pClearQuest(*c);
            return 0;
        case CHAR_EVENT_QUEST:
        case CHAR_EVENT_QUEST_ACTIVE:
        case CHAR_EVENT_QUEST_MADE_ACTIVE:
        case CHAR_EVENT_QUEST_MARKER:
            pQuestEvent(*c, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case 66:  // a flag armed
            return c->armedSlot != kSlotNone ? 1 : 0;
        case 67: {  // another window's line
            const auto* rec = reinterpret_cast<const CompassLineShow*>(w);
            if (!rec || !rec->points) return 0;
            std::vector<Vector2> world;
            for (uint32_t i = 0; i < rec->count; ++i)
                world.push_back({rec->points[i * 4], rec->points[i * 4 + 1]});
            c->canvas.ShowLine(uint32_t(world.size()), world.data());
            return 0;
        }
        case 64: {  // the armed flag on the ground under a screen point {x, y}
            const auto* at = reinterpret_cast<const float*>(w);
            const uint32_t slot = c->armedSlot;
            // The flag leaves the hand before anything is checked, so a click that meets no ground
            // uses it up as well. The result is 1 once an armed slot was taken, 0 if there was
            // none.
            c->armedSlot = kSlotNone;
            if (!at || slot == kSlotNone) return 0;
            Vector3 nearPoint{}, farPoint{};
            // The screen point is unprojected at depth 0 and depth 1; the line between the two is
            // the ray sent into the map.
            GrTransUnproject(&nearPoint, 0, at[0], at[1]);
            GrTransUnproject(&farPoint, 1, at[0], at[1]);
            Vector3 dir{farPoint.x - nearPoint.x, farPoint.y - nearPoint.y,
                        farPoint.z - nearPoint.z};
            float len2 = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
            // Two equal points give no direction. The negated form also stops a length that is not
            // a number.
            if (!(len2 > 0)) return 1;
            MathFastRsqrt(&len2);
            dir = {dir.x * len2, dir.y * len2, dir.z * len2};
            float hit[3] = {};
            uint32_t plane = 0;
            // A ray that meets no ground asks for nothing.
            if (MapPickRay(&nearPoint, &dir, hit, &plane))
                CompassRequestFlag(slot, hit[0], hit[1], plane);
            return 1;
        }
        case 65: {  // the armed flag at a world point {x, y}
            const auto* at = reinterpret_cast<const float*>(w);
            // A world point given directly has no pick behind it, so the flag goes to plane 0.
            if (at && c->armedSlot != kSlotNone) CompassRequestFlag(c->armedSlot, at[0], at[1], 0);
            c->armedSlot = kSlotNone;
            return 0;
        }
        case 69:  // clear every flag, disarm
            CompassClearFlags(COMPASS_SLOT_NONE);
            if (c->armedSlot != kSlotNone) {
                c->armedSlot = kSlotNone;
                FrInvalidate(c->frame);
            }
            FrCancelDrag();
            return 0;
        case 70:
            // The result is 4 when no flag is armed.
            return c->armedSlot;
        case 71:
            return CompassFlagIsSet(uint32_t(w));
        default:
            return FrDefProc(msg, w, l);
    }
}
