/*
 * Runs one hint panel from creation to fade-out, with its state in a HintRec kept in the frame's
 * instance slot. Creation builds the picture and text children and leaves the panel transparent.
 * The text's ready notice, or a zero-delay timer when there is no text, leads to pHintReady, which
 * fixes the display time and asks the parent queue for leave to start. The queue can also start it
 * later with UI_QUEUED_SHOWN. The started flag keeps both paths from starting it twice, and timer
 * 0 ends the display and releases the queue.
 */
#include "Products/Zv/Win/GmHint.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "client/game/CharCli.h"

namespace {

struct HintRec {
    FrameId frame;
    // Filled at creation when the record gives a display time, so such a hint can start on
    // UI_QUEUED_SHOWN before its text reports ready.
    float displaySeconds;  // 0 until the text is ready
    uint32_t kind;
    uint32_t side;  // 1 picture left, 0 right
    bool started;
};

constexpr uint32_t kHintChildText = 0, kHintChildImage = 1, kHintChildSkill = 2;
constexpr uint32_t kHintTextStyle = 0x300, kHintImageStyle = 0x2000, kHintFont = 7;
constexpr uint32_t kHintKindNone = 18, kHintTextureFlags = 16;
// Timer 0 is the display timer; this separate id lets the timer handler tell the deferred queue
// question from the end of the display.
constexpr uint32_t kHintTimerNoText = 1;
constexpr float kHintFadeSeconds = 1.0f, kHintImageSize = 96, kHintSkillSize = 64, kHintGap = 4;

HintRec*& pHintSlot(FrameMsg* msg) { return *reinterpret_cast<HintRec**>(msg->instance); }

// The timer includes the fade-in, so the hint stays fully visible for its whole display time: with
// 15 seconds it fires 16 seconds after the start. The flag is set before the broadcast, so a
// listener that leads back into this panel finds it already started.
void pHintStart(HintRec* r) {
    FrKillTimer(r->frame, 0);
    FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 1, kHintFadeSeconds);
    FrSetTimer(r->frame, 0, r->displaySeconds + kHintFadeSeconds);
    r->started = true;
    FrBroadcast(GM_HINT_EVENT_STARTED, r->kind, 0);
    FrSetZOrder(r->frame, 2);
}

// Fades from the current alpha, so a hint dismissed halfway through its fade-in does not jump to
// full brightness first. Killing timer 0 keeps the display timer from ending the same hint again
// during the fade, and FR_FADE_DESTROY removes the frame at the end.
void pHintHide(FrameId frame) {
    FrKillTimer(frame, 0);
    FrFadeAlpha(frame, FR_FADE_DESTROY, FrGetAlpha(frame), 0, kHintFadeSeconds);
}

// Reached from the text's ready notice or from the no-text timer. A time given by the record is
// kept; otherwise it is worked out from the plain text, with an empty string standing in when
// there is none.
void pHintReady(HintRec* r) {
    if (r->displaySeconds == 0) {
        Array<char16_t> plain;
        if (const FrameId t = FrGetChild(r->frame, kHintChildText)) CtlTextMlMsg66(t, &plain);
        r->displaySeconds = GmApiGetTextDuration(plain.Empty() ? u"" : plain.Data());
    }
    // Preset to 1, so a parent that leaves the word untouched lets the hint start. With an answer
    // of 0 the panel stays transparent until UI_QUEUED_SHOWN arrives.
    FrWord mayStart = 1;
    FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT, 0, reinterpret_cast<FrWord>(&mayStart));
    if (FrIsValid(r->frame) && mayStart && !r->started) pHintStart(r);
}

// The image of a data file: one stage over its texture, 96 x 96 units. A file
// that yields no texture leaves the hint without a picture.
void pHintImage(FrameId frame, uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    const HHandle texture = GrTextureCreateFromFile(name, kHintTextureFlags);
    if (!texture) {
        LogPrintfA(kLogError, "GmHint: the picture file 0x%x has no texture", file);
        return;
    }
    const uint32_t op = 7, word = 18;
    const HHandle material = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, 992, 0);
    // The texture handle is released before the material is tested, so the failure path below does
    // not leak it.
    HandleClose(texture);
    if (!material) {
        LogPrintfA(kLogError, "GmHint: no material for the picture file 0x%x", file);
        return;
    }
    const FrameId image = FrCreate(frame, kHintImageStyle, kHintChildImage, CtlImgProc, 0, nullptr);
    const float size[2] = {kHintImageSize, kHintImageSize}, uv[2] = {1, 1}, origin[2] = {0, 0};
    CtlImgSetImage(image, material, size, uv, origin);
    HandleClose(material);
}

