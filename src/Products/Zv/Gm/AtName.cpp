// Name plates (a name line, an optional second line, a plate and a fade with
// distance) and the markers over other party members.
#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

// Runs the frames of name plates and party markers, each with an AtAvoid object in its frame's
// instance slot. Creation builds the child frames from a record and sets the object's flags;
// measure and layout messages then size and place those children. A name plate can later be
// refilled by an update event and follows the camera distance with its opacity, while a party
// marker keeps the content it was created with. Messages that neither procedure handles go to
// AtBaseProc. AtPartyInit has to run before markers are created, or the numbered ones come up
// without their picture.
constexpr uint32_t kLineStyle = 0x300;
constexpr uint32_t kPrefOpaque = 60;
constexpr float kMaxWidth = 400.0f, kLineGap = 5.0f;
constexpr uint32_t kPanelFile = 143005, kMarkerFile = 9125;
constexpr uint32_t kPartyText = 4;
constexpr uint32_t kChildIcon = 5, kChildImage = 6, kChildNumber = 4;

// Copying the bytes keeps their order in memory and avoids reading a byte array through a uint32_t
// pointer.
uint32_t pColourWord(const uint8_t c[4]) {
    uint32_t w;
    std::memcpy(&w, c, 4);
    return w;
}

struct AtName : AtAvoid {
    using AtAvoid::AtAvoid;
};

struct AtParty : AtAvoid {
    using AtAvoid::AtAvoid;
    // Tells a second set-up of the same object from the first, which pPartySetUp asserts on.
    Array<char16_t> text;
    uint32_t color = 0;
    bool setUp = false;
};

// The party marker: one 16 x 16 picture.
constexpr UiArtListFile kMarkerFiles[1] = {{0, 7, 0, {16, 16}, {16, 16}, kMarkerFile, 1}};
UiArtListSet<1>& pMarkerSet() {
    static UiArtListSet<1> l;
    return l;
}
HFrameImageList pMarkerList() { return pMarkerSet()[0]; }

// Shared by creation and update, so it must cope with lines that already hold text. Child 0 is the
// name and child 1 the second line; both must exist even when there is no second text.
void pApplyLines(FrameId f, const AtNameDesc& d) {
    const FrameId c0 = FrGetChild(f, 0), c1 = FrGetChild(f, 1);
    ASSERTMSG(c0 && c1, "AtName: a name plate without its lines");
    ASSERTMSG(d.name != nullptr, "AtName: a name plate without a name");
    // A null and an empty description both hide child 1. Measuring, layout and painting later read
    // that shown state instead of keeping a copy of the record.
    const bool second = d.desc && d.desc[0] != 0;
    FrShow(c1, second ? 1 : 0);
    CtlTextMlSetText(c0, d.name);
    // A fourth colour byte of 0 means no colour is given: the line keeps the one it has, so on an
    // update the earlier colour stays.
    if (d.nameColor[3]) {
        const uint32_t c = pColourWord(d.nameColor);
        FrSendMsg(c0, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&c), 0);
    }
    FrSendMsg(c0, CTLTEXTML_SETRUNFLAGS, d.nameStyle | 0x10, 0);
    FrSetFont(c0, d.nameFont);
    if (second) {
        CtlTextMlSetText(c1, d.desc);
        if (d.descColor[3]) {
            const uint32_t c = pColourWord(d.descColor);
            FrSendMsg(c1, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&c), 0);
        }
        FrSetFont(c1, d.descFont);
    }
}

void pSetFlag(AtBase* b, uint32_t flag, bool on) {
    b->flags = on ? b->flags | flag : b->flags & ~flag;
}

// Called on creation, on each time tick and when the preference changes. An opaque plate gives up
// its tick subscription because its alpha no longer depends on distance; switching the preference
// back subscribes it again.
void pApplyFade(FrameId f, AtBase* b) {
    const bool opaque = PrGetFlag(kPrefOpaque) != 0;
    if (opaque)
        FrUnsubscribe(f, FR_MSG_TIME_TICK);
    else
        FrSubscribe(f, FR_MSG_TIME_TICK);
    // The distance stays squared, as AtNameOpacity expects. An agent that is not valid leaves it
    // at 0, which gives full opacity.
    float d2 = 0;
    if (!opaque && AvIsAgentValid(b->agent)) {
        Vector3 p{};
        AvGetPosition(&p, b->agent);
        const Vector3& e = GmViewGetCamera().eye;
        d2 = (p.x - e.x) * (p.x - e.x) + (p.y - e.y) * (p.y - e.y) + (p.z - e.z) * (p.z - e.z);
    }
    FrSetAlpha(f, AtNameOpacity(d2, opaque));
}

