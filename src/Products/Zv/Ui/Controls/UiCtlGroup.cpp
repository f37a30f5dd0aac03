/*
 * Builds small composite controls from standard text, button and edit frames: a group header that
 * opens and closes, a label and value line, a label that fades with the mouse over a sibling, and
 * an edit with its own label. The composites find their children by fixed ids, translate messages
 * for them and hand the rest to a base handler. The header and the labelled edit also pass chosen
 * child notifications up to their parent. Only the fading label allocates a record of its own;
 * open state, names and values are kept in the child frames and asked for when needed.
 */
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Ids count only under their own parent frame, which is why the stat line and the labelled edit
// below can use 0 and 1 again.
constexpr uint32_t kChildOpen = 0, kChildName = 1;
// Room for reading the name back in UI_GROUP_GET_NAME, counted in characters and not bytes.
constexpr uint32_t kNameChars = 256;

// Adds no fields to its base: whether the group is open is the expand button's check state, and
// the name is the text button's text. There is no second copy that could fall out of step with
// them.
class CGroupHeader final : public UiCtlInstance {
public:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // The create argument is the address of a word that holds the encoded name. A null address and
    // a zero word both give a header without a name, which UI_GROUP_SET_NAME can supply later.
    void OnCreate(FrWord arg) override {
        const FrWord a = arg ? *reinterpret_cast<const FrWord*>(arg) : 0;
        FrCreate(frameId, 0, kChildOpen, UiCtlBtnExpand, 0, u"CheckOpen");
        const FrameId name = FrCreate(frameId, 0x28000, kChildName, CtlTextBtnProc, 0, u"TxtName");
        if (a) {
            const EncodedText text = reinterpret_cast<EncodedText>(a);
            // The message wants the address of the text pointer, not the pointer itself, hence the
            // local variable. It exists only for the length of this call.
            FrSendMsg(name, CTLTEXTBTN_SETTEXT, reinterpret_cast<FrWord>(&text), 0);
        }
        // The text button's words come by address.
        static const uint32_t kColour = 0xFFFFEAB8u, kHover = 0xFFFFF5DFu, kStyle = 16;
        FrSendMsg(name, CTLTEXTBTN_SETCOLOR, reinterpret_cast<FrWord>(&kColour), 0);
        FrSendMsg(name, CTLTEXTBTN_SETHOVERCOLOR, reinterpret_cast<FrWord>(&kHover), 0);
        FrSendMsg(name, CTLTEXTBTN_SETSTYLE, reinterpret_cast<FrWord>(&kStyle), 0);
        FrSetFont(name, 8);
        if (FrTestStyle(frameId, UI_GROUP_STYLE_NAME_INERT)) FrSetMouseFlags(name, 0, ~0u);
        FrSetForm(frameId, u"UiCtlGroupHeader");
        // The expand button is hidden, not left out, so the messages that read or set the open
        // state still find their child.
        if (FrTestStyle(frameId, UI_GROUP_STYLE_NAME_ONLY)) {
            FrShow(Child(kChildOpen), 0);
            FrEnable(name, 0);
        }
    }

    // Turns the children's notifications into the header's own: 6 with 1 or 0 when the group opens
    // or closes, and 7 with the text button's word when its text is ready. Other codes end here.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == kChildOpen) {
            if (n->code == CTLBTN_NOTIFY_CHECKED) FrNotifyParent(frameId, 6, 1, 0);
            if (n->code == CTLBTN_NOTIFY_UNCHECKED) FrNotifyParent(frameId, 6, 0, 0);
        } else if (n->childId == kChildName) {
            // A press on the name (notification 5 with a zero word) clicks the expand button.
            if (n->code == FR_NOTIFY_MOUSE_DOWN && n->word1 &&
                *reinterpret_cast<const uint32_t*>(n->word1) == 0)
                CtlSend64(Child(kChildOpen));
            else if (n->code == CTLTEXTBTN_NOTIFY_TEXTREADY)
                FrNotifyParent(frameId, 7, n->word1, 0);
        }
    }
};

// ---- Stat line ----------------------------------------------------------------

constexpr uint32_t kChildLabel = 0, kChildValue = 1;

FrameId pStatChild(FrameId frame, uint32_t id) { return FrGetChild(frame, id); }

// The framed background with its lower margin 2 units smaller.
uint32_t pStatValueFrame(FrameMsg* msg, FrWord w, FrWord l) {
    // The skin must run first, since it writes the margins that the next line corrects: a lower
    // margin of 6 becomes 4. A null address is passed over.
    const uint32_t r = UiCtlFrameSkin(msg, w, l);
    if (msg->msgId == FR_MSG_GET_MARGINS && l) reinterpret_cast<FrameRect*>(l)->bottom -= 2;
    return r;
}

}  // namespace