// pHintCreate makes at most one of the two pictures, so the order of the tests does not matter.
// With neither, side is 0 and the result is 0.
FrameId pHintPicture(FrameId frame, float* side) {
    if (const FrameId s = FrGetChild(frame, kHintChildSkill)) {
        *side = kHintSkillSize;
        return s;
    }
    if (const FrameId i = FrGetChild(frame, kHintChildImage)) {
        *side = kHintImageSize;
        return i;
    }
    *side = 0;
    return 0;
}

// Places (or, with extent, measures) the picture and the text.
void pHintSteps(const HintRec* r, FrameRect* rect, FrSize* extent) {
    // Measuring and placing take the same steps, so the measured size fits the later layout. The
    // picture uses up width at its edge, then the gap is cut off, and the text gets the rest. A
    // picture measured at 96 x 96 beside a text of 150 x 60 gives 96 + 4 + 150 = 250 wide and 96
    // high.
    float side = 0, pictureWidth = 0, pictureHeight = 0;
    const uint32_t edge = r->side ? MARGINS_LEFT : MARGINS_RIGHT;
    if (const FrameId p = pHintPicture(r->frame, &side)) {
        MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, side, side, 0, 0, 0, 0};
        const uint32_t flags = MARGINS_TOP | MARGINS_CONSUME_WIDTH | edge;
        if (extent) {
            FrSize e{};
            MarginsMeasure(p, flags, rect, &e, &c);
            pictureWidth = e.width + kHintGap;
            pictureHeight = e.height;
        } else {
            MarginsPlace(p, flags, rect, &c);
        }
        MarginsInset(edge, rect, kHintGap);
    }
    const FrameId t = FrGetChild(r->frame, kHintChildText);
    if (!t) {
        if (extent) *extent = FrSize{pictureWidth, pictureHeight};
        return;
    }
    if (extent) {
        FrSize e{};
        MarginsMeasure(t, MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_HEIGHT, rect, &e, nullptr);
        *extent = FrSize{pictureWidth + e.width, std::max(pictureHeight, e.height)};
    } else {
        MarginsPlace(t, MARGINS_TOP | MARGINS_FILL_WIDTH, rect, nullptr);
    }
}

// The panel's centre on the screen against the middle of the root.
uint32_t pHintSideNow(FrameId frame) {
    FrPoint pos{};
    FrSize size{};
    FrGetGeometry(frame, &pos, &size, nullptr, nullptr);
    // Positions are relative to the parent, so the offsets of all ancestors are added to get a
    // centre comparable with the root's width.
    float x = pos.x + size.width / 2;
    for (FrameId p = FrGetParent(frame); p; p = FrGetParent(p)) {
        FrPoint pp{};
        FrGetGeometry(p, &pp, nullptr, nullptr, nullptr);
        x += pp.x;
    }
    FrSize root{};
    FrGetGeometry(0, nullptr, &root, nullptr, nullptr);
    return GmHintPictureSide(x, root.width);
}

