#include "Products/Zv/Pregame/UiPregame.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiPlaceholder.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiHideBtn.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"
#include "client/net/DnApi.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kTimerEquipment = 1;
constexpr uint32_t kTimerMusic = 2;
constexpr uint32_t kEvtReturn = 0x1000009a;
constexpr uint32_t kEvtBackToSelection = 0x1000016f;
constexpr uint32_t kEvtSelectionShown = 0x10000140;
constexpr uint32_t kEvtLoginShown = 0x10000141;
constexpr uint32_t kSoundFlags = 0x41, kMusicFlags = 0x43;
constexpr uint32_t kMusicRequestFlags = DN_REQ_HIGH | DN_REQ_KEEP_A;  // priority 17
constexpr uint32_t kFirstAction = 28, kLastAction = 31, kActionFlags = 4;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Codes the pregame sends to the game root.
enum : uint32_t {
    kToRootAccountCreation = 6,
    kToRootAccountEditing = 7,
    kToRootStore = 10,
    kToRootLoginDone = 11,
    kToRootPlay = 12,
    kToRootEmail = 13,
    kToRootNewCharacter = 14,
};

struct UiPregameModule {
    UiPregameState* live = nullptr;
};

UiPregameModule& pModule() {
    static UiPregameModule m;
    return m;
}

void pPlayFile(uint32_t id, uint32_t flags) {
    char16_t name[8];
    FileMakeName(id, name);
    HSound h = SndPlay(name, flags);
    HandleCloseSafe(h);
}

FrameId pChild(const UiPregameState* s, uint32_t id) { return FrGetChild(s->frame, id); }

// The login screen (it makes its own interface-hide button, child 1).
void pCreateLogin(UiPregameState* s, FrWord arg) {
    FrCreate(s->frame, FRAME_STYLE_FILL_PARENT, UI_PREGAME_CHILD_LOGIN, ActFrLogin, arg, nullptr);
}

void pShowSelection(UiPregameState* s) {
    FrBroadcast(kEvtSelectionShown, 0, 0);
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a) FrBindAction(s->frame, a, kActionFlags);
    FrCreate(s->frame, FRAME_STYLE_FILL_PARENT, UI_PREGAME_CHILD_SELECTION, UiPlaceholderProc, 0,
             nullptr);
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_SELECTION);
}

void pShowLogin(UiPregameState* s) {
    FrKillTimer(s->frame, kTimerEquipment);
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a)
        FrUnbindAction(s->frame, a, kActionFlags);
    FrDestroy(pChild(s, UI_PREGAME_CHILD_SELECTION));
    s->hovered = kNone;
    s->selected = kNone;
    GcLogout();
    pCreateLogin(s, 0);
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_LOGIN);
    FrBroadcast(kEvtLoginShown, 0, 0);
}

void pShowSelectionAgain(UiPregameState* s) {
    FrDestroy(pChild(s, UI_PREGAME_CHILD_KIND));
    for (uint32_t a = kFirstAction; a <= kLastAction; ++a) FrBindAction(s->frame, a, kActionFlags);
    if (FrameId sel = pChild(s, UI_PREGAME_CHILD_SELECTION)) {
        FrShow(sel, 1);
        FrEnable(sel, 1);
    }
    UiPregameSetCameraMode(s, UI_PREGAME_CAMERA_SELECTION);
    s->hovered = kNone;
}

// A child that is being destroyed no longer counts.
bool pHas(const UiPregameState* s, uint32_t id) {
    FrameId f = pChild(s, id);
    return f != 0 && !FrIsDestroying(f);
}

uint32_t pState(const UiPregameState* s) {
    if (pHas(s, UI_PREGAME_CHILD_KIND)) return UI_STATE_NEWCHAR_KIND;
    if (pHas(s, UI_PREGAME_CHILD_SELECTION)) return UI_STATE_CHARSELECT;
    if (pHas(s, UI_PREGAME_CHILD_LOGIN)) return UI_STATE_LOGIN;
    return UI_STATE_PREGAME;
}

void pCreate(FrameId frame, FrWord arg) {
    UiPregameModule& m = pModule();
    ASSERTMSG(m.live == nullptr, "UiPregame: a second pregame frame");
    UiPregameState* s = new UiPregameState;
    s->frame = frame;
    m.live = s;
    UiPregameSceneCreate(s);
    // The screen: the login screen with the account's e-mail, else character selection.
    if (arg)
        pCreateLogin(s, arg);
    else
        pShowSelection(s);
    const FrameId dn =
        FrCreate(frame, 0, UI_PREGAME_CHILD_DOWNLOAD, UiPlaceholderProc, 0, u"DnStat");
    FrSetZOrder(dn, 1);
    FrSetForm(frame, u"UiPregame");
    const uint32_t music = UI_PREGAME_FILE_MUSIC;
    DnRequestFiles(1, &music, kMusicRequestFlags);
    pPlayFile(UI_PREGAME_FILE_SOUND, kSoundFlags);
    FrSetTimer(frame, kTimerMusic, 0);
    FrSubscribe(frame, kEvtBackToSelection);
    FrSubscribe(frame, kEvtReturn);
    UiPregameSceneFog();
}

void pDestroy() {
    UiPregameModule& m = pModule();
    if (!m.live) return;
    UiPregameSceneDestroy(m.live);
    delete m.live;
    m.live = nullptr;
}