// Answers the group messages and leaves all others to UiCtlInstanceProc, which works with the
// CGroupHeader object. The four cases look up that object and its children, so they need a header
// that has already been created.
uint32_t UiCtlGroupHeader(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case UI_GROUP_GET_OPEN: {
            ASSERTMSG(l != 0, "UiCtlGroupHeader: no answer address");
            CGroupHeader* g = UiCtlInstanceGet<CGroupHeader>(msg);
            *reinterpret_cast<uint32_t*>(l) = CtlQuery66(g->Child(kChildOpen)) ? 1u : 0u;
            return 0;
        }
        case UI_GROUP_GET_NAME: {
            ASSERTMSG(l != 0, "UiCtlGroupHeader: no name array");
            CGroupHeader* g = UiCtlInstanceGet<CGroupHeader>(msg);
            // Zero-filled, so the length taken below is 0 if nothing gets written.
            char16_t name[kNameChars] = {};
            CtlTextBtnGetText(g->Child(kChildName), name, kNameChars);
            auto* out = reinterpret_cast<Array<char16_t>*>(l);
            // Replaces what the caller's array held. The terminator is counted as an element: a
            // name of 5 characters gives 6 elements, and an empty name gives 1.
            out->Clear();
            out->Append(name, StrLenW(name) + 1);
            return 0;
        }
        case UI_GROUP_SET_OPEN: {
            CGroupHeader* g = UiCtlInstanceGet<CGroupHeader>(msg);
            // Any non-zero word means open and is reduced to 1 for the button.
            CtlSend65W(g->Child(kChildOpen), w ? 1 : 0);
            return 0;
        }
        case UI_GROUP_SET_NAME: {
            ASSERTMSG(w != 0, "UiCtlGroupHeader: no name");
            CGroupHeader* g = UiCtlInstanceGet<CGroupHeader>(msg);
            // Callers pass the encoded text itself, while the text button expects the address of
            // one, as in OnCreate.
            const EncodedText text = reinterpret_cast<EncodedText>(w);
            FrSendMsg(g->Child(kChildName), CTLTEXTBTN_SETTEXT, reinterpret_cast<FrWord>(&text), 0);
            return 0;
        }
    }
    return UiCtlInstanceProc<CGroupHeader>(msg, w, l);
}

// The value half of a stat line: standard text with a frame around it and a least width. UiCtlStat
// creates it as its second child.
uint32_t UiCtlStatValue(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            // The style bits are added with an OR, so those already present in the word stay set.
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlTextProc;
            *info->style |= 0x29000;
            return 0;
        }
        case FR_MSG_CREATE:
            static const uint32_t kValueColour = 0xFFF0F0F0u;
            // The colour goes by address and the style on the next line by value; swapping the two
            // forms would make the control read the wrong thing.
            FrSendMsg(frame, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kValueColour), 0);
            FrSendMsg(frame, CTLTEXT_SETSTYLE, 64, 0);
            FrPushHandler(frame, pStatValueFrame, 0);
            return 0;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // Applied after the base has measured, so short values still get a frame of even
            // width: 10 becomes 23, while 40 stays 40. The height is left as measured.
            if (m->size[0] < 23) m->size[0] = 23;
            return r;
        }
    }
    return FrDefProc(msg, w, l);
}

