// The NPC interaction window, its content and its option lines.
#include "Products/Zv/Win/GmNpc.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCli.h"
#include "client/game/ConstSkill.h"
#include "client/game/CharCliTrade.h"
#include "client/game/GdCli.h"

namespace {

constexpr uint32_t kFileIconsA = 0x01023797, kFileIconsB = 0x01023798;
constexpr uint32_t kFileBorder = 0x01021127, kFileBorderHover = 0x01021129;
constexpr uint32_t kTextLiteral = 8;
constexpr uint32_t kTextColour = 0xFFF0F0F0;
constexpr uint32_t kFontName = 8, kFontOption = 3, kFontOptionHover = 5;
// Choose and Done share the value 6 without clashing: an option line sends the first to the
// content, the content sends the second to the window. A new code has to be unique only among the
// notifications that one receiver gets from the same child.
constexpr uint32_t kNotifyChoose = 6, kNotifyAddButton = 7, kNotifyDone = 6;
// Answered belongs to the flags of the content, Hover and Pressed to those of an option line, so
// the two uses of 0x1 never meet in one word.
constexpr uint32_t kFlagAnswered = 0x1, kFlagHover = 0x1, kFlagPressed = 0x2;
// Both ends are valid: Choose accepts web address numbers 1 to 51 and ignores others.
constexpr uint32_t kWebLinkFirst = 1, kWebLinkLast = 51;
constexpr float kMargin = 4.0f, kInset = 4.0f, kLineGap = 4.0f, kLineMaxWidth = 250.0f;
constexpr float kSkillSide = 32.0f, kEmptyLine = 16.0f;
constexpr float kMinWidth = 272.0f, kButtonMinWidth = 100.0f, kViewMaxHeight = 350.0f;

// The option icons' two lists, loaded while the option class is in use.
constexpr UiArtListFile kListFiles[2] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {32, 32}, {256, 128}, kFileIconsA, 26},
    {0, UI_SKIN_BLEND_DEFAULT, 0, {16, 16}, {128, 64}, kFileIconsB, 22}};
// One set serves all option lines. GmNpcOptionLine fills it on FR_MSG_CLASS_START and releases it
// on FR_MSG_CLASS_STOP, so a line must not keep a list handle beyond that.
UiArtListSet<2>& pLists() {
    static UiArtListSet<2> l;
    return l;
}
HFrameImageList pList(uint32_t which) { return pLists()[which]; }

FrameId pFirstCreated(FrameId parent) { return FrGetRelative(parent, FR_REL_FIRST_CREATED, 0); }
FrameId pNextCreated(FrameId parent, FrameId f) {
    return FrGetRelative(parent, FR_REL_NEXT_CREATED, f);
}
// A missing or hidden frame counts as 0 by 0, which lets the layouts pass on the result of
// FrGetChild unchecked, for instance when the window has no name child.
FrSize pMeasure(FrameId f, float width, float height) {
    if (!f || !!(FrGetState(f) & FRAME_STATE_HIDDEN)) return FrSize{0, 0};
    return FrMeasure(f, FrSize{width, height});
}

// ---- Option line -------------------------------------------------------------------------

