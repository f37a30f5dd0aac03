/*
 * Builds the factions page as a frame list with one row frame per faction, and keeps the rows in
 * step with the character client's point counters. The page decides which rows show, their order
 * and their first and last marks; a row fills its own icon, name, bar and tip. A fixed table links
 * a faction number to its icon file, its two counters and its tip text. Page and rows subscribe to
 * the points event separately, so a change in held points redraws just the row concerned, while
 * the page reacts to totals.
 */
#include "Products/Zv/Win/AttribFactions.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Win/AttribPage.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

// The position in this table is the faction number, and it is also the row's item id in the list.
// Row 3, for example, holds its points in counter 5 and its total in counter 6.
constexpr AttribFactionRow kFactionRows[ATTRIB_FACTIONS] = {
    {191406, 1, 2, 695},
    {191408, 3, 4, 696},
    {191412, 11, 12, 27708},
    {369945, 5, 6, 95124},
};
constexpr uint32_t kViewStyle = 0x8080, kNameStyle = 0x20300, kBarLabel = 31262, kTextNone = 3;
constexpr uint32_t kNameColour = 0xFFFFEAB8;  // B 184, G 234, R 255
constexpr uint32_t kAlwaysShown = 2, kMapTypeFactions = 2;
constexpr float kRowHeight = 32.0f, kGap = 6.0f;

// State of one row, allocated at creation, kept through the frame's instance word and deleted when
// the frame is destroyed. flags starts at 0, so a row counts as neither first nor last until it is
// told otherwise.
struct FactionRowRec {
    uint32_t faction;
    uint32_t flags;
};

EncodedText pTip(uint32_t faction) {
    if (faction >= ATTRIB_FACTIONS) return TextEncodeId(kTextNone);
    const AttribFactionRow& r = kFactionRows[faction];
    return TextEncodeFmt(r.tip, TEXT_PARAM_NUM1, CharCliPointsGet(r.total), TEXT_PARAM_END);
}

// The faction's icon: one stage over the icon file's texture, 32 x 32.
void pSetIcon(FrameId icon, uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    // Without a texture or a material the icon frame simply keeps no image; the row works on. Each
    // handle opened here is closed again before the function returns, whichever way it leaves.
    const HHandle texture = GrTextureCreateFromFile(name, 32);
    if (!texture) return;
    const uint32_t op = 7, word = 18;
    const HHandle material = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, 992, 0);
    HandleClose(texture);
    if (!material) return;
    const float size[2] = {32, 32}, uv[2] = {1, 1}, origin[2] = {0, 0};
    CtlImgSetImage(icon, material, size, uv, origin);
    HandleClose(material);
}

// Reads everything afresh from the client, so it can be called at any time once the bar child
// exists. With 1200 points held and a maximum of 5000, the bar gets 5000 and 1200, and its label
// the same two numbers.
void pFillRow(FrameId row, uint32_t faction) {
    const AttribFactionRow& r = kFactionRows[faction];
    const uint32_t current = CharCliPointsGet(r.current), maximum = AttribFactionGetMax(faction);
    const FrameId bar = FrGetChild(row, ATTRIB_FACTION_BAR);
    CtlProgressSetMaximum(bar, maximum);
    CtlProgressSetValue(bar, current);
    FrSendMsg(bar, CTLPROGRESS_SETTEXT,
              reinterpret_cast<FrWord>(TextEncodeFmt(kBarLabel, TEXT_PARAM_NUM1, current,
                                                     TEXT_PARAM_NUM2, maximum, TEXT_PARAM_END)),
              0);
    const EncodedText tip = pTip(faction);
    // The tip belongs to the row frame, not to the bar. Its size is in bytes and counts the
    // terminating zero.
    FrSetTip(row, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
}

void pRefresh(FrameId page) {
    const FrameId items = AttribPageGetItems(page);
    // Counters 2, 4 and 6 are the totals of rows 0, 1 and 3. These rows appear together: a total
    // of 50 in counter 4 alone shows all three.
    const bool any = MsCliGetMapWord1() == kMapTypeFactions || CharCliPointsGet(2) != 0 ||
                     CharCliPointsGet(4) != 0 || CharCliPointsGet(6) != 0;
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) {
        const CtlFrameListShow show{f, f == kAlwaysShown || any ? 1u : 0u};
        FrSendMsg(items, CTLFRAMELIST_SHOWITEM, reinterpret_cast<FrWord>(&show), 0);
    }
    // Puts row 2 directly after row 1, which keeps the list in the order 0, 1, 2, 3.
    const CtlFrameListMove move{kAlwaysShown, CTLFRAMELIST_MOVE_AFTER, 1};
    FrSendMsg(items, CTLFRAMELIST_MOVEITEM, reinterpret_cast<FrWord>(&move), 0);
    // Marking comes last because which row is first or last depends on visibility and order. With
    // only row 2 shown, it is both.
    AttribPageMarkRows(items, ATTRIB_FACTIONS);
}

}  // namespace

const AttribFactionRow& AttribFactionGetRow(uint32_t faction) {
    ASSERTMSG(faction < ATTRIB_FACTIONS, "AttribFactions: faction out of range");
    return kFactionRows[faction];
}

uint32_t AttribFactionGetMax(uint32_t faction) {
    // The default case serves faction 3, but also any larger number, since there is no range check
    // here.
    switch (faction) {
        case 0:
            return CharCliFactionMax1();
        case 1:
            return CharCliFactionMax2();
        case 2:
            return CharCliFactionMax3();
        default:
            return CharCliFactionMax4();
    }
}

