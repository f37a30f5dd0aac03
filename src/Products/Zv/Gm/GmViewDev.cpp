// The game view's developer keys, bound on developer instances only: the
// developer windows, the free camera, chat commands that start with "/.",
// switches of the map, its props and terrain and the models, the screen
// effect presets, and the examine mode.
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/File.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPropQuery.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "client/game/CharCli.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/DlgDev.h"
#include "client/core/PrApi.h"
#include "client/game/CommCli.h"
#include "client/game/ConstSkill.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kDevBindFlags = 41, kHeldBindFlags = 5;
constexpr uint32_t kDevModifiers = 6;
constexpr uint32_t kKeyConcise = 68;
constexpr uint32_t kPrefConcise = 50;
constexpr uint32_t kChildDevSound = 15, kChildDevText = 16;
constexpr uint32_t kDialogHandlerFlags = 65;
constexpr uint32_t kFreeCameraRequest = 2;
constexpr uint32_t kChannelLocal = 10, kTextPlain = 8;
constexpr uint32_t kKeys[] = {65, 68, 69, 70, 75, 76, 79, 80, 82, 83, 84, 86, 90,
                              33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 26, 27};

bool pDeveloper() { return MsCliGetInstanceFlag2() != 0; }

// The developer window at the child id: closed when open, else opened.
void pToggleChild(FrameId view, uint32_t childId, uint32_t style, FrameProc proc) {
    if (const FrameId open = FrGetChild(view, childId)) {
        FrDestroy(open);
        return;
    }
    FrCreate(view, style, childId, proc, 0, nullptr);
}

void pSendCommand(const char16_t* text) { CommCliSendText(text, 0); }

void pToggleFreeCamera(FrameId view) {
    GmCamSetRequest(kFreeCameraRequest, GmCamGetRequest(kFreeCameraRequest) ? 0u : 1u);
    // The free camera's keys are bound while its request is on.
    FrUnbindActions(view);
    GmViewBindActions(view);
}

bool pModelLodSuspended = false;

// The skill-activity log: the agent views' skill events {agent, skill} from
// the release to the start of an activation, and the word after the agent's
// name for each. (The log's "canceled" event is the character client's
// change of the controlled agent here, which the view always hears.)
constexpr uint32_t kSkillEventFirst = AV_EVENT_SKILL_RELEASED,
                   kSkillEventLast = AV_EVENT_SKILL_STARTED;
constexpr const char16_t* kSkillVerbs[] = {u" executed ", u" used ",
                                           u" was interrupted while using ", u" is warming up "};
static_assert(sizeof kSkillVerbs / sizeof kSkillVerbs[0] == kSkillEventLast - kSkillEventFirst + 1);
constexpr uint32_t kSkillLogChannel = 5, kTextUnknownAgent = 3;

void pToggleSkillLog(FrameId view, GmViewState& s) {
    const bool on = (s.flags & GM_VIEW_SKILL_LOG) != 0;
    for (uint32_t e = kSkillEventFirst; e <= kSkillEventLast; ++e)
        on ? FrUnsubscribe(view, e) : FrSubscribe(view, e);
    s.flags ^= GM_VIEW_SKILL_LOG;
}

// The screen-effect presets the developer key steps through: zoom weight and
// scale, distortion amount, rate and speed, tint weight and colour.
struct PostPreset {
    float zoomWeight, zoomScale, amount, rate, speed, tintWeight;
    uint8_t tint[3];
};
constexpr PostPreset kPostPresets[] = {
    {0.6f, 1.01f, 0.015f, 3.4f, 2.0f, 0.75f, {0, 92, 255}},
    {0.8f, 1.02f, 0.04f, 0.75757f, 1.0f, 0.0f, {255, 255, 255}},
    {0.6f, 1.01f, 0.01f, 2.5757f, 0.5f, 1.0f, {67, 149, 0}},
    {0.6f, 1.01f, 0.01f, 1.7575f, 0.5f, 1.0f, {120, 120, 252}},
    {0.8f, 1.02f, 0.04f, 1.2f, 2.0f, 1.0f, {28, 240, 248}},
    {0.9f, 1.04f, 0.04f, 0.75757f, 1.0f, 0.0f, {255, 255, 255}},
    {0.7f, 1.04f, 0.02f, 1.6f, 1.0f, 0.75f, {18, 95, 237}},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1.0f, {67, 149, 0}},
    {0.6f, 1.01f, 0.01f, 0.75757f, 0.5f, 1.0f, {120, 120, 252}},
};
constexpr uint32_t kPresetCount = uint32_t(sizeof kPostPresets / sizeof kPostPresets[0]);
// The path map's debug view in the bytes {0, 0, 255, 96} (blue, green, red, alpha).
constexpr uint32_t kPathDebugColour = 0x60FF0000u;