// Arranges two text children and forwards texts to them. The label and value messages take the
// encoded text directly in the first word, and a zero word is not allowed.
uint32_t UiCtlStat(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId label = FrCreate(frame, 0x20300, kChildLabel, CtlTextProc, 0, nullptr);
            const FrameId value =
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildValue, UiCtlStatValue, 0, nullptr);
            FrSetMouseFlags(label, 0, ~0u);
            FrSetMouseFlags(value, 0, ~0u);
            static const uint32_t kLabelColour = 0xFFFFEAB8u;
            FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kLabelColour), 0);
            break;
        }
        case FR_MSG_GET_MARGINS:
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 2, 0, 2};
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect rect{0, 0, r->clientWidth, r->clientHeight};
            // The value is placed before the label and both calls work on the same rectangle. The
            // measure case below uses the same order and the same placement codes; change them
            // together, or the measured size no longer fits the layout.
            MarginsPlace(pStatChild(frame, kChildValue), 0x8A, &rect, nullptr);
            MarginsPlace(pStatChild(frame, kChildLabel), 0x86, &rect, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrameRect rect{0, 0, m->maxWidth, m->maxHeight};
            // Grows through the three calls that follow: the value, a gap of 5 units, then the
            // label. The final extent is the size reported.
            FrSize extent{0, 0};
            MarginsMeasure(pStatChild(frame, kChildValue), 0x8A, &rect, &extent, nullptr);
            MarginsInsetAccumulate(8, &rect, 5, &extent);
            MarginsMeasure(pStatChild(frame, kChildLabel), 0x86, &rect, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        case UI_STAT_SET_LABEL:
            ASSERTMSG(w != 0, "UiCtlStat: no label text");
            CtlTextSetText(pStatChild(frame, kChildLabel), reinterpret_cast<EncodedText>(w));
            return 0;
        case UI_STAT_SET_VALUE:
            ASSERTMSG(w != 0, "UiCtlStat: no value text");
            CtlTextSetText(pStatChild(frame, kChildValue), reinterpret_cast<EncodedText>(w));
            return 0;
        case UI_STAT_SET_NUMBER: {
            const int32_t v = static_cast<int32_t>(w);
            // The sign is carried by the choice of text, 5 for negative and 4 for the rest, so
            // only the magnitude is formatted: -12 gives text 5 with 12, and 0 gives text 4 with
            // 0. Negating in 64 bits keeps the lowest value correct, as -2147483648 becomes
            // 2147483648, which a 32-bit signed number cannot hold.
            const uint32_t magnitude =
                v < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(v)) : static_cast<uint32_t>(v);
            CtlTextSetText(
                pStatChild(frame, kChildValue),
                TextEncodeFmt(v < 0 ? 5 : 4, TEXT_PARAM_NUM1, magnitude, TEXT_PARAM_END));
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Shy label --------------------------------------------------------------------

namespace {

// One per shy label, reached through the frame's instance word from create to destroy. The watched
// id starts as ~0u, which stands for no sibling chosen yet.
struct CShy {
    FrameId frameId;
    uint32_t watchId;
};

// Whether frame is the watched child of the label's parent or inside it.
bool pInside(FrameId label, uint32_t watchId, FrameId frame) {
    const FrameId parent = FrGetParent(label);
    ASSERTMSG(parent != 0, "UiCtlTextShy: a label without a parent");
    const FrameId watched = FrGetChild(parent, watchId);
    // A sibling that does not exist, or a mouse over no frame, counts as outside.
    return watched && frame && FrIsAncestorOf(watched, frame);
}

// The two directions swap 1.0 and 0.2, and the last value is larger on the way out. Callers
// compare the state before and after and call this only when it differs, so moving about inside
// the sibling does not start the fade again.
void pShyFade(FrameId label, bool in) {
    if (in)
        FrFadeAlpha(label, 0, 1.0f, 0.2f, 0.2f);
    else
        FrFadeAlpha(label, 0, 0.2f, 1.0f, 0.6f);
}

constexpr uint32_t kChildEdit = 0, kChildEditLabel = 1;

}  // namespace

// Standard text whose alpha follows the mouse over a sibling named with UI_SHY_WATCH. The sibling
// is looked up by id each time, so it may be created after the label or go away before it.
uint32_t UiCtlTextShy(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            return 0;
        case FR_MSG_CREATE: {
            auto* s = new (MemAlloc(sizeof(CShy), 0, __FILE__, __LINE__)) CShy{frame, ~0u};
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // The mouse moves over other frames, not over the label, so the label has to subscribe
            // to hear of it.
            FrSubscribe(frame, FR_MSG_MOUSE_OVER_CHANGED);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                // Freed without a destructor call, which is enough while CShy holds only plain
                // numbers. A member that owns something would need one here.
                MemFree(reinterpret_cast<CShy*>(*msg->instance));
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_MOUSE_OVER_CHANGED: {
            ASSERTMSG(msg->instance && *msg->instance, "UiCtlTextShy: no instance");
            const auto* s = reinterpret_cast<CShy*>(*msg->instance);
            const auto* change = reinterpret_cast<const FrameId*>(w);  // {new frame, old frame}
            // With no watched sibling there is nothing to compare; the message still goes on to
            // the base text.
            if (!change || !FrGetChild(FrGetParent(frame), s->watchId)) break;
            const bool now = pInside(frame, s->watchId, change[0]);
            const bool before = pInside(frame, s->watchId, change[1]);
            // Moving from one part of the sibling to another gives true for both frames and
            // changes nothing; only crossing its border fades the label.
            if (now != before) pShyFade(frame, now);
            break;
        }
        case UI_SHY_WATCH: {
            ASSERTMSG(msg->instance && *msg->instance, "UiCtlTextShy: no instance");
            auto* s = reinterpret_cast<CShy*>(*msg->instance);
            const uint32_t id = static_cast<uint32_t>(w);
            if (id == s->watchId) return 0;
            const FrameId over = FrGetMouseOver();
            // Both answers are for the mouse's present place, one with the old id and one with the
            // new, so the label fades only if the change of sibling alters the result. The new id
            // is stored last because this line still needs the old one.
            const bool before = pInside(frame, s->watchId, over);
            const bool now = pInside(frame, id, over);
            if (now != before) pShyFade(frame, now);
            s->watchId = id;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// Behaves towards its owner like the edit it contains: the edit's messages go down, its
// notifications come up, and the label is added beside it.
uint32_t UiCtlLabelledEdit(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    // Tested before the switch, so a case numbered 64 to 75 below would never be reached. Messages
    // of this control's own need numbers outside that range.
    if (msg->msgId >= 64 && msg->msgId <= 75)
        return FrSendMsg(FrGetChild(frame, kChildEdit), msg->msgId, w, l);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(arg != 0, "UiCtlLabelledEdit: no create record");
            const auto* r = reinterpret_cast<const UiCtlLabelledEditCreate*>(arg);
            FrCreate(frame, r->editStyle | 0x300, kChildEdit, UiCtlEdit, 0, nullptr);
            const FrameId label = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildEditLabel,
                                           CtlTextMlProc, 0, nullptr);
            // The label text is optional, but the record that carries it is not.
            if (r->label) CtlTextMlSetText(label, r->label);
            FrSendMsg(label, CTLTEXTML_SETRUNFLAGS, 16, 0);
            FrSetMouseFlags(label, 0, ~0u);
            break;
        }
        case FR_MSG_ENABLE_CHANGED:
            // Only the edit follows the enabled state; the label is left as it is.
            FrEnable(FrGetChild(frame, kChildEdit), w ? 1 : 0);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Codes 6 to 11 from the edit reach the owner with both words unchanged. Everything
            // else, including whatever the label reports, stops here.
            if (n->childId == kChildEdit && n->code >= 6 && n->code <= 11)
                FrNotifyParent(frame, n->code, n->word1, n->word2);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            const FrameId edit = FrGetChild(frame, kChildEdit),
                          label = FrGetChild(frame, kChildEditLabel);
            const FrSize big{r->clientWidth, r->clientHeight};
            const float m0 = FrMeasure(edit, big).height, m1 = FrMeasure(label, big).height;
            FrameRect rect{0, 0, r->clientWidth, r->clientHeight};
            // Half the height difference brings the label level with the middle of the edit: an
            // edit of 30 and a label of 20 give 5. A label taller than the edit makes the value
            // negative.
            MarginsInset(16, &rect, (m0 - m1) / 2);
            MarginsPlace(label, 0x94, &rect, nullptr);
            // Gives the edit the full height again after the inset made for the label. The
            // horizontal bounds are not reset, so they keep what the label's placement left in
            // them.
            rect.bottom = 0;
            rect.top = r->clientHeight;
            // A gap of half the font height, so it grows with the font: a height of 12 gives 6.
            MarginsInset(4, &rect, FrGetFontHeight(frame) / 2);
            MarginsPlace(edit, 0x30, &rect, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const uint32_t res = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize big{m->maxWidth, m->maxHeight};
            const float a = FrMeasure(FrGetChild(frame, kChildEdit), big).height;
            const float b = FrMeasure(FrGetChild(frame, kChildEditLabel), big).height;
            // Replaces the base's answer: all the width on offer, and the taller of the two
            // children, so 30 and 20 give 30.
            m->size[0] = m->maxWidth;
            m->size[1] = a > b ? a : b;
            return res;
        }
        case UI_LABELLED_GET_LABEL_SIZE: {
            ASSERTMSG(l != 0, "UiCtlLabelledEdit: no size address");
            // The generous limit keeps the available space from restricting the label, so the
            // answer is its natural size and not the one it has in the present layout.
            const FrSize s = FrMeasure(FrGetChild(frame, kChildEditLabel), FrSize{10000, 10000});
            auto* out = reinterpret_cast<float*>(l);
            out[0] = s.width;
            out[1] = s.height;
            return 0;
        }
        // The label's message 71 cannot be sent under its own number, because the range test at
        // the top would give it to the edit; 77 stands in for it here.
        case 77:
            return FrSendMsg(FrGetChild(frame, kChildEditLabel), 71, w, l);
    }
    return FrDefProc(msg, w, l);
}

// Typed wrapper around the message. The array must have room for two floats, width first and then
// height, and must not be null.
void UiCtlLabelledEditGetLabelSize(FrameId frame, float size[2]) {
    FrSendMsg(frame, UI_LABELLED_GET_LABEL_SIZE, 0, reinterpret_cast<FrWord>(size));
}
