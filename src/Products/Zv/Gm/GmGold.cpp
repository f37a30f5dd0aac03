// The gold display and its icons.
#include "Products/Zv/Gm/GmGold.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/ItCli.h"

namespace {

// Shows an amount of gold as text and icon children of one frame and keeps it in step with the
// character's or the storage's gold. GmGold owns a CGmGold through the frame's instance word and
// passes messages to it. A new amount goes through Show, which sets the texts, the platinum part's
// visibility and the colour, then asks for a new size; Measure and Layout then work from the same
// child widths. GmGoldIcon paints a single cell of an image list that the controls share by
// counted holds.
constexpr uint32_t kFileIcons = 122674;
constexpr uint32_t kTextNumber = 4, kTextTipGold = 765, kTextTipPlatinum = 766;
constexpr uint32_t kTextLabel = 31685;
constexpr uint32_t kNumberStyle = 0x2A300, kNumberFontStyle = 16;
constexpr uint32_t kIconCellPlatinum = 0, kIconCellGold = 1, kIconLayer = 5;
constexpr uint32_t kIconDragCharacter = 0x400, kIconDragStorage = 0x800;
constexpr float kIconMax = 32.0f, kPartGap = 4.0f;

// The platinum and gold pictures, 32 x 32 cells on a 64 x 32 texture.
constexpr UiArtListFile kIconFiles[1] = {{17, 7, 0, {32, 32}, {64, 32}, kFileIcons, 2}};
UiArtListSet<1>& pIcons() {
    static UiArtListSet<1> l;
    return l;
}

// The size passed on is in bytes and includes the terminating zero.
void pTip(FrameId frame, uint32_t textId) {
    const EncodedText t = TextEncodeId(textId);
    FrSetTip(frame, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
}

// Holds only the frame and the amount. Options and children are looked up from the frame each
// time, so there is no second copy to keep in step.
struct CGmGold {
    FrameId frame;
    uint32_t value;

    uint32_t Style() const {
        uint32_t style = 0;
        for (uint32_t s :
             {GM_GOLD_FROM_LEFT, GM_GOLD_ALWAYS_PLATINUM, GM_GOLD_NO_DRAG, GM_GOLD_CHARACTER,
              GM_GOLD_STORAGE, GM_GOLD_RED_CHARACTER, GM_GOLD_RED_TOTAL, GM_GOLD_LABELLED})
            if (FrTestStyle(frame, s)) style |= s;
        return style;
    }
    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void Create() {
        const uint32_t style = Style();
        // Recolour compares with one limit, so the two red rules exclude each other.
        ASSERTMSG(!((style & GM_GOLD_RED_CHARACTER) && (style & GM_GOLD_RED_TOTAL)),
                  "GmGold: red against the character's and against all gold at once");
        FrSetMouseFlags(frame, 0, ~0u);
        for (uint32_t id : {GM_GOLD_NUMBER_PLATINUM, GM_GOLD_NUMBER_GOLD, GM_GOLD_LABEL}) {
            // Without the label style this child does not exist, so later code tests the looked-up
            // frame before positioning or colouring it.
            if (id == GM_GOLD_LABEL && !(style & GM_GOLD_LABELLED)) continue;
            const FrameId t = FrCreate(
                frame, kNumberStyle, id, CtlTextProc,
                id == GM_GOLD_LABEL ? reinterpret_cast<FrWord>(TextEncodeId(kTextLabel)) : 0,
                nullptr);
            FrSendMsg(t, CTLTEXT_SETSTYLE, kNumberFontStyle, 0);
            const uint32_t colour = GM_GOLD_COLOUR_NORMAL;
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        }
        // This hold is given back when the frame is destroyed; the two must stay paired. It is
        // taken before the icon frames that paint from the list are created.
        GmGoldIconsAddRef();
        // The no-drag style wins over both sources, and the character wins over the storage when
        // both are set. A display that follows neither gets no drag style.
        const uint32_t drag = (style & GM_GOLD_NO_DRAG)     ? 0
                              : (style & GM_GOLD_CHARACTER) ? kIconDragCharacter
                              : (style & GM_GOLD_STORAGE)   ? kIconDragStorage
                                                            : 0;
        const FrameId platinum =
            FrCreate(frame, drag, GM_GOLD_ICON_PLATINUM, GmGoldIcon, kIconCellPlatinum, nullptr);
        const FrameId gold =
            FrCreate(frame, drag, GM_GOLD_ICON_GOLD, GmGoldIcon, kIconCellGold, nullptr);
        pTip(platinum, kTextTipPlatinum);
        pTip(gold, kTextTipGold);
        // Show needs the children, so the first amount is set only after they are created. The
        // character comes before the storage here as in OnGold, so the subscription and the later
        // updates agree on the source.
        if (style & GM_GOLD_CHARACTER) {
            FrSubscribe(frame, ITEM_EVENT_GOLD_CARRIED);
            Show(ItCliGetGoldCharacter());
        } else if (style & GM_GOLD_STORAGE) {
            FrSubscribe(frame, ITEM_EVENT_GOLD_STORED);
            Show(ItCliGetGoldStorage());
        } else {
            Show(0);
        }
        if (style & GM_GOLD_RED_CHARACTER) FrSubscribe(frame, ITEM_EVENT_GOLD_CARRIED);
        if (style & GM_GOLD_RED_TOTAL) {
            FrSubscribe(frame, ITEM_EVENT_GOLD_CARRIED);
            FrSubscribe(frame, ITEM_EVENT_GOLD_STORED);
        }
    }

    bool PlatinumShown() const {
        const uint32_t style = Style();
        if (style & GM_GOLD_LABELLED) return false;
        // An amount of 999 hides the platinum part and 1000 shows it, unless the style keeps it up
        // for smaller amounts.
        return value / GM_GOLD_PER_PLATINUM != 0 || (style & GM_GOLD_ALWAYS_PLATINUM);
    }

    void Show(uint32_t amount) {
        // Stored first because PlatinumShown and Recolour read the member, not the argument.
        value = amount;
        const uint32_t style = Style();
        const bool platinum = PlatinumShown();
        FrShow(Child(GM_GOLD_NUMBER_PLATINUM), platinum);
        FrShow(Child(GM_GOLD_ICON_PLATINUM), platinum);
        // An amount of 2050 becomes 2 platinum and 50 gold, but a labelled display puts all 2050
        // in the gold number.
        const uint32_t gold = (style & GM_GOLD_LABELLED) ? amount : amount % GM_GOLD_PER_PLATINUM;
        CtlTextSetText(Child(GM_GOLD_NUMBER_GOLD),
                       TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, gold, TEXT_PARAM_END));
        if (platinum)
            CtlTextSetText(Child(GM_GOLD_NUMBER_PLATINUM),
                           TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1,
                                         amount / GM_GOLD_PER_PLATINUM, TEXT_PARAM_END));
        if (style & (GM_GOLD_RED_CHARACTER | GM_GOLD_RED_TOTAL)) Recolour();
        // Comes last, since new digits or a platinum part that appears or goes change what Measure
        // returns.
        FrUpdateSize(frame);
    }