void pTimer(UiPregameState* s, uint32_t id) {
    if (id != kTimerMusic) return;
    // The music plays as soon as its file has arrived.
    if (FileArchiveHasDefault() && FileStreamExists(nullptr, UI_PREGAME_FILE_MUSIC, 0))
        pPlayFile(UI_PREGAME_FILE_MUSIC, kMusicFlags);
    else
        FrSetTimer(s->frame, kTimerMusic, 1.0f);
}

void pChildNotify(UiPregameState* s, const FrameNotify* n) {
    auto up = [s, n](uint32_t code) { FrNotifyParent(s->frame, code, n->word1, n->word2); };
    switch (n->childId) {
        case UI_PREGAME_CHILD_LOGIN:
            if (n->code == 6) up(kToRootLoginDone);
            if (n->code == 7) up(kToRootAccountCreation);
            break;
        case UI_PREGAME_CHILD_SELECTION:
            switch (n->code) {
                case 6:
                    up(kToRootAccountEditing);
                    break;
                case 11:
                    pShowLogin(s);
                    break;
                case 12:
                    up(kToRootStore);
                    break;
                case 14:
                    up(kToRootPlay);
                    break;
                case 16:
                    up(kToRootEmail);
                    break;
                default:
                    break;
            }
            break;
        case UI_PREGAME_CHILD_KIND:
            if (n->code == 6) pShowSelectionAgain(s);
            if (n->code == 7) up(kToRootNewCharacter);
            break;
        default:
            break;
    }
}

void pShow(UiPregameState* s, uint32_t show) {
    const uint32_t state = pState(s);
    if (state == UI_STATE_CHARSELECT) {
        if (!show) {
            s->rememberedHovered = s->hovered;
            s->hovered = kNone;
        } else {
            s->hovered = s->rememberedHovered;
        }
        FrShow(pChild(s, UI_PREGAME_CHILD_SELECTION), show);
    } else if (state == UI_STATE_LOGIN) {
        FrShow(pChild(s, UI_PREGAME_CHILD_LOGIN), show);
    } else if (state == UI_STATE_NEWCHAR_KIND) {
        FrShow(pChild(s, UI_PREGAME_CHILD_KIND), show);
    }
}

void pLoginCompleted(UiPregameState* s) {
    FrDestroy(pChild(s, UI_PREGAME_CHILD_SELECTION));
    if (FrameId login = pChild(s, UI_PREGAME_CHILD_LOGIN)) {
        FrEnable(login, 0);
        FrDestroy(login);
    }
    pShowSelection(s);
}

}  // namespace

UiPregameState* UiPregameGet() { return pModule().live; }

uint32_t UiPregameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    UiPregameState* s = pModule().live;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= FRAME_STYLE_VIEWPORT;
            return 0;
        case FR_MSG_CREATE:
            pCreate(frame, w);
            return 0;
        case FR_MSG_DESTROY:
            pDestroy();
            return 0;
        default:
            break;
    }
    if (!s || s->frame != frame) return 0;
    switch (msg->msgId) {
        case FR_MSG_ENABLE_CHANGED: {
            const uint32_t on = FrIsEnabled(frame);
            for (uint32_t id = UI_PREGAME_CHILD_LOGIN; id <= UI_PREGAME_CHILD_DOWNLOAD; ++id)
                if (FrameId c = pChild(s, id)) FrEnable(c, on);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN:
        case FR_MSG_MOUSE_DELTA:
        case FR_MSG_MOUSE_WHEEL:
            if (w && UiGetState() != UI_STATE_STORE)
                UiPregameSceneMouse(s, msg->msgId, reinterpret_cast<const FrameMouseMsg*>(w));
            return 1;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(s, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_RENDER:
            UiPregameSceneRender(s, w ? reinterpret_cast<const FrameRenderMsg*>(w)->dt : 0.0f);
            return 0;
        case FR_MSG_UPDATE: {
            float dt = 0;
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            UiPregameSceneUpdate(s, dt);
            return 0;
        }
        case FR_MSG_LAYOUT:
            UiPregameRetarget(s, 0);
            return 0;
        case FR_MSG_TIMER:
            if (w) pTimer(s, reinterpret_cast<const FrTimerMsg*>(w)->timerId);
            return 0;
        case UI_PREGAME_MSG_GET_STATE:
            if (w) *reinterpret_cast<uint32_t*>(w) = pState(s);
            return 1;
        case UI_PREGAME_MSG_AUTO_LOGIN:
            ASSERTMSG(!pHas(s, UI_PREGAME_CHILD_SELECTION),
                      "UiPregame: automatic login while character selection is up");
            if (FrameId login = pChild(s, UI_PREGAME_CHILD_LOGIN))
                FrSendMsg(login, UI_PREGAME_MSG_AUTO_LOGIN, w, l);
            return 1;
        case 74:
            pLoginCompleted(s);
            return 1;
        case UI_PREGAME_MSG_CAMERA_MODE:
            UiPregameSetCameraMode(s, static_cast<uint32_t>(w));
            return 1;
        case UI_PREGAME_MSG_SHOW:
            pShow(s, w ? 1u : 0u);
            return 1;
        case kEvtReturn:
            if (w && pState(s) == UI_STATE_NEWCHAR_KIND)
                FrDestroy(pChild(s, UI_PREGAME_CHILD_KIND));
            if (w) pShowLogin(s);
            return 0;
        case kEvtBackToSelection:
            FrBroadcast(kEvtReturn, 0, 0);
            return 0;
        default:
            return 0;
    }
}