// The next screen-effect preset at full weight, and after the last none.
void pNextPreset(GmViewState& s) {
    if (++s.devPreset > kPresetCount) {
        s.devPreset = 0;
        PostProcFadeOut(1.0f);
        return;
    }
    const PostPreset& r = kPostPresets[s.devPreset - 1];
    PostProcSetZoom(r.zoomWeight, r.zoomScale);
    PostProcSetTint(r.tint, r.tintWeight, 1.0f);
    PostProcSetDistortion(r.amount, r.rate, r.speed);
    PostProcFadeIn(1.0f);
}

// The previous or next map point of kind 1, wrapping around.
void pSendToMapPoint(GmViewState& s, bool next) {
    const uint32_t count = MapIsLoaded() ? MapGetMissionPointCount(1) : 0;
    if (count == 0) return;
    uint32_t at = s.devMapPoint ? (s.devMapPoint - 1) % count : (next ? count - 1 : 0);
    at = next ? (at + 1) % count : (at + count - 1) % count;
    s.devMapPoint = at + 1;
    if (const MissionPoint* p = MapGetMissionPoint(1, at)) CharCliMoveToPoint(p->x, p->y, 0);
}

// The prop under the view's mouse position, in the log.
void pLogPropUnderMouse(const float mouse[2]) {
    if (!MapIsLoaded()) return;
    Vector3 from{}, to{};
    {
        const CGmViewCameraScope camera;
        GrTransUnproject(&from, 0, mouse[0], mouse[1]);
        GrTransUnproject(&to, 1, mouse[0], mouse[1]);
    }
    Vector3 dir{to.x - from.x, to.y - from.y, to.z - from.z};
    float distance = std::sqrt(dir.LengthSquared());
    uint32_t index = 0;
    if (!(distance > 0.0f) || !std::isfinite(distance)) return;
    dir = Vector3{dir.x / distance, dir.y / distance, dir.z / distance};
    if (!MapPickProp(&from, &dir, &distance, &index)) {
        LogPrintfA(kLogDebug, "No prop intersection found");
        return;
    }
    const char16_t* name = MapGetPropModelName(index);
    if (const FileId id = name ? FileNameToId(name) : 0) {
        LogPrintfA(kLogDebug, "Intersection with prop file 0x%x found", id);
        return;
    }
    char narrow[FILE_PATH_CHARS] = {};
    for (uint32_t i = 0; name && name[i] && i + 1 < FILE_PATH_CHARS; ++i)
        narrow[i] = name[i] < 0x80 ? char(name[i]) : '?';
    LogPrintfA(kLogDebug, "Intersection with prop file \"%s\" found", narrow);
}

}  // namespace

void GmViewBindDevKeys(FrameId view) {
    if (!pDeveloper()) return;
    for (uint32_t code : kKeys) FrBindAction(view, code, kDevBindFlags);
}

