// The cinematic layer of the game view and the full-screen colour flash.
#include "Products/Zv/Gm/GmCinematic.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrMaterial.h"
#include "Products/Zv/Gm/GmLabel.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CiCli.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kActionLetterbox = 66;
constexpr uint32_t kTimerCaption = 0;
constexpr uint32_t kMaterialFlags = 992;

struct Layer {
    FrameId frame = 0;
    uint32_t keepNotice = 0;
};

// The one cinematic layer of the client.
Layer*& pLayer() {
    // Handed out by reference so that the create and destroy messages can assign the pointer
    // itself.
    static Layer* layer = nullptr;
    return layer;
}

// A one-stage material over a texture of one colour {B, G, R, A}.
HFrMaterial pSolidMaterial(const uint8_t bgra[4], uint32_t stageOp) {
    const uint32_t size[2] = {4, 4};
    HFrTexture tex = FrModelSolidTexture(size, bgra, 0);
    // Callers must expect a null material: pSetImage passes it on, and GmOverlay then records no
    // flash.
    if (!tex) return 0;
    const uint32_t arg = 18;
    HFrMaterial m = GrMatCreate(1, &tex, &stageOp, &arg, nullptr, nullptr, kMaterialFlags, 10);
    // The texture handle belongs to this function and is closed whether or not the material could
    // be made.
    HandleClose(tex);
    return m;
}

// Takes over the caller's material handle and closes it once the image has been given the
// material, so the caller must not use or close it afterwards.
void pSetImage(FrameId img, HFrMaterial material) {
    const float one[2] = {1, 1}, zero[2] = {0, 0};
    CtlImgSetImage(img, material, one, one, zero);
    if (material) HandleClose(material);
}

void pLetterboxOn(FrameId f) {
    // The bottom bar stands for the pair: while it exists the letterbox counts as on. The key
    // toggle uses the same test.
    if (FrGetChild(f, GM_CINEMATIC_BAR_BOTTOM)) return;
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    for (uint32_t id : {GM_CINEMATIC_BAR_BOTTOM, GM_CINEMATIC_BAR_TOP}) {
        if (FrGetChild(f, id)) continue;
        const FrameId bar = FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, id, CtlImgProc, 0, nullptr);
        // The layer's children keep fixed z orders: fade -1, notice 0, bars 1, and skip button,
        // line and caption 2.
        FrSetZOrder(bar, 1);
        pSetImage(bar, pSolidMaterial(kBlack, 7));
    }
    FrInvalidateLayout(f);
}

// Destroys only the bars that exist, so it may be called when the letterbox is already off.
void pLetterboxOff(FrameId f) {
    for (uint32_t id : {GM_CINEMATIC_BAR_BOTTOM, GM_CINEMATIC_BAR_TOP})
        if (const FrameId bar = FrGetChild(f, id)) FrDestroy(bar);
}

void pCaptionOff(FrameId f) {
    // The timer goes together with the caption; left running, it would remove a later caption too
    // early.
    FrKillTimer(f, kTimerCaption);
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_CAPTION)) FrDestroy(c);
}

void pCaption(FrameId f, const CiCliText* t) {
    // The old caption goes first in every case, so an event without text simply clears the screen
    // of captions.
    pCaptionOff(f);
    if (!t || !t->text) return;
    const FrameId c =
        FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GM_CINEMATIC_CAPTION, CtlTextMlProc, 0, nullptr);
    FrSetZOrder(c, 2);
    CtlTextMlSetText(c, t->text);
    // The event counts in milliseconds and the timer is given seconds: 2500 becomes 2.5.
    FrSetTimer(f, kTimerCaption, static_cast<float>(t->ms) * 0.001f);
    FrInvalidateLayout(f);
}

// The full-screen colour, opaque after seconds (at once for 0 or less).
void pFadeIn(FrameId f, const uint8_t bgra[4], uint32_t stageOp, float seconds) {
    // An existing fade image is reused and only gets a new material. A new one starts at alpha 0,
    // so it doesn't show before its fade begins.
    FrameId c = FrGetChild(f, GM_CINEMATIC_FADE);
    if (!c) {
        c = FrCreate(f, FRAME_STYLE_FILL_PARENT, GM_CINEMATIC_FADE, CtlImgProc, 0, nullptr);
        FrSetZOrder(c, -1);
        FrSetAlpha(c, 0.0f);
    }
    pSetImage(c, pSolidMaterial(bgra, stageOp));
    // Written as a negation so that zero, negative values and NaN all take the branch that is
    // opaque at once.
    if (!(seconds > 0.0f)) {
        FrSetAlpha(c, 1.0f);
        FrFadeAlpha(c, 4, 1.0f, 1.0f, 0.0f);
    } else {
        FrFadeAlpha(c, 0, 0.0f, 1.0f, seconds);
    }
}