class CGmNpcLine final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The create parameter arrives by address, hence the double step. The option's words are
        // copied into the line, because the option itself is not kept after creation.
        const auto* o = reinterpret_cast<const GmNpcOption*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(o != nullptr, "GmNpcOptionLine: no option");
        kind = o->kind;
        value = o->value;
        extra = o->extra;
        // The event reaches GmNpcOptionLine, which turns it into a call of Hover.
        FrSubscribe(frameId, FR_MSG_MOUSE_OVER_CHANGED);
        uint32_t list = 0, cell = 0;
        // For a skill option, extra is the skill number; valid numbers run from 1 to
        // CONST_SKILL_COUNT - 1. A line with any other number is still created and can be chosen,
        // but has its text alone.
        if (kind == GM_NPC_KIND_SKILL && (extra == 0 || extra >= CONST_SKILL_COUNT)) {
            // Server data: a skill the game rules do not have shows no picture.
            LogPrintfA(kLogError, "GmNpc: skill %u of an option ignored", extra);
        } else if (kind == GM_NPC_KIND_SKILL) {
            // The skill UI's picture and tip; the tip spans the skill's attribute levels.
            const FrameId image = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, GM_NPC_LINE_SKILL,
                                           GmCtlSkImageProc, 0, nullptr);
            FrSetMouseFlags(image, 0, ~0u);
            FrSendMsg(image, GM_SK_IMAGE_SKILL, extra, 0);
            const SkTipData tip{extra, 0, SK_TIP_LEVEL_RANGE, 0, 0};
            FrSetTip(frameId, 0, GmTipSkillProc, &tip, sizeof tip);
            FrSetTipPlacement(frameId, 10, 3, FrPoint{0, 0});
        } else if (GmNpcOptionIcon(kind, &list, &cell) && pList(list)) {
            const CtlImageListRef ref{pList(list), cell};
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, GM_NPC_LINE_ICON, CtlImageListProc,
                     reinterpret_cast<FrWord>(&ref), nullptr);
        }
        const FrameId text = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, GM_NPC_LINE_TEXT,
                                      CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(text, 0, ~0u);
        FrSetFont(text, kFontOption);
        if (o->text) CtlTextMlSetText(text, o->text);
    }

    void Hover(bool on) {
        const bool was = (flags & kFlagHover) != 0;
        // Mouse changes inside the line arrive here too, so an unchanged state ends early without
        // touching the fonts or repainting.
        if (on == was) return;
        flags = on ? (flags | kFlagHover) : (flags & ~kFlagHover);
        if (const FrameId icon = FrGetChild(frameId, GM_NPC_LINE_ICON)) {
            // Icon cells come in pairs, the even one plain and the odd one highlighted: cell 20
            // becomes 21 under the mouse and 20 again after it. Setting or clearing the low bit
            // keeps this right even if it is applied twice.
            const uint32_t cell = CtlQuery65(icon);
            FrSendMsg(icon, CTLIMGLIST_SETINDEX, on ? (cell | 1u) : (cell & ~1u), 0);
        }
        if (const FrameId image = FrGetChild(frameId, GM_NPC_LINE_SKILL))
            FrSendMsg(image, GM_SK_IMAGE_HIGHLIGHT, on ? 1 : 0, 0);
        FrSetFont(FrGetChild(frameId, GM_NPC_LINE_TEXT), on ? kFontOptionHover : kFontOption);
        FrInvalidate(frameId);
    }

    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0) return;
        flags |= kFlagPressed;
        // The pressed flag changes the margins, so the size has to be updated for the content to
        // move; repainting alone would not place the children anew.
        FrUpdateSize(frameId);
        FrInvalidate(frameId);
    }
    void OnMouseUp(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0) return;
        // The flag is cleared wherever the button is released, while the choice is sent only if
        // the mouse is still over the line. Dragging off the line thus cancels the press.
        flags &= ~kFlagPressed;
        FrUpdateSize(frameId);
        FrInvalidate(frameId);
        if (m->over) {
            // The three words live on the stack and are valid only during the notification, so the
            // receiver has to copy them, as Choose does. The notification comes last because a
            // choice can close the whole window.
            const uint32_t choice[3] = {kind, value, extra};
            FrNotifyParent(frameId, kNotifyChoose, reinterpret_cast<FrWord>(choice), 0);
        }
    }
    void OnPaint(FrWord w) override {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        // The border belongs to the lowest layer only; requests for other layers add nothing.
        if (!info || !(info->layerMask & 1u)) return;
        char16_t name[16] = {};
        FileMakeName((flags & kFlagHover) ? kFileBorderHover : kFileBorder, name);
        const float rect[4] = {0, 0, info->width, info->height};
        const uint32_t size[2] = {32, 32};
        FrContentAddBorderThirds(frameId, rect, name, size, UI_SKIN_BLEND_DEFAULT, 0, 0, nullptr);
    }
    // Unpressed, each margin is 4. Pressed, left and top are 5, bottom and right 3, so each axis
    // still loses 8 units and the line keeps its size. CGmNpcContent::Pieces counts on that sum
    // when it adds 2 * kMargin around a line.
    void OnGetMargins(FrWord w) override {
        auto* r = reinterpret_cast<FrameRect*>(w);
        if (!r) return;
        // Pressed, the content shifts one unit right and down (y grows upward).
        const float shift = (flags & kFlagPressed) ? 1.0f : 0.0f;
        *r = FrameRect{kMargin + shift, kMargin - shift, kMargin - shift, kMargin + shift};
    }
    // A line has at most one of the two children, since OnCreate picks one branch, so the order of
    // the lookups only matters for speed.
    FrameId Icon() const {
        if (const FrameId s = FrGetChild(frameId, GM_NPC_LINE_SKILL)) return s;
        return FrGetChild(frameId, GM_NPC_LINE_ICON);
    }
    FrSize IconSize() const {
        const FrameId icon = Icon();
        if (!icon) return FrSize{0, 0};
        if (FrGetChildId(icon) == GM_NPC_LINE_SKILL) return FrSize{kSkillSide, kSkillSide};
        float cell[2] = {0, 0};
        uint32_t which = 0, index = 0;
        // The size comes from the list and not from the child, because the two lists have
        // different cells. If the list is no longer loaded, the size stays 0 by 0.
        if (GmNpcOptionIcon(kind, &which, &index) && pList(which))
            FrImageListGetCellSize(pList(which), cell);
        return FrSize{cell[0], cell[1]};
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrSize icon = IconSize();
        float x = 0;
        if (const FrameId f = Icon()) {
            FrSetPosition(f, FrPoint{0, (m->clientHeight - icon.height) * 0.5f}, icon);
            // With a skill picture 32 wide the text starts at 36; in a client area 242 wide it
            // gets the remaining 206. Without an icon x stays 0 and no gap is left.
            x = icon.width + kInset;
        }
        FrSetPosition(FrGetChild(frameId, GM_NPC_LINE_TEXT), FrPoint{x, 0},
                      FrSize{std::max(0.0f, m->clientWidth - x), m->clientHeight});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize icon = IconSize();
        // Must match the x that OnLayout gives the text; otherwise the text would be measured at
        // one width, wrapped at another and cut off or left with spare room.
        const float left = Icon() ? icon.width + kInset : 0;
        const FrSize text = pMeasure(FrGetChild(frameId, GM_NPC_LINE_TEXT),
                                     std::max(0.0f, m->maxWidth - left), m->maxHeight);
        m->size[0] = left + text.width;
        m->size[1] = std::max(icon.height, text.height);
        // Without icon and text the line would collapse to its margins; 16 units keep it visible
        // and clickable.
        if (!Icon() && text.height <= 0) m->size[1] = kEmptyLine;
    }

    // The initial kind is one past the last valid one, so GmNpcOptionIcon refuses it until
    // OnCreate has stored the real kind.
    uint32_t kind = GM_NPC_OPTION_KINDS, value = 0, extra = 0, flags = 0;
};