    void Recolour() {
        const uint32_t style = Style();
        ASSERTMSG(style & (GM_GOLD_RED_CHARACTER | GM_GOLD_RED_TOTAL), "GmGold: no colour rule");
        // The sum is kept in 64 bits: 3,000,000,000 carried and 2,000,000,000 stored would wrap in
        // 32 bits and turn a payable amount red.
        uint64_t available = ItCliGetGoldCharacter();
        if (style & GM_GOLD_RED_TOTAL) available += ItCliGetGoldStorage();
        // An amount equal to the gold at hand can still be paid and keeps the normal colour.
        const uint32_t colour = value <= available ? GM_GOLD_COLOUR_NORMAL : GM_GOLD_COLOUR_SHORT;
        for (uint32_t id : {GM_GOLD_NUMBER_GOLD, GM_GOLD_NUMBER_PLATINUM, GM_GOLD_LABEL})
            if (const FrameId t = Child(id))
                FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }

    void OnGold(uint32_t event, const uint32_t* record) {
        const uint32_t style = Style();
        // Only an event of the followed source replaces the amount, taken from the record's second
        // word. Show recolours by itself, hence the return. Any other event, or one without a
        // record, can still change what is affordable, so it falls through to the colour rule.
        if (record && ((event == ITEM_EVENT_GOLD_CARRIED && (style & GM_GOLD_CHARACTER)) ||
                       (event == ITEM_EVENT_GOLD_STORED && !(style & GM_GOLD_CHARACTER) &&
                        (style & GM_GOLD_STORAGE)))) {
            Show(record[1]);
            return;
        }
        if (style & (GM_GOLD_RED_CHARACTER | GM_GOLD_RED_TOTAL)) Recolour();
    }