void pFadeOut(FrameId f, float seconds) {
    // The image is not destroyed after fading; it stays as a child at alpha 0 until the next
    // pFadeIn finds and reuses it.
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_FADE))
        FrFadeAlpha(c, 0, 1.0f, 0.0f, seconds > 0.0f ? seconds : 0.0f);
}

void pNotice(FrameId f, const char16_t* title, const char16_t* text, float hold) {
    // There is one notice at a time: a new one replaces the old even if that is still showing.
    if (const FrameId old = FrGetChild(f, GM_CINEMATIC_NOTICE)) FrDestroy(old);
    // The record lives on this stack frame and its address is the label's create word, so that
    // address is valid only until pNotice returns.
    GmLabelDesc d{};
    d.title = title;
    d.subtitle = text;
    d.subtitleFont = 9;
    d.colour = 0xFFFFFFFFu;
    d.delay = 0.0f;
    d.hold = hold;
    d.fade = 2.0f;
    const FrameId n =
        FrCreate(f, 0, GM_CINEMATIC_NOTICE, GmLabelProc, reinterpret_cast<FrWord>(&d), nullptr);
    FrSetZOrder(n, 0);
    FrInvalidateLayout(f);
}

void pStart(FrameId f, Layer* layer, uint32_t keepNotice) {
    // A start while one plays (a repeated server event) changes nothing.
    if (FrGetChild(f, GM_CINEMATIC_SKIP)) {
        LogPrintfA(kLogError, "GmCinematic: a cinematic start while one plays is ignored");
        return;
    }
    // The skip button doubles as the mark of a running cinematic: pStart refuses while it exists,
    // and pEnd refuses without it. Nothing else may destroy it while a cinematic plays.
    const FrameId skip = FrCreate(f, 559360, GM_CINEMATIC_SKIP, UiCtlBtn, 0, nullptr);
    FrSetZOrder(skip, 2);
    CtlBtnSetText(skip, TextEncodeId(755));
    const FrameId line = FrCreate(f, FRAME_STYLE_HIDDEN | FRAME_STYLE_RELAYOUT_PARENT,
                                  GM_CINEMATIC_LINE, CtlTextProc, 0, nullptr);
    FrSetZOrder(line, 2);
    // The line stays hidden until GM_EVENT_CINEMATIC_LINE brings a positive first number.
    FrShow(line, 0);
    pLetterboxOn(f);
    if (keepNotice == 0) {
        static const uint8_t kBlack[4] = {0, 0, 0, 255};
        pFadeIn(f, kBlack, 7, 0.0f);
        pNotice(f, TextEncodeId(47340), TextEncodeId(47341), 5000.0f);
    }
    // Remembered for pEnd, which then leaves a notice standing. A nonzero value has also skipped
    // the opening black and the opening notice above.
    layer->keepNotice = keepNotice;
    FrInvalidateLayout(f);
}

void pEnd(FrameId f, const Layer* layer) {
    // An end without a start (a stray server event) changes nothing.
    if (!FrGetChild(f, GM_CINEMATIC_SKIP)) {
        LogPrintfA(kLogError, "GmCinematic: a cinematic end without its start is ignored");
        return;
    }
    // From here on a new pStart is accepted again.
    FrDestroy(FrGetChild(f, GM_CINEMATIC_SKIP));
    if (const FrameId line = FrGetChild(f, GM_CINEMATIC_LINE)) FrDestroy(line);
    pLetterboxOff(f);
    pCaptionOff(f);
    pFadeOut(f, 0.5f);
    // After a start with keepNotice set, a notice still on the screen is left to run out by
    // itself.
    if (!layer->keepNotice)
        if (const FrameId n = FrGetChild(f, GM_CINEMATIC_NOTICE)) FrDestroy(n);
}

void pPlace(FrameId child, float x, float y, FrSize size) {
    FrSetPosition(child, FrPoint{x, y}, size);
}