void pNameSetUp(FrameId f, AtName* n, const AtNameDesc* d) {
    ASSERTMSG(d != nullptr, "AtName: a name plate without its record");
    // The agent has to be stored before pApplyFade below, which looks up its position.
    n->agent = d->agent;
    for (uint32_t id = 0; id < 2; ++id) {
        const FrameId c = FrCreate(f, kLineStyle, id, CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(c, 0, ~0u);
    }
    // The loop above must come first, since pApplyLines asserts that both children exist.
    pApplyLines(f, *d);
    FrSetZOrder(f, d->z);
    if (d->z > -3) n->flags |= AT_FLAG_PLATE_STRONG;
    if (d->plate) n->flags |= AT_FLAG_PLATE;
    AtBaseHide(n);
    if (d->interactive) n->flags |= AT_FLAG_INTERACTIVE;
    pApplyFade(f, n);
    FrSubscribe(f, AT_EVENT_NAME_UPDATE);
    FrSubscribe(f, AT_EVENT_PREF_CHANGED);
}

// Refills an existing plate without touching its agent, so an update cannot move the plate to
// somebody else. Unlike set-up, which only adds flags to a new object, this also clears those the
// new record no longer asks for.
void pNameUpdate(FrameId f, AtName* n, const AtNameDesc* d) {
    ASSERTMSG(d != nullptr, "AtName: a name plate update without its record");
    pApplyLines(f, *d);
    FrSetZOrder(f, d->z);
    // A z of -2 sets the flag and -3 clears it, the same threshold as in pNameSetUp.
    pSetFlag(n, AT_FLAG_PLATE_STRONG, d->z > -3);
    pSetFlag(n, AT_FLAG_PLATE, d->plate != 0);
    pSetFlag(n, AT_FLAG_INTERACTIVE, d->interactive != 0);
    FrInvalidateLayers(f, ~0u);
}

void pNameMeasure(FrameId f, const FrameMeasureMsg* m) {
    const FrameId c0 = FrGetChild(f, 0), c1 = FrGetChild(f, 1);
    if (!c0 || !c1) {
        LogPrintfA(kLogError, "AtName with no name or desc; child codes:");
        for (const FrameId c : {c0, c1})
            if (c) LogPrintfA(kLogError, "%u", FrGetChildId(c));
        ASSERTMSG(false, "AtName: a name plate without its lines");
        return;
    }
    const FrSize max{std::min(kMaxWidth, m->maxWidth), m->maxHeight};
    const FrSize s0 = FrMeasure(c0, max);
    // A hidden second line counts as 0 x 0, which also makes AtNameMeasureSize leave out the gap
    // between the lines.
    const FrSize s1 = FrIsShown(c1) ? FrMeasure(c1, max) : FrSize{0, 0};
    const FrSize r = AtNameMeasureSize(s0, s1);
    m->size[0] = r.width;
    m->size[1] = r.height;
}

void pNameLayout(FrameId f, const FrameLayoutMsg* m) {
    const FrameId c0 = FrGetChild(f, 0), c1 = FrGetChild(f, 1);
    ASSERTMSG(c0 && c1, "AtName: a name plate without its lines");
    const float W = m->clientWidth, H = m->clientHeight;
    const FrSize s0 = FrMeasure(c0, {std::min(kMaxWidth, W - 2), H - 1});
    FrSetPosition(c0, {1, H - s0.height - 1}, s0);
    if (FrIsShown(c1)) FrSetPosition(c1, {1, 1}, {W - 2, H - s0.height - 1 - kLineGap});
}

// Picks between two backgrounds. A plate with only a name leaves the drawing to AtBaseProc; one
// with a second line gets a bordered panel reaching 7 units past the frame at the sides and 9
// above and below.
void pNamePaint(FrameId f, AtBase* b, const FramePaintInfo* info, FrameMsg* msg, FrWord w) {
    if (!(b->flags & AT_FLAG_PLATE)) return;
    const FrameId c1 = FrGetChild(f, 1);
    if (!c1 || !FrIsShown(c1)) {
        AtBaseProc(msg, w, 0);
        return;
    }
    // The panel belongs to the first layer alone, so a paint of other layers adds nothing.
    if (!info || !(info->layerMask & 1)) return;
    const float r[4] = {info->frameRect[0] - 7, info->frameRect[1] - 9, info->frameRect[2] + 7,
                        info->frameRect[3] + 9};
    char16_t name[16];
    FileMakeName(kPanelFile, name);
    const uint32_t tex[2] = {32, 32};
    FrContentAddBorderThirds(f, r, name, tex, 7, 0, 0, nullptr);
}

// Builds either an icon child or a number child, never both; pPartyText relies on that. The
// player's agent is looked up once here and kept.
void pPartySetUp(FrameId f, AtParty* p, const AtPartyDesc* d) {
    ASSERTMSG(d != nullptr, "AtParty: a party marker without its record");
    ASSERTMSG(!p->setUp, "AtParty: a party marker is set up twice");
    p->setUp = true;
    p->agent = CharCliPlayerGetAgentId(d->player);
    if (d->value < 2) {
        // Values 0 and 1: the member's agent icon in the record's colour.
        const FrameId icon = FrCreate(f, 0x2B00, kChildIcon, GmAgentIconCtl, 0, nullptr);
        FrSendMsg(icon, GM_ICON_SHOW_PLAYER, d->player, 0);
        FrSendMsg(icon, GM_ICON_SET_COLOUR, reinterpret_cast<FrWord>(d->color), 0);
        FrSendMsg(icon, GM_ICON_SET_RUN_FLAGS, 16, 0);
    } else {
        const CtlImageListRef ref{pMarkerList(), 0};
        // Without a loaded list the number stands alone, and pPartyMeasure then reserves no room
        // for the picture.
        if (pMarkerList())
            FrCreate(f, kLineStyle, kChildImage, CtlImageListProc, reinterpret_cast<FrWord>(&ref),
                     nullptr);
        const FrameId t = FrCreate(f, 0x29000, kChildNumber, CtlTextProc, 0, nullptr);
        CtlTextSetText(t, TextEncodeFmt(kPartyText, TEXT_PARAM_NUM1, d->value, TEXT_PARAM_END));
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(d->color), 0);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 16, 0);
    }
    p->color = pColourWord(d->color);
    AtBaseHide(p);
    p->flags |= AT_FLAG_PLATE | AT_FLAG_INTERACTIVE | AT_FLAG_ANCHOR_TOP;
}