    // Missing and hidden children take no room. The very large width lets a text report its
    // natural width instead of being squeezed, and negative results are raised to 0.
    static FrSize Size(FrameId f, float height) {
        if (!f || !!(FrGetState(f) & FRAME_STATE_HIDDEN)) return FrSize{0, 0};
        const FrSize s = FrMeasure(f, FrSize{1e6f, height});
        return FrSize{std::max(0.0f, s.width), std::max(0.0f, s.height)};
    }

    void Measure(FrameMeasureMsg* m) {
        // The icon side is capped at 32 and shrinks with the height on offer.
        const float s = std::min(kIconMax, m->maxHeight);
        const FrSize gold = Size(Child(GM_GOLD_NUMBER_GOLD), s);
        const FrSize label = Size(Child(GM_GOLD_LABEL), s);
        float width = gold.width + s + label.width,
              height = std::max({s, gold.height, label.height});
        if (PlatinumShown()) {
            const FrSize platinum = Size(Child(GM_GOLD_NUMBER_PLATINUM), s);
            // With a gold number 30 wide, a platinum number 20 wide, icons of 32 and no label, the
            // width is 30 + 32 + 20 + 32 + 4 = 118. A part added here needs its place in both
            // branches of Layout.
            width += platinum.width + s + kPartGap;
            height = std::max(height, platinum.height);
        }
        m->size[0] = width;
        m->size[1] = height;
    }

    void Layout(const FrameLayoutMsg* m) {
        const float s = std::min(kIconMax, m->clientHeight), w = m->clientWidth;
        const bool platinum = PlatinumShown();
        const float goldWidth = Size(Child(GM_GOLD_NUMBER_GOLD), s).width;
        const float labelWidth = Size(Child(GM_GOLD_LABEL), s).width;
        const float platinumWidth = platinum ? Size(Child(GM_GOLD_NUMBER_PLATINUM), s).width : 0;
        auto number = [&](uint32_t id, float x, float width) {
            if (const FrameId f = Child(id)) FrSetPosition(f, FrPoint{x, -1}, FrSize{width, s});
        };
        auto icon = [&](uint32_t id, float x) {
            if (const FrameId f = Child(id)) FrSetPosition(f, FrPoint{x, 0}, FrSize{s, s});
        };
        // Parts run rightwards from 0. With a platinum number 20 wide and icons of 32, the gold
        // number starts at 20 + 32 + 4 = 56.
        if (FrTestStyle(frame, GM_GOLD_FROM_LEFT)) {
            float x = 0;
            if (platinum) {
                number(GM_GOLD_NUMBER_PLATINUM, x, platinumWidth);
                icon(GM_GOLD_ICON_PLATINUM, x + platinumWidth);
                x += platinumWidth + s + kPartGap;
            }
            number(GM_GOLD_NUMBER_GOLD, x, goldWidth);
            icon(GM_GOLD_ICON_GOLD, x + goldWidth);
            if (const FrameId f = Child(GM_GOLD_LABEL))
                FrSetPosition(f, FrPoint{x + goldWidth + s, 0}, FrSize{labelWidth, s});
            return;
        }
        // Parts are placed backwards from the right edge, so spare width is left on the left. In a
        // client width of 118 with numbers 30 and 20 wide and no label, the gold icon is at 86,
        // its number at 56, the platinum icon at 20 and its number at 0.
        float end = w;
        if (const FrameId f = Child(GM_GOLD_LABEL)) {
            end -= labelWidth;
            FrSetPosition(f, FrPoint{end, 0}, FrSize{labelWidth, s});
        }
        icon(GM_GOLD_ICON_GOLD, end - s);
        number(GM_GOLD_NUMBER_GOLD, end - s - goldWidth, goldWidth);
        if (platinum) {
            const float platinumEnd = end - s - goldWidth - kPartGap;
            icon(GM_GOLD_ICON_PLATINUM, platinumEnd - s);
            number(GM_GOLD_NUMBER_PLATINUM, platinumEnd - s - platinumWidth, platinumWidth);
        }
    }
};

}  // namespace