// Places whichever children exist at the moment. The y axis runs upwards, so the bottom bar sits
// at y 0 and the top bar at h - b. Creating a child therefore has to be followed by a layout pass,
// which is why the functions above invalidate the layout.
void pLayout(FrameId f, const FrameLayoutMsg* m) {
    const float w = m->clientWidth, h = m->clientHeight;
    FrSize screen{};
    // The bar height comes from the size of frame 0, with the layer's own client size standing in
    // for a dimension that is not positive.
    FrGetGeometry(0, nullptr, &screen, nullptr, nullptr);
    const float b = GmCinematicBarHeight(screen.width > 0 ? screen.width : w,
                                         screen.height > 0 ? screen.height : h);
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_BAR_BOTTOM)) pPlace(c, 0, 0, {w, b});
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_BAR_TOP)) pPlace(c, 0, h - b, {w, b});
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_FADE)) pPlace(c, 0, 0, {w, h});
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_NOTICE)) pPlace(c, 0, 0, {w, h});
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_SKIP)) {
        const FrSize s = FrMeasure(c, {w, b});
        // Bottom right corner, flush with both edges.
        pPlace(c, w - s.width, 0, s);
    }
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_LINE)) {
        const FrSize s = FrMeasure(c, {w, b});
        // Centred across the width and on the middle of the top bar.
        pPlace(c, w / 2 - s.width / 2, h - b / 2 - s.height / 2, s);
    }
    if (const FrameId c = FrGetChild(f, GM_CINEMATIC_CAPTION)) {
        // The caption may take 80 percent of the width, 800 of 1000, and is centred in the bottom
        // bar; a text measured 600 wide then starts at x 200.
        const FrSize s = FrMeasure(c, {0.8f * w, b});
        pPlace(c, w / 2 - s.width / 2, b / 2 - s.height / 2, s);
    }
}

void pBindLetterboxKey(FrameId f) {
    // The flag is read at binding time, so a change of it needs GM_EVENT_CINEMATIC_REBIND to take
    // effect on the key.
    if (MsCliGetInstanceFlag1()) FrBindAction(f, kActionLetterbox, 41);
}

// The flashes' materials by frame (one or two at a time).
struct Flash {
    FrameId frame;
    // Owned by the list entry; the flash frame's destroy message closes it.
    HFrMaterial material;
};
Array<Flash>& pFlashes() {
    static Array<Flash> flashes;
    return flashes;
}
HFrMaterial pFlashMaterial(FrameId f) {
    for (uint32_t i = 0; i < pFlashes().Count(); ++i)
        if (pFlashes()[i].frame == f) return pFlashes()[i].material;
    return nullptr;
}

}  // namespace

float GmCinematicBarHeight(float w, float h) {
    // h - w * 0.5405405 is the height left over by a 1.85:1 picture, held between an eighth and
    // half of the screen, then shared by two bars. On 1920 x 1080 only 42.2 is left over, so the
    // eighth wins: 135, or 67.5 a bar. On 1600 x 1200 the rest is 335.1, or 167.6 a bar.
    return std::fmax(h / 8.0f, std::fmin(h / 2.0f, h - w * 0.5405405f)) / 2.0f;
}

