// The game view's developer keys, bound on developer instances only: the
// developer windows, the free camera, chat commands that start with "/.",
// switches of the map and the models, and the examine mode.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Map.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmHooks.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "client/game/CharCli.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/DlgDev.h"
#include "client/core/PrApi.h"
#include "client/game/CommCli.h"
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
    const GmHooks& h = GmGetHooks();
    if (!h.camSetRequest || !h.camGetRequest) return;
    h.camSetRequest(kFreeCameraRequest, h.camGetRequest(kFreeCameraRequest) ? 0u : 1u);
    // The free camera's keys are bound while its request is on.
    FrUnbindActions(view);
    GmViewBindActions(view);
}

bool pModelLodSuspended = false;

}  // namespace

void GmViewBindDevKeys(FrameId view) {
    if (!pDeveloper()) return;
    for (uint32_t code : kKeys) FrBindAction(view, code, kDevBindFlags);
}

bool GmViewDevKey(FrameId view, uint32_t code, uint32_t modifiers) {
    if (!pDeveloper() || modifiers != kDevModifiers || code < 26 || code > 90) return false;
    GmViewState& s = GmViewGetState();
    switch (code) {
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
        case 41:
            pSendCommand(u"/.write");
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