// ---- Content ---------------------------------------------------------------------------

class CGmNpcContent final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        const auto* d = reinterpret_cast<const GmNpcDialogue*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(d && d->text && d->text[0], "GmNpcContent: no dialogue text");
        // Kept for Answer, which picks the sending function by it.
        mode = static_cast<uint32_t>(d->kind);
        const FrameId text =
            FrCreate(frameId, 0x1300, GM_NPC_CONTENT_TEXT, CtlTextMlProc, 0, nullptr);
        const uint32_t colour = kTextColour;
        FrSendMsg(text, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        CtlTextMlSetText(text, d->text);
        // GmNpcContent handles these three events: the first adds an option, the other two report
        // what became of an opened web address.
        FrSubscribe(frameId, GM_NPC_EVENT_OPTION);
        FrSubscribe(frameId, GM_NPC_EVENT_URL_OTHER);
        FrSubscribe(frameId, GM_NPC_EVENT_URL_OPENED);
    }

    void AddOption(const GmNpcOption& o, bool fromList) {
        // A null text is allowed and gives an empty line; a text that is present must be a valid
        // encoded one. A rejected option is logged and dropped, and the rest of the dialogue goes
        // on.
        if (o.kind >= GM_NPC_OPTION_KINDS || (o.text && !TextIsValidEncoded(o.text))) {
            LogPrintfA(kLogError, "GmNpc: an option of kind %u ignored", o.kind);
            return;
        }
        if (o.kind == GM_NPC_KIND_BUTTON) {
            ASSERTMSG(!fromList, "GmNpc: a list option as a button");
            // Buttons stand below the scrolled content, so the window has to create them. The
            // option is passed by address and is read during the notification.
            FrNotifyParent(frameId, kNotifyAddButton, reinterpret_cast<FrWord>(&o), 0);
            return;
        }
        // The two ids keep the sources apart: ReplaceListOptions destroys the children with the
        // list id and leaves options added by events alone.
        const uint32_t id = fromList ? GM_NPC_CONTENT_LIST_OPTION : GM_NPC_CONTENT_EVENT_OPTION;
        const FrameId line =
            FrCreate(frameId, 0, id, GmNpcOptionLine, reinterpret_cast<FrWord>(&o), nullptr);
        FrSetUserData(line, o.value);
        if (fromList) {
            // List options are ordered relative to the first event option, whether they come
            // before or after it in time. While there is no event option the reference is 0.
            FrSetChildOrder(line, 1, firstOption);
        } else {
            FrSetChildOrder(line, 1, 0);
            if (!firstOption) firstOption = line;
        }
    }

    // The text's choices replace the previous list options.
    void ReplaceListOptions(const CtlTextMlLinks* links) {
        while (const FrameId old = FrGetChild(frameId, GM_NPC_CONTENT_LIST_OPTION)) FrDestroy(old);
        if (!links) return;
        for (uint32_t i = 0; i < links->count; ++i) {
            const CtlTextMlLink& link = links->links[i];
            const uint32_t v = link.linkId;
            // Three link ids get a kind of their own, the others get 11. Link 128, for example,
            // becomes kind 15, which GmNpcOptionIcon maps to list 1, cell 2. The kind decides the
            // icon here; the answer sent is the link id itself.
            const uint32_t kind = v == 127 ? 26 : v == 128 ? 15 : v == 130 ? 21 : 11;
            // A link's text is plain, but AddOption accepts encoded text only, so it is wrapped as
            // a literal. An empty link text is replaced by an empty string, so that the formatter
            // does not depend on the data pointer of an empty array.
            const EncodedText text =
                TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1,
                              link.text.Count() ? link.text.Data() : u"", TEXT_PARAM_END);
            AddOption(GmNpcOption{kind, text, v, 0}, true);
        }
        // One update after the loop is enough for all new lines.
        FrUpdateSize(frameId);
    }

    void Choose(const uint32_t* choice) {
        if (!choice) return;
        const uint32_t kind = choice[0], value = choice[1], extra = choice[2];
        // Tested before anything else: closing sends no answer and also works after an answer has
        // gone out.
        if (value == GM_NPC_ANSWER_CLOSE) {
            FrNotifyParent(frameId, kNotifyDone, 0, 0);
            return;
        }
        // A web option without an address number is answered at once like any other option.
        if (kind == GM_NPC_KIND_WEB && extra != 0) {
            if (flags & kFlagAnswered) return;
            // A number outside the range opens nothing and sends no answer. The answered flag
            // stays clear, so the player can still choose another option.
            if (extra < kWebLinkFirst || extra > kWebLinkLast) {
                LogPrintfA(kLogError, "GmNpc: web address %u of an option ignored", extra);
                return;
            }
            // The answer waits for the outcome of the web address. It is stored before UiUrlOpen,
            // so that an event raised during that call already finds it. A second web choice made
            // before the outcome replaces the first.
            pending = value;
            hasPending = true;
            UiUrlOpen(extra);
            return;
        }
        Answer(value);
    }

    void Answer(uint32_t value) {
        // One dialogue gets one answer. The flag is set before sending, so clicks on further lines
        // or buttons, or a late web outcome, do nothing. This path is shared by option lines,
        // window buttons and UrlOutcome.
        if (flags & kFlagAnswered) return;
        flags |= kFlagAnswered;
        if (mode == 1)
            CharCliDialogSendAnswer(value);
        else
            CharCliDialogAnswerGadget(value);
    }

    void UrlOutcome() {
        // Both web events lead here, and they can also concern an address that was not opened from
        // this dialogue; without a pending answer they are ignored. The mark is cleared first, so
        // a second event does not answer again.
        if (!hasPending) return;
        hasPending = false;
        Answer(pending);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Code 6 comes from the text child as well as from the option lines, with different data
        // behind word1. The child id decides which type the pointer has, so a new child sending
        // code 6 would need a branch of its own.
        if (!n || n->code != 6) return;
        if (n->childId == GM_NPC_CONTENT_TEXT)
            ReplaceListOptions(reinterpret_cast<const CtlTextMlLinks*>(n->word1));
        else
            Choose(reinterpret_cast<const uint32_t*>(n->word1));
    }

    // The text on top, then after one line the options, centred, 4 units apart.
    float Pieces(float width, float height, bool place) {
        // Measuring and placing share this walk, so the height reported by OnMeasure is the one
        // OnLayout fills. With place false no frame is moved.
        const FrameId text = FrGetChild(frameId, GM_NPC_CONTENT_TEXT);
        const FrSize t = pMeasure(text, width, height);
        float used = t.height;
        // y grows upward, so a piece at the top lies at the height minus its own.
        if (place) FrSetPosition(text, FrPoint{0, height - t.height}, FrSize{width, t.height});
        const float lineWidth = std::min(width, kLineMaxWidth);
        bool first = true;
        for (FrameId f = pFirstCreated(frameId); f; f = pNextCreated(frameId, f)) {
            if (f == text || !!(FrGetState(f) & FRAME_STATE_HIDDEN)) continue;
            // With a text 60 high, a font height of 16 and two lines of 20 plus margins, the sum
            // is 60 + 16 + 28 + 4 + 28 = 136. Laid out in 136 units, the first line lies at y 32
            // and the second at 0.
            used += first ? FrGetFontHeight(frameId) : kLineGap;
            first = false;
            // A line is measured without its margins and they are added afterwards: of a width of
            // 250 the line's own content gets 242. In an area 300 wide such a line starts at x 25.
            const FrSize s = pMeasure(f, lineWidth - 2 * kMargin, height);
            const float h = s.height + 2 * kMargin;
            if (place)
                FrSetPosition(f, FrPoint{(width - lineWidth) * 0.5f, height - used - h},
                              FrSize{lineWidth, h});
            used += h;
        }
        return used;
    }
    void OnLayout(FrWord w) override {
        if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w))
            Pieces(m->clientWidth, m->clientHeight, true);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = Pieces(m->maxWidth, m->maxHeight, false);
    }

    // The first option added by an event, the ordering reference for list options; 0 until there
    // is one.
    FrameId firstOption = 0;
    uint32_t flags = 0, mode = 2, pending = 0;
    // A separate mark, because 0 in pending may itself be an answer value.
    bool hasPending = false;
};