// Runs the layer from its messages. What w holds depends on the message: for most it is the
// address of a record and is tested for null, while the begin and letterbox events carry a plain
// value in it. The children themselves are the state: what is on the screen is found by asking for
// a child id.
uint32_t GmCinematicEffects(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    Layer* layer = pLayer();
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(layer == nullptr, "GmCinematic: a second cinematic layer");
            layer = pLayer() = new Layer{f, 0};
            FrSetMouseFlags(f, 0, ~0u);
            pBindLetterboxKey(f);
            // Such a layer is black before any cinematic begins; a fade-out event or pEnd clears
            // it.
            if (FrTestStyle(f, GM_CINEMATIC_STYLE_BLACK)) {
                static const uint8_t kBlack[4] = {0, 0, 0, 255};
                pFadeIn(f, kBlack, 7, 0.0f);
            }
            for (uint32_t e = GM_EVENT_CINEMATIC_LINE; e <= CI_EVENT_LETTERBOX; ++e)
                FrSubscribe(f, e);
            for (uint32_t e : std::initializer_list<uint32_t>{
                     GM_EVENT_CINEMATIC_SKIP_OFF, CI_EVENT_END, GM_EVENT_CINEMATIC_FADE_OUT,
                     CI_EVENT_FADE, GM_EVENT_CINEMATIC_REBIND})
                FrSubscribe(f, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete layer;
            // Cleared so that the assertion at creation lets a later layer in.
            pLayer() = nullptr;
            return FrDefProc(msg, w, l);
        case FR_MSG_ACTION_DOWN:
            // The flag is asked again here because it may have changed since the key was bound.
            if (w && reinterpret_cast<const FrameActionMsg*>(w)->action == kActionLetterbox &&
                MsCliGetInstanceFlag1()) {
                if (FrGetChild(f, GM_CINEMATIC_BAR_BOTTOM))
                    pLetterboxOff(f);
                else
                    pLetterboxOn(f);
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == GM_CINEMATIC_SKIP && n->code == FR_NOTIFY_ACTIVATED) {
                // Disabled on the first press, so one button sends at most one skip request. No
                // code here enables it again; the next pStart creates a fresh button.
                FrEnable(n->frame, 0);
                if (CiCliIsPlaying()) CiCliRequestSkip();
            }
            return 0;
        }
        case FR_MSG_LAYOUT:
            if (w) pLayout(f, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case FR_MSG_TIMER:
            if (w && reinterpret_cast<const FrTimerMsg*>(w)->timerId == kTimerCaption)
                pCaptionOff(f);
            return 0;
        case GM_EVENT_CINEMATIC_LINE: {
            const FrameId line = FrGetChild(f, GM_CINEMATIC_LINE);
            const auto* v = reinterpret_cast<const uint32_t*>(w);
            // The line exists only between pStart and pEnd, so numbers arriving outside a
            // cinematic are dropped.
            if (!line || !v) return 0;
            CtlTextSetText(line,
                           TextEncodeFmt(756, TEXT_PARAM_NUM1, v[0], TEXT_PARAM_NUM2, v[1], 0u));
            // Read as signed, so 0 and values such as 0xFFFFFFFF, which is -1, hide the line.
            FrShow(line, static_cast<int32_t>(v[0]) > 0);
            FrInvalidateLayout(f);
            return 0;
        }
        case GM_EVENT_CINEMATIC_BEGIN:
            // Here w is the keepNotice value itself, not an address.
            if (layer) pStart(f, layer, static_cast<uint32_t>(w));
            return 0;
        case CI_EVENT_TEXT:
            pCaption(f, reinterpret_cast<const CiCliText*>(w));
            return 0;
        case CI_EVENT_TITLE:
            if (const auto* t = reinterpret_cast<const CiCliTitle*>(w))
                pNotice(f, t->title, t->text, static_cast<float>(t->ms) * 0.001f);
            return 0;
        case CI_EVENT_LETTERBOX:
            if (w)
                pLetterboxOn(f);
            else
                pLetterboxOff(f);
            return 0;
        case GM_EVENT_CINEMATIC_END:
            if (layer) pEnd(f, layer);
            return 0;
        case GM_EVENT_CINEMATIC_SKIP_OFF:
            // Disabled rather than destroyed, because pEnd still needs the button to recognise a
            // running cinematic.
            if (const FrameId skip = FrGetChild(f, GM_CINEMATIC_SKIP)) FrEnable(skip, 0);
            return 0;
        case GM_EVENT_CINEMATIC_FADE_OUT:
            if (w) pFadeOut(f, *reinterpret_cast<const float*>(w));
            return 0;
        case CI_EVENT_FADE:
            if (const auto* fade = reinterpret_cast<const CiCliFade*>(w)) {
                // Splits the colour from its lowest byte up: 0xFF102030 becomes {0x30, 0x20, 0x10,
                // 0xFF}, the B, G, R, A order that pSolidMaterial takes.
                const uint8_t bgra[4] = {static_cast<uint8_t>(fade->colour),
                                         static_cast<uint8_t>(fade->colour >> 8),
                                         static_cast<uint8_t>(fade->colour >> 16),
                                         static_cast<uint8_t>(fade->colour >> 24)};
                pFadeIn(f, bgra, fade->stageOperation, fade->seconds);
            }
            return 0;
        case GM_EVENT_CINEMATIC_REBIND:
            // The old binding goes first, so a repeated event doesn't bind the key twice, and the
            // key stays unbound if the flag is now off.
            FrUnbindActions(f);
            pBindLetterboxKey(f);
            return 0;
        case FR_MSG_MEASURE:
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// Turns the colour into a material when the frame is created, finds it by frame id at each paint
// and releases it on destruction.
uint32_t GmOverlay(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Two steps: w points at the create word, and that word is in turn the address of the
            // colour.
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* colour = reinterpret_cast<const uint8_t*>(param);
            FrSetMouseFlags(f, 0, ~0u);
            // Only four zero bytes count as no colour; opaque black, {0, 0, 0, 255}, passes. A
            // refused frame still exists but has no material, so it paints nothing.
            if (!colour || (colour[0] | colour[1] | colour[2] | colour[3]) == 0) {
                LogPrintfA(kLogError, "GmOverlay: a flash without a colour shows nothing");
                return 0;
            }
            if (HFrMaterial m = pSolidMaterial(colour, 7)) pFlashes().Append(Flash{f, m});
            return 0;
        }
        case FR_MSG_DESTROY:
            for (uint32_t i = 0; i < pFlashes().Count(); ++i)
                if (pFlashes()[i].frame == f) {
                    // Must come before the removal, after which index i may hold another flash's
                    // entry.
                    HandleClose(pFlashes()[i].material);
                    pFlashes().RemoveUnordered(i);
                    break;
                }
            return FrDefProc(msg, w, l);
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (HFrMaterial m = pFlashMaterial(f); p && m) {
                // The quad spans the whole frame, with the texture laid over it once.
                const float rect[4] = {0, 0, p->width, p->height};
                const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
                FrContentAddQuad(f, rect, m, uvSize, uvOrigin, 8, nullptr);
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