FrameId pPartyText(FrameId f) {
    const FrameId t = FrGetChild(f, kChildNumber);
    return t ? t : FrGetChild(f, kChildIcon);
}

// The 17 is the 16-wide picture plus a gap of 1, and the 4 is a border of 2 on each side. A 20 x
// 12 text with a picture gives 41 x 20; pPartyLayout then puts the text at x = 2 and the picture
// at 23, leaving 2 free on the right.
void pPartyMeasure(FrameId f, const FrameMeasureMsg* m) {
    const FrameId t = pPartyText(f);
    FrSize s = t ? FrMeasure(t, {m->maxWidth, m->maxHeight}) : FrSize{0, 0};
    if (FrGetChild(f, kChildImage)) {
        s.width += 17;
        s.height = std::max(s.height, 16.0f);
    }
    m->size[0] = s.width + 4;
    m->size[1] = s.height + 4;
}

void pPartyLayout(FrameId f, const FrameLayoutMsg* m) {
    const float H = m->clientHeight;
    float tw = 0;
    if (const FrameId t = pPartyText(f)) {
        const FrSize s = FrMeasure(t, {m->clientWidth, H});
        FrSetPosition(t, {2, (H - s.height) / 2}, s);
        tw = s.width;
    }
    if (const FrameId img = FrGetChild(f, kChildImage))
        FrSetPosition(img, {tw + 3, (H - 16) / 2}, {16, 16});
}

template <class T>
T* pInstance(FrameMsg* msg) {
    // Gives null for a missing or emptied slot, which is why the handlers test the object before
    // they use it.
    return reinterpret_cast<T*>(msg->instance ? *msg->instance : 0);
}

}  // namespace