// ---- Window ------------------------------------------------------------------------------

class CGmNpc final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        const auto* d = reinterpret_cast<const GmNpcDialogue*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(d != nullptr, "GmNpc: no dialogue");
        // A gadget's name is an encoded text, a character's a plain one.
        if (const char16_t* name = SpeakerName(*d)) {
            const FrameId t = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, GM_NPC_CHILD_NAME,
                                       CtlTextProc, 0, nullptr);
            FrSetFont(t, kFontName);
            if (d->kind == 0)
                CtlTextSetText(t, name);
            else
                CtlTextSetPlain(t, name);
        }
        // The dialogue goes through the view to GmNpcContent as its create parameter. The struct
        // is a local, so it serves only while FrCreate runs.
        const CtlViewContent content{0, GmNpcContent, reinterpret_cast<FrWord>(d)};
        FrCreate(frameId, 0x8300, GM_NPC_CHILD_VIEW, CtlViewProc,
                 reinterpret_cast<FrWord>(&content), nullptr);
    }
    static const char16_t* SpeakerName(const GmNpcDialogue& d) {
        const auto agent = static_cast<uint32_t>(d.agentId);
        // Agent 0 means no speaker.
        if (!agent) return nullptr;
        const char16_t* name = nullptr;
        if (d.kind == 0 && GdCliAgentIsGadget(agent)) {
            name = GdCliGadgetGetName(agent);
            // The name is shown through CtlTextSetText, which takes encoded text, so a gadget name
            // that is not validly encoded is dropped instead of being shown.
            if (name && !TextIsValidEncoded(name)) name = nullptr;
        }
        if (d.kind == 1) name = CharCliAgentGetName(agent);
        // A kind other than 0 or 1, a missing name and an empty one all end as null, so the caller
        // has a single case to test.
        return name && name[0] ? name : nullptr;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        if (n->childId == GM_NPC_CHILD_BUTTON && n->code == FR_NOTIFY_ACTIVATED) {
            // The button's answer value was put in its user data when it was created. The message
            // is addressed to the view and handled in GmNpcContent, whose answered flag thus
            // covers buttons and option lines alike.
            FrSendMsg(FrGetChild(frameId, GM_NPC_CHILD_VIEW), GM_NPC_MSG_ANSWER,
                      FrGetUserData(n->frame), 0);
            return;
        }
        if (n->childId != GM_NPC_CHILD_VIEW) return;
        if (n->code == kNotifyDone) FrClose(frameId);
        if (n->code == kNotifyAddButton && n->word1) {
            const auto* o = reinterpret_cast<const GmNpcOption*>(n->word1);
            // All buttons share one child id, so FrGetChild cannot tell them apart. A press is
            // identified by the notifying frame, and the layouts walk the children with
            // pLastButton and pPrevButton.
            const FrameId b = FrCreate(frameId, 0x8300, GM_NPC_CHILD_BUTTON, UiCtlBtn, 0, nullptr);
            if (o->text) CtlBtnSetText(b, o->text);
            FrSetUserData(b, o->value);
            FrUpdateSize(frameId);
        }
    }

    // The buttons along the bottom from the right, the name on top, the view between.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float right = m->clientWidth, buttonHeight = 0;
        // Starting with the newest button puts it at the right edge and keeps the others in
        // creation order from left to right. In 272 units, buttons of 80 and 120 give x 152 for
        // the second and, widened to 100, x 52 for the first.
        for (FrameId f = pLastButton(); f; f = pPrevButton(f)) {
            const FrSize s = pMeasure(f, m->clientWidth, m->clientHeight);
            const float width = std::max(s.width, kButtonMinWidth);
            FrSetPosition(f, FrPoint{right - width, 0}, FrSize{width, s.height});
            right -= width;
            buttonHeight = std::max(buttonHeight, s.height);
        }
        float top = m->clientHeight;
        if (const FrameId name = FrGetChild(frameId, GM_NPC_CHILD_NAME)) {
            const FrSize s = pMeasure(name, m->clientWidth, m->clientHeight);
            top -= s.height;
            FrSetPosition(name, FrPoint{0, top}, FrSize{m->clientWidth, s.height});
        }
        // The view takes what the name and the tallest button leave, and never a negative height
        // when the window is too low for both.
        FrSetPosition(FrGetChild(frameId, GM_NPC_CHILD_VIEW), FrPoint{0, buttonHeight},
                      FrSize{m->clientWidth, std::max(0.0f, top - buttonHeight)});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float buttons = 0, buttonHeight = 0;
        for (FrameId f = pLastButton(); f; f = pPrevButton(f)) {
            const FrSize s = pMeasure(f, m->maxWidth, m->maxHeight);
            buttons += std::max(s.width, kButtonMinWidth);
            buttonHeight = std::max(buttonHeight, s.height);
        }
        // Buttons can widen the window: three of 100 need 300, more than the minimum of 272. The
        // name and the view are measured only after this, because their text wraps at the final
        // width.
        const float width = std::max(kMinWidth, buttons);
        const FrSize name = pMeasure(FrGetChild(frameId, GM_NPC_CHILD_NAME), width, m->maxHeight);
        // However long the dialogue is, the view is measured with at most 350 units of height on
        // offer.
        const FrSize view = pMeasure(FrGetChild(frameId, GM_NPC_CHILD_VIEW), width, kViewMaxHeight);
        m->size[0] = width;
        // The additional font height is spare room; OnLayout does not reserve it, so it goes to
        // the view.
        m->size[1] = buttonHeight + name.height + FrGetFontHeight(frameId) + view.height;
    }
    FrameId pLastButton() const {
        FrameId last = 0;
        for (FrameId f = pFirstCreated(frameId); f; f = pNextCreated(frameId, f))
            if (FrGetChildId(f) == GM_NPC_CHILD_BUTTON) last = f;
        return last;
    }
    FrameId pPrevButton(FrameId from) const {
        // Steps back over the name, the view and any other child in between; 0 ends the loops of
        // OnLayout and OnMeasure.
        for (FrameId f = FrGetRelative(frameId, FR_REL_PREV_CREATED, from); f;
             f = FrGetRelative(frameId, FR_REL_PREV_CREATED, f))
            if (FrGetChildId(f) == GM_NPC_CHILD_BUTTON) return f;
        return 0;
    }
};

}  // namespace