FrameId AttribFactionsGetItems(FrameId page) { return AttribPageGetItems(page); }

uint32_t AttribFactionsProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId items = AttribPageCreateList(frame, kViewStyle);
            for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f)
                CtlQuery65Args4(items, 0, f, AttribFactionRowProc, f);
            // The rows must exist before this call, which shows, moves and marks them by item id.
            pRefresh(frame);
            FrSubscribe(frame, CHAR_EVENT_POINTS);
            return 0;
        }
        case FR_MSG_LAYOUT:
            AttribPageLayout(frame, w);
            return 0;
        case CHAR_EVENT_POINTS:
            if (w == 2 || w == 4) pRefresh(frame);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t AttribFactionRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    auto* r = msg->instance ? reinterpret_cast<FactionRowRec*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(r == nullptr, "AttribFactionRow: a second instance");
            // The create word points to the faction number. A missing word becomes 4, one past the
            // last faction, so that the range check below catches it.
            const uint32_t faction =
                w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 4;
            ASSERTMSG(faction < ATTRIB_FACTIONS, "AttribFactionRow: faction out of range");
            // Stored before any child is made, so that a message arriving during the rest of the
            // creation already finds the record.
            r = new FactionRowRec{faction, 0};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            AttribPageRowAddSeparator(frame, ATTRIB_FACTION_SEPARATOR);
            const FrameId icon = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, ATTRIB_FACTION_ICON,
                                          CtlImgProc, 0, nullptr);
            FrSetMouseFlags(icon, 0, ~0u);
            pSetIcon(icon, kFactionRows[faction].iconFile);
            const FrameId bar = UiCtlProgressBarCreate(frame, 0, ATTRIB_FACTION_BAR);
            FrSetMouseFlags(bar, 0, ~0u);
            const FrameId name =
                FrCreate(frame, kNameStyle, ATTRIB_FACTION_NAME, CtlTextProc, 0, nullptr);
            CtlTextSetText(name, TextEncodeId(ConstCharGetFactionName(faction)));
            const uint32_t colour = kNameColour;
            FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
            FrSetTipPlacement(frame, FR_TIP_LEFT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_LEFT, {0, 0});
            // Needs the bar created above, because it looks it up by child id.
            pFillRow(frame, faction);
            FrSubscribe(frame, CHAR_EVENT_POINTS);
            // The row listens to the events of all four factions and picks out its own in the
            // default case below.
            for (uint32_t e = 0; e < ATTRIB_FACTIONS; ++e)
                FrSubscribe(frame, CHAR_EVENT_FACTION_ROW + e);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete r;
            *msg->instance = 0;
            return 0;
        case ATTRIB_ROW_SET_FLAGS:
            // The record's flags are handed over by address; layout and measure read bit 0 of them
            // to decide on the gap above the row.
            AttribPageRowSetFlags(frame, r ? &r->flags : nullptr, w, ATTRIB_FACTION_SEPARATOR);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
            // Vertical coordinates grow upwards, so lowering top leaves the gap above. The first
            // row has none.
            if (r && !(r->flags & 1)) rect.top -= kGap;
            // Remembered before the children use up the rectangle, to measure the icon's 32 units
            // from the row's real top.
            const float rowTop = rect.top;
            MarginsConstraint square{
                MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 32, 32, 0, 0, 0, 0};
            MarginsPlace(FrGetChild(frame, ATTRIB_FACTION_ICON), 0x94, &rect, &square);
            MarginsInset(MARGINS_LEFT, &rect, 4);
            MarginsPlace(FrGetChild(frame, ATTRIB_FACTION_NAME), 0x130, &rect, nullptr);
            MarginsPlace(FrGetChild(frame, ATTRIB_FACTION_BAR), 0x130, &rect, nullptr);
            // The line runs under the whole row, below the icon's 32 units at least.
            FrameRect below{0, 0, m->clientWidth, std::min(rect.top, rowTop - kRowHeight)};
            // In a row 45 high that is not the first, the top starts at 39. If name and bar leave
            // it at 20, the icon still needs the space down to 7, so the line goes below 7.
            AttribPageRowPlaceSeparator(frame, ATTRIB_FACTION_SEPARATOR, &below, kGap);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            // Must agree with the layout above: 32 for the content, 6 more unless the row is the
            // first, and whatever the separator takes. A first row without a separator measures
            // 32.
            m->size[1] =
                kRowHeight + (r && !(r->flags & 1) ? kGap : 0) +
                AttribPageRowSeparatorHeight(frame, ATTRIB_FACTION_SEPARATOR, kGap, m->maxWidth);
            return 0;
        }
        case CHAR_EVENT_POINTS:
            // The event's word is the counter that changed; for row 2 only counter 11 matters.
            if (r && static_cast<uint32_t>(w) == kFactionRows[r->faction].current)
                pFillRow(frame, r->faction);
            return 0;
        default:
            // The range test comes before the subtraction because other messages also land in this
            // case. The message still goes on to the default procedure afterwards.
            if (r && msg->msgId >= CHAR_EVENT_FACTION_ROW &&
                msg->msgId < CHAR_EVENT_FACTION_ROW + ATTRIB_FACTIONS &&
                msg->msgId - CHAR_EVENT_FACTION_ROW == r->faction)
                pFillRow(frame, r->faction);
            break;
    }
    return FrDefProc(msg, w, l);
}