// The HintRec holds copies of the kind and time and no pointer to the record. A missing record
// still goes through the timer, so the queue is asked and released as for any other hint.
void pHintCreate(FrameMsg* msg, const GmHintRecord* h) {
    auto* r = static_cast<HintRec*>(ALLOCZERO(sizeof(HintRec)));
    r->frame = msg->frameId;
    r->side = 1;
    r->kind = kHintKindNone;
    pHintSlot(msg) = r;
    FrSetFont(msg->frameId, kHintFont);
    // Transparent until pHintStart fades it in, so a waiting hint does not show.
    FrSetAlpha(msg->frameId, 0);
    if (!h) {
        LogPrintfA(kLogError, "GmHint: no hint record");
        FrSetTimer(msg->frameId, kHintTimerNoText, 0);
        return;
    }
    r->kind = uint32_t(h->kind);
    r->displaySeconds = float(h->displayMs) * 0.001f;
    // Kind 9, for example, shows the skill in slot 9 - 6 = 3. An empty slot leaves these kinds
    // without a picture, even if the record names an image file.
    if (r->kind >= GM_HINT_FIRST_SLOT_KIND && r->kind <= GM_HINT_LAST_SLOT_KIND) {
        const CharCliSkillSlot* slot = CharCliSkillbarGetSlot(CharCliGetControlledAgentId(),
                                                              r->kind - GM_HINT_FIRST_SLOT_KIND);
        if (slot && slot->skillId) {
            const FrameId s =
                FrCreate(msg->frameId, 0, kHintChildSkill, GmCtlSkImageProc, 0, nullptr);
            FrSetMouseFlags(s, 0, 0xFFFFFFFFu);
            FrSendMsg(s, GM_SK_IMAGE_SKILL, slot->skillId, 0);
        }
    } else if (h->imageFile) {
        pHintImage(msg->frameId, uint32_t(h->imageFile));
    }
    if (h->text) {
        const FrameId t =
            FrCreate(msg->frameId, kHintTextStyle, kHintChildText, CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
        CtlTextMlSetText(t, h->text);
    } else {
        // No text to wait for: the hint asks its queue at once.
        FrSetTimer(msg->frameId, kHintTimerNoText, 0);
    }
}

}  // namespace

// On a screen 1000 wide, a centre at 400 gives 1, while 500, exactly the middle, gives 0.
uint32_t GmHintPictureSide(float centreX, float screenWidth) {
    return centreX < screenWidth / 2 ? 1u : 0u;
}

uint32_t GmHintProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            if (q && q->baseProc) *q->baseProc = UiCtlHint;
            if (q && q->baseFlags) *q->baseFlags = 1;
            if (q && q->style) *q->style |= 0x20u;
            return 0;
        }
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of the record.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            pHintCreate(msg, reinterpret_cast<const GmHintRecord*>(arg));
            return 0;
        }
        case FR_MSG_DESTROY:
            if (pHintSlot(msg)) FREE(pHintSlot(msg));
            // The slot is cleared because the other handlers test it before they use the record.
            pHintSlot(msg) = nullptr;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == kHintChildText && n->code == CTLTEXTML_NOTIFY_READY &&
                pHintSlot(msg))
                pHintReady(pHintSlot(msg));
            return 0;
        }
        case FR_MSG_RECT_CHANGED:
            if (HintRec* r = pHintSlot(msg)) {
                const uint32_t side = pHintSideNow(msg->frameId);
                // Layout is invalidated just when the panel crosses the middle, not on each move
                // or resize.
                if (side != r->side) {
                    r->side = side;
                    FrInvalidateLayout(msg->frameId);
                }
            }
            return FrDefProc(msg, w, l);
        case UI_QUEUED_SHOWN:
            // A time of 0 means the text is not ready yet; pHintReady then asks the queue itself
            // once it is.
            if (HintRec* r = pHintSlot(msg); r && r->displaySeconds != 0 && !r->started)
                pHintStart(r);
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            pHintHide(msg->frameId);
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            if (t->timerId == kHintTimerNoText) {
                // Killed first, so the queue is asked once and not again on a further tick.
                FrKillTimer(msg->frameId, kHintTimerNoText);
                if (pHintSlot(msg)) pHintReady(pHintSlot(msg));
                return 0;
            }
            if (t->timerId != 0) return 0;
            // The frame outlives this call because it fades for a second, so the parent can still
            // be notified from it.
            pHintHide(msg->frameId);
            FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m || !pHintSlot(msg)) return 0;
            FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
            pHintSteps(pHintSlot(msg), &rect, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size || !pHintSlot(msg)) return 0;
            // The lower edge lies at -10000 instead of the layout's 0, so a long text can measure
            // taller than maxHeight.
            FrameRect rect{0, -10000, m->maxWidth, m->maxHeight};
            FrSize extent{};
            pHintSteps(pHintSlot(msg), &rect, &extent);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