void GmGoldIconsAddRef() { pIcons().Take(kIconFiles); }

// Each call must answer an earlier GmGoldIconsAddRef, including one made outside the gold control.
void GmGoldIconsRelease() { pIcons().Release("GmGold: the icons are released with no control"); }

HFrameImageList GmGoldIcons() { return pIcons()[0]; }

uint32_t GmGold(FrameMsg* msg, FrWord w, FrWord l) {
    // The object is null before create and after destroy, so the other cases test it before use.
    auto* g = msg->instance ? reinterpret_cast<CGmGold*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            g = new (MemAlloc(sizeof(CGmGold), 0, __FILE__, __LINE__)) CGmGold{msg->frameId, 0};
            *msg->instance = reinterpret_cast<uintptr_t>(g);
            // The pointer is already stored, so a message that reaches this frame while Create
            // builds its children finds the object.
            g->Create();
            return 0;
        }
        case FR_MSG_DESTROY:
            if (g) {
                GmGoldIconsRelease();
                // The memory came from MemAlloc and goes back through MemFree; no destructor runs,
                // so members that own something would need one called here.
                MemFree(g);
                *msg->instance = 0;
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Passes this notification from either icon on to the parent with its first word, so
            // the parent deals with the display and not with its inner frames.
            if (n && n->code == 6 &&
                (n->childId == GM_GOLD_ICON_GOLD || n->childId == GM_GOLD_ICON_PLATINUM))
                FrNotifyParent(msg->frameId, 6, n->word1, 0);
            return 0;
        }
        case FR_MSG_LAYOUT:
            if (g && w) g->Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case FR_MSG_MEASURE:
            if (g && w) g->Measure(reinterpret_cast<FrameMeasureMsg*>(w));
            return 0;
        case GM_GOLD_MSG_SET:
            if (g) g->Show(uint32_t(w));
            return 0;
        case ITEM_EVENT_GOLD_CARRIED:
        case ITEM_EVENT_GOLD_STORED:
            if (g) g->OnGold(msg->msgId, reinterpret_cast<const uint32_t*>(w));
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmGoldIcon(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The create parameter is the cell number; it is kept as user data, and painting reads
            // it back as the image index.
            FrSetUserData(msg->frameId, uint32_t(*reinterpret_cast<FrWord*>(w)));
            break;
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // Draws only in the pass that includes its layer, and draws nothing while the image
            // list is null.
            if (info && (info->layerMask & (1u << kIconLayer)) && pIcons()[0]) {
                const float r[4] = {0, 0, info->width, info->height};
                FrContentAddImage(msg->frameId, r, pIcons()[0], FrGetUserData(msg->frameId),
                                  kIconLayer, nullptr);
            }
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