// Words 3 and 8 are pointers and keep their full width; the others are cut to 32 bits. The texts
// are not copied, so they must outlive the record.
AtNameDesc AtNameDescFromWords(const FrWord* w) {
    auto u = [w](int i) { return static_cast<uint32_t>(w[i]); };
    AtNameDesc d{};
    d.agent = u(0);
    d.plate = u(1);
    d.interactive = u(2);
    d.name = reinterpret_cast<EncodedText>(w[3]);
    // Going through 32 bits keeps a negative z such as -3 intact, whether the word was
    // sign-extended or not.
    d.z = static_cast<int32_t>(u(4));
    const uint32_t nameColor = u(5), descColor = u(9);
    std::memcpy(d.nameColor, &nameColor, 4);
    d.nameFont = u(6);
    d.nameStyle = u(7);
    d.desc = reinterpret_cast<EncodedText>(w[8]);
    std::memcpy(d.descColor, &descColor, 4);
    d.descFont = u(10);
    return d;
}

float AtNameOpacity(float d2, bool alwaysOpaque) {
    if (alwaysOpaque) return 1.0f;
    const float f = std::clamp((d2 - 1000000.0f) * 1.25e-7f, 0.0f, 1.0f);
    return 0.55f + 0.45f * (1.0f - f);
}

FrSize AtNameMeasureSize(FrSize name, FrSize second) {
    FrSize r{std::max(name.width, second.width) + 2, name.height + second.height + 1};
    if (second.height != 0) r.height += kLineGap;
    return r;
}

uint32_t AtNameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    AtName* n = pInstance<AtName>(msg);
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The object is in the frame's slot before set-up starts, so messages that arrive
            // while the children are made can already find it.
            pNameSetUp(f, AtInstanceCreate<AtName>(msg), AtCreateRecord<AtNameDesc>(w));
            return 0;
        case FR_MSG_DESTROY:
            delete n;
            *msg->instance = 0;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* no = reinterpret_cast<const FrameNotify*>(w);
            // The plate's lines may go only together with the plate, because updates and layout
            // need both.
            ASSERTMSG(!(no && no->code == FR_NOTIFY_DESTROYED && !FrIsDestroying(f)),
                      "AtName: a line of a name plate was destroyed on its own");
            return 0;
        }
        case FR_MSG_LAYOUT:
            pNameLayout(f, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case FR_MSG_MEASURE:
            pNameMeasure(f, reinterpret_cast<const FrameMeasureMsg*>(w));
            return 0;
        case FR_MSG_TIME_TICK:
            if (n) pApplyFade(f, n);
            return 0;
        case FR_MSG_PAINT:
            if (n) pNamePaint(f, n, reinterpret_cast<const FramePaintInfo*>(w), msg, w);
            return 0;
        case AT_EVENT_NAME_UPDATE:
            if (n) pNameUpdate(f, n, reinterpret_cast<const AtNameDesc*>(w));
            return 0;
        case AT_EVENT_PREF_CHANGED:
            // The first word is the preference's id; changes to other preferences leave the fade
            // alone.
            if (n && w == kPrefOpaque) pApplyFade(f, n);
            return 0;
        default:
            return AtBaseProc(msg, w, l);
    }
}

uint32_t AtPartyProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    AtParty* p = pInstance<AtParty>(msg);
    switch (msg->msgId) {
        // Returning here keeps AtBaseProc from painting, although set-up gives the marker the
        // plate flag.
        case FR_MSG_PAINT:
            return 0;
        case FR_MSG_CREATE:
            pPartySetUp(f, AtInstanceCreate<AtParty>(msg), AtCreateRecord<AtPartyDesc>(w));
            return 0;
        case FR_MSG_DESTROY:
            delete p;
            *msg->instance = 0;
            return 0;
        case FR_MSG_LAYOUT:
            pPartyLayout(f, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case FR_MSG_MEASURE:
            pPartyMeasure(f, reinterpret_cast<const FrameMeasureMsg*>(w));
            return 0;
        default:
            return AtBaseProc(msg, w, l);
    }
}

void AtPartyInit() {
    pMarkerSet().Take(kMarkerFiles, "AtParty: the marker image list is loaded twice");
}

void AtPartyShutdown() { pMarkerSet().Release(); }