bool GmViewDevKey(FrameId view, uint32_t code, uint32_t modifiers) {
    if (!pDeveloper() || modifiers != kDevModifiers || code < 26 || code > 90) return false;
    GmViewState& s = GmViewGetState();
    switch (code) {
        case 26:
        case 27:
            pSendToMapPoint(s, code == 27);
            return true;
        case 33:
            MapToggleVisData();
            return true;
        case 34:
            pModelLodSuspended = !pModelLodSuspended;
            ModelSuspendLod(pModelLodSuspended ? 1u : 0u);
            return true;
        case 36:
            if (FrGetChild(view, kChildDevSound)) {
                FrDestroy(FrGetChild(view, kChildDevSound));
            } else {
                const FrameId d =
                    FrCreate(view, FRAME_STYLE_TOPLEVEL, kChildDevSound, DlgDevSound, 0, nullptr);
                FrPushHandler(d, UiCtlDlg, kDialogHandlerFlags);
            }
            return true;
        case 37:
            pToggleChild(view, kChildDevText, 0, DlgDevText);
            FrSetForm(view, u"GmView-Dialog");
            return true;
        case 38:
            pNextPreset(s);
            return true;
        case 39:
            if (MapIsLoaded()) MapToggleTerrainFlag();
            return true;
        case 41:
            pSendCommand(u"/.write");
            return true;
        case 42:
            pLogPropUnderMouse(s.mousePos);
            return true;
        case 76:
            pToggleSkillLog(view, s);
            return true;
        case 79:
            if (MapIsLoaded()) MapTogglePathOverlay();
            return true;
        case 80:
            if (MapIsLoaded()) MapTogglePathDebug(kPathDebugColour);
            return true;
        case 65:
            AvSaveLog(nullptr);
            return true;
        case kKeyConcise:
            if (s.flags & GM_VIEW_CONCISE_HELD) return true;
            LogPrintfA(kLogDebug, "Engaging quick-toggle of concise skill descriptions.");
            PrSetFlag(kPrefConcise, PrGetFlag(kPrefConcise) ? 0u : 1u);
            s.flags |= GM_VIEW_CONCISE_HELD;
            // Bound so that its release arrives.
            FrUnbindAction(view, kKeyConcise, kDevBindFlags);
            FrBindAction(view, kKeyConcise, kHeldBindFlags);
            return true;
        case 69:
            return true;
        case 70:
            pToggleFreeCamera(view);
            return true;
        case 84: {
            // The character goes to the ground under the mouse.
            Vector3 hit{};
            uint32_t plane = 0;
            if (GmWalkPickGround(s.mousePos, &hit, &plane)) CharCliMoveToPoint(hit.x, hit.y, plane);
            return true;
        }
        case 86:
            MapSetPref(0, MapGetPref(0) ? 0u : 1u);
            MapApplyPrefs();
            return true;
        case 90:
            pSendCommand(u"/.hotkey 1 4");
            return true;
        default:
            return false;
    }
}

bool GmViewDevKeyUp(FrameId view, uint32_t code) {
    GmViewState& s = GmViewGetState();
    if (code != kKeyConcise || !(s.flags & GM_VIEW_CONCISE_HELD)) return false;
    LogPrintfA(kLogDebug, "Disengaging quick-toggle of concise skill descriptions.");
    PrSetFlag(kPrefConcise, PrGetFlag(kPrefConcise) ? 0u : 1u);
    s.flags &= ~GM_VIEW_CONCISE_HELD;
    FrUnbindAction(view, kKeyConcise, kHeldBindFlags);
    FrBindAction(view, kKeyConcise, kDevBindFlags);
    return true;
}

bool GmViewDevEvent(uint32_t event, FrWord w, FrWord l) {
    if (event < kSkillEventFirst || event > kSkillEventLast) return false;
    if (!(GmViewGetState().flags & GM_VIEW_SKILL_LOG)) return false;
    // Other senders use some of these events with fewer words; a skill id
    // outside the rules is not shown.
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    if (!words || l < 2 || words[1] >= CONST_SKILL_COUNT) return true;
    const uint32_t agent = words[0], skill = words[1];
    auto* view = AvIsAgentValid(agent) ? static_cast<CAvChar*>(AvGetCharView(agent)) : nullptr;
    const EncodedText name = view ? view->GetDisplayName() : TextEncodeId(kTextUnknownAgent);
    const EncodedText verb = TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1,
                                           kSkillVerbs[event - kSkillEventFirst], TEXT_PARAM_END);
    const EncodedText line = TextConcat(TextConcat(name, verb),
                                        TextEncodeId(ConstSkillGet(skill)[CONST_SKILL_WORD_NAME]));
    CommCliPostMessage(kSkillLogChannel, line);
    return true;
}

void GmViewExamine() {
    if (!pDeveloper()) return;
    const uint32_t target = AvGetTarget();
    if (!target) return;
    // Room for the command and any 32-bit agent id.
    char16_t line[32];
    StrPrintfW(line, 32, u"/.examine %u", target);
    pSendCommand(line);
}

void GmViewToggleExamine() {
    if (!pDeveloper()) return;
    GmViewState& s = GmViewGetState();
    s.flags ^= GM_VIEW_EXAMINE;
    const char16_t* line =
        s.flags & GM_VIEW_EXAMINE ? u"Examine mode enabled." : u"Examine mode disabled.";
    CommCliPostMessage(kChannelLocal,
                       TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, line, TEXT_PARAM_END));
}