bool GmNpcOptionIcon(uint32_t kind, uint32_t* list, uint32_t* cell) {
    // {list, cell} by kind; list 2 = no icon.
    static const uint8_t kIcons[GM_NPC_OPTION_KINDS][2] = {
        {0, 20}, {0, 12}, {0, 14}, {0, 2},  {0, 16}, {0, 8},  {0, 10}, {0, 6}, {0, 22}, {0, 18},
        {0, 24}, {1, 0},  {2, 0},  {1, 10}, {1, 12}, {1, 2},  {0, 0},  {0, 2}, {1, 4},  {1, 20},
        {1, 18}, {1, 6},  {1, 8},  {0, 4},  {1, 10}, {1, 12}, {1, 14}, {2, 0}, {1, 16},
    };
    // The range test comes first because it guards the table access. On failure the outputs stay
    // untouched, so callers have to test the result or preset them.
    if (kind >= GM_NPC_OPTION_KINDS || kIcons[kind][0] == 2) return false;
    if (list) *list = kIcons[kind][0];
    // Every cell in the table is even, which leaves the odd neighbour for the highlighted picture
    // that Hover selects; a new entry has to keep to that.
    if (cell) *cell = kIcons[kind][1];
    return true;
}

uint32_t GmNpc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY) {
        // Names CtlDefProc as the base procedure of the window class.
        if (w) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CGmNpc>(msg, w, l);
}

uint32_t GmNpcContent(FrameMsg* msg, FrWord w, FrWord l) {
    // The subscribed events and the answer message have no virtual method in CGmNpcContent, so
    // they are taken here before the general dispatch.
    switch (msg->msgId) {
        case GM_NPC_EVENT_OPTION:
            if (w)
                UiCtlInstanceGet<CGmNpcContent>(msg)->AddOption(
                    *reinterpret_cast<const GmNpcOption*>(w), false);
            return 0;
        case GM_NPC_MSG_ANSWER:
            UiCtlInstanceGet<CGmNpcContent>(msg)->Answer(uint32_t(w));
            return 0;
        case GM_NPC_EVENT_URL_OTHER:
        case GM_NPC_EVENT_URL_OPENED:
            UiCtlInstanceGet<CGmNpcContent>(msg)->UrlOutcome();
            return 0;
        default:
            break;
    }
    return UiCtlInstanceProc<CGmNpcContent>(msg, w, l);
}

uint32_t GmNpcOptionLine(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            // Class start and stop break out of the switch instead of returning, so
            // UiCtlInstanceProc sees them as well.
            pLists().Take(kListFiles);
            break;
        case FR_MSG_CLASS_STOP:
            pLists().Release();
            break;
        case FR_MSG_MOUSE_OVER_CHANGED: {
            const auto* change = reinterpret_cast<const FrameId*>(w);
            if (change)
                UiCtlInstanceGet<CGmNpcLine>(msg)->Hover(change[0] &&
                                                         FrIsAncestorOf(msg->frameId, change[0]));
            return 0;
        }
        default:
            break;
    }
    return UiCtlInstanceProc<CGmNpcLine>(msg, w, l);
}
