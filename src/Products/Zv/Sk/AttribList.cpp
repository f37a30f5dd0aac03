/*
 * Lists an agent's attributes, one row each, with a button to lower, a button to raise, the level
 * and the name. The list procedure keeps the set of rows in step with its agent through a message
 * and three events, while the level and button frames subscribe for themselves and reread the
 * character client when an event concerns them. Control runs one way: a press calls the client,
 * and the display follows when an event comes back. A row's child id is its attribute id, which
 * keeps rows unique and lets a removal find its row. Ids are checked against CHAR_ATTRIBUTES when
 * a create record or an event delivers them.
 */
#include "Products/Zv/Sk/AttribList.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCharAttrib.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kViewStyle = 0x8280, kNameStyle = 0x28000, kLevelStyle = 0x29000;
// kNoCost in a cost field means there is no level to buy; the raise button is hidden then.
constexpr uint32_t kBtnStyle = 0x8080, kTextNumber = 4, kNoCost = 0xFFFFFFFFu;
constexpr uint32_t kNameColour = 0xFFFFEAB8;  // B 184, G 234, R 255
// On maps with this flag the raise button is enabled only in instance type 0.
constexpr uint32_t kMapNoBuy = 0x40000;
constexpr float kRowHeight = 24.0f, kBtnWidth = 24.0f, kLevelWidth = 28.0f;

struct ListRec {
    // 0 stands for no agent: the list then adds no rows and ignores the events.
    FrameId frame;
    uint32_t agentId;
};
struct LevelRec {
    FrameId frame;
    uint32_t agentId;
    uint32_t attribute;
};
// The two button kinds share one record; the kind picks the rules.
struct BtnRec {
    FrameId frame;
    uint32_t agentId;
    uint32_t attribute;
    uint32_t increase;
};

// A create record from outside the list's own rows: the attribute is checked
// before any table lookup.
const AttribRowCreate* pCreateRecord(FrWord w, const char* who) {
    const auto* r =
        reinterpret_cast<const AttribRowCreate*>(w ? *reinterpret_cast<const FrWord*>(w) : 0);
    ASSERTMSG(r != nullptr, who);
    ASSERTMSG(r->attribute < CHAR_ATTRIBUTES, who);
    return r;
}

void pSetColour(FrameId text, uint32_t colour) {
    FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// The attribute tooltip over the frame's top-left corner, aligned by align.
void pSetAttribTip(FrameId frame, uint32_t style, uint32_t agentId, uint32_t attribute,
                   uint32_t align, FrPoint offset) {
    const GmTipCharAttribCreate tip{agentId, attribute};
    FrSetTip(frame, style, GmTipCharAttribProc, &tip, sizeof tip);
    FrSetTipPlacement(frame, FR_TIP_LEFT | FR_TIP_TOP, align, offset);
}

// Message 45: child 0 covers the frame.
void pFillWithChild(FrameId frame, FrWord layoutMsg) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(layoutMsg);
    FrSetPosition(FrGetChild(frame, 0), FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
}

// The attribute id carried by an event record, or 51 when it is out of range.
uint32_t pEventAttribute(const CharCliAttribute* a) {
    // CHAR_ATTRIBUTES doubles as "no attribute": it fails the list's range test and matches no id
    // that passed pCreateRecord, so callers need no separate error path.
    if (!a) return CHAR_ATTRIBUTES;
    if (a->id >= CHAR_ATTRIBUTES) {
        LogPrintfA(kLogError, "AttribList: attribute %u out of range", a->id);
        return CHAR_ATTRIBUTES;
    }
    return a->id;
}

// ---- List ------------------------------------------------------------------------------

FrameId pItems(FrameId list) { return CtlQuery7FFFFFFC(FrGetChild(list, 0)); }

void pAddRow(FrameId items, uint32_t agentId, uint32_t attribute) {
    // The attribute event also arrives for attributes that already have a row, and this test keeps
    // them from getting a second one.
    if (FrGetChild(items, attribute)) return;
    const AttribRowCreate rec{agentId, attribute};
    CtlQuery65Args4(items, 0, attribute, AttribListRowProc, reinterpret_cast<FrWord>(&rec));
}

void pFill(const ListRec* r) {
    const FrameId items = pItems(r->frame);
    CtlSend64(items);
    // Without an agent the work ends here and no rows are added.
    if (!r->agentId) return;
    // The enumeration keeps its place in cursor, which starts at 0; a null result ends the walk.
    uint32_t cursor = 0;
    while (const CharCliAttribute* a = CharCliAttributeEnum(r->agentId, &cursor))
        pAddRow(items, r->agentId, a->id);
}

}  // namespace

FrameId AttribListGetItems(FrameId list) { return pItems(list); }

uint32_t AttribListProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ListRec* r = GmSkRecMake<ListRec>(msg);
            CtlViewContent content{CTLFRAMELIST_STYLE_FITWIDTH, CtlFrameListProc, 0};
            // The view has to exist before pFill, which reaches the frame list through child 0.
            FrCreate(r->frame, kViewStyle, 0, UiCtlView, reinterpret_cast<FrWord>(&content),
                     nullptr);
            pFill(r);
            for (uint32_t e :
                 {ATTRIB_EVENT_REMOVED, uint32_t(CHAR_EVENT_ATTRIBUTE), ATTRIB_EVENT_PROFESSIONS})
                FrSubscribe(r->frame, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<ListRec>(msg);
            return 0;
        case FR_MSG_LAYOUT:
            pFillWithChild(msg->frameId, w);
            return 0;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const FrSize s =
                FrMeasure(FrGetChild(msg->frameId, 0), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        case ATTRIB_LIST_SET_AGENT: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // Setting the same agent again leaves the existing rows alone instead of rebuilding
            // them.
            if (r->agentId == static_cast<uint32_t>(w)) return 0;
            r->agentId = static_cast<uint32_t>(w);
            pFill(r);
            return 0;
        }
        case ATTRIB_EVENT_REMOVED: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // This event passes a pointer to {agent, attribute} in w; the two other events carry
            // the agent id in w itself.
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            if (!e || !r->agentId || e[0] != r->agentId) return 0;
            // Checked before the id is used to look up a child.
            if (e[1] >= CHAR_ATTRIBUTES) {
                LogPrintfA(kLogError, "AttribList: attribute %u out of range", e[1]);
                return 0;
            }
            const FrameId items = pItems(r->frame);
            if (FrGetChild(items, e[1])) FrSendMsg(items, CTLFRAMELIST_REMOVEITEM, e[1], 0);
            return 0;
        }
        case CHAR_EVENT_ATTRIBUTE: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            if (!r->agentId || static_cast<uint32_t>(w) != r->agentId) return 0;
            // l holds the attribute record. An attribute seen for the first time gets a row here;
            // existing rows refresh through their own level and button frames.
            const uint32_t a = pEventAttribute(reinterpret_cast<const CharCliAttribute*>(l));
            if (a < CHAR_ATTRIBUTES) pAddRow(pItems(r->frame), r->agentId, a);
            return 0;
        }
        case ATTRIB_EVENT_PROFESSIONS: {
            ListRec* r = GmSkRecGet<ListRec>(msg);
            // The event names the agent but not the attributes affected, so the whole list is
            // filled again.
            if (r->agentId && static_cast<uint32_t>(w) == r->agentId) pFill(r);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Row ---------------------------------------------------------------------------

uint32_t AttribListRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const AttribRowCreate* r = pCreateRecord(w, "AttribList: a row without an attribute");
            const FrWord rec = reinterpret_cast<FrWord>(r);
            // The same record goes to both buttons and the level, and each copies the ids into its
            // own record. The row itself keeps no record, which is why it has no destroy case.
            FrCreate(frame, 0, ATTRIB_ROW_DEC, AttribBtnDecProc, rec, nullptr);
            FrCreate(frame, 0, ATTRIB_ROW_INC, AttribBtnIncProc, rec, nullptr);
            FrCreate(frame, 0, ATTRIB_ROW_LEVEL, AttribLevelProc, rec, nullptr);
            const FrameId name =
                FrCreate(frame, kNameStyle, ATTRIB_ROW_NAME, CtlTextProc, 0, nullptr);
            CtlTextSetText(name, TextEncodeId(ConstAttribGetName(r->attribute)));
            FrSetMouseFlags(name, FR_MOUSE_HOVER, 0);
            pSetColour(name, kNameColour);
            FrSendMsg(name, CTLTEXT_SETSTYLE, 64, 0);
            pSetAttribTip(name, 0, r->agentId, r->attribute, FR_TIP_BOTTOM | FR_TIP_LEFT,
                          FrPoint{0, 0});
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            // The columns are fixed: buttons at 0 and 24, level at 48, name at 80 after a gap of
            // 4. Visibility is not looked at, so a hidden button leaves its space empty and the
            // names stay aligned.
            float x = 0;
            for (uint32_t id : {ATTRIB_ROW_DEC, ATTRIB_ROW_INC, ATTRIB_ROW_LEVEL}) {
                const float width = id == ATTRIB_ROW_LEVEL ? kLevelWidth : kBtnWidth;
                FrSetPosition(FrGetChild(frame, id), FrPoint{x, 0}, FrSize{width, m->clientHeight});
                x += width;
            }
            // Both clamps keep the name's width from going negative: a row 200 wide leaves it 120,
            // a row 78 wide leaves it 0.
            const float rest = m->clientWidth > x ? m->clientWidth - x : 0;
            FrSetPosition(FrGetChild(frame, ATTRIB_ROW_NAME), FrPoint{x + 4, 0},
                          FrSize{rest > 4 ? rest - 4 : 0, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = kRowHeight;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Level label -----------------------------------------------------------------------

namespace {

void pFillLevel(const LevelRec* r) {
    const CharCliAttribute* a = CharCliAttributeGet(r->agentId, r->attribute);
    const uint32_t bought = a ? a->bought : 0;
    // A level of zero or below shows as 0; casting a negative one directly would wrap to a huge
    // number. A missing attribute gives 0 for both values and so a white 0.
    const uint32_t shown = a && a->effective > 0 ? static_cast<uint32_t>(a->effective) : 0;
    const FrameId text = FrGetChild(r->frame, 0);
    CtlTextSetText(text, TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, shown, TEXT_PARAM_END));
    // With 9 bought, an effective level of 8 is red, 9 is white and 11 is blue.
    pSetColour(text, bought > shown    ? ATTRIB_LEVEL_RED
                     : bought == shown ? ATTRIB_LEVEL_WHITE
                                       : ATTRIB_LEVEL_BLUE);
}

}  // namespace

// The cases that break still reach FrDefProc after their own work; only the margins answer returns
// directly.
uint32_t AttribLevelProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_GET_MARGINS: {
            *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 1, 0, 1};
            return 0;
        }
        case FR_MSG_CREATE: {
            const AttribRowCreate* c = pCreateRecord(w, "AttribLevel: no attribute");
            LevelRec* r = GmSkRecMake<LevelRec>(msg);
            r->agentId = c->agentId;
            r->attribute = c->attribute;
            const FrameId text = FrCreate(r->frame, kLevelStyle, 0, CtlTextProc, 0, nullptr);
            FrSendMsg(text, CTLTEXT_SETSTYLE, 64, 0);
            pFillLevel(r);
            pSetAttribTip(r->frame, GM_TIP_ATTRIB_RANK, r->agentId, r->attribute,
                          FR_TIP_BOTTOM | FR_TIP_RIGHT, FrPoint{-79, 0});
            // The label follows the event itself, so a level change updates the text without
            // rebuilding the row.
            FrSubscribe(r->frame, CHAR_EVENT_ATTRIBUTE);
            break;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<LevelRec>(msg);
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrSetPosition(FrGetChild(msg->frameId, 0), FrPoint{0, -1},
                          FrSize{m->clientWidth, m->clientHeight});
            break;
        }
        case CHAR_EVENT_ATTRIBUTE: {
            const LevelRec* r = GmSkRecFind<LevelRec>(msg);
            const uint32_t a = pEventAttribute(reinterpret_cast<const CharCliAttribute*>(l));
            // The event reaches the labels of all attributes, so both agent and attribute must
            // match before the text is rebuilt.
            if (r && static_cast<uint32_t>(w) == r->agentId && a == r->attribute) pFillLevel(r);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Buttons ---------------------------------------------------------------------------

namespace {

// The buttons' art: four states (idle, hovered, pressed, disabled) of the
// decrease button in the top row of the file, the increase button's below.
constexpr uint32_t kBtnArtFile = 109042;

constexpr UiArtListFile kBtnArtFiles[1] = {{17, 7, 18, {32, 32}, {128, 64}, kBtnArtFile, 8}};
UiArtListSet<1>& pArt() {
    // One set shared by the buttons of both kinds, constructed on first use; the class start and
    // stop messages take and release its images.
    static UiArtListSet<1> art;
    return art;
}

uint32_t pBtnState(FrameId btn) {
    // The order decides when several states hold: disabled wins over pressed, and pressed over
    // hovered. Keyboard focus gives the hovered look. The result is also the image column.
    if (!FrIsEnabled(btn)) return 3;
    if (CtlQuery67(btn)) return 2;
    return FrIsMouseOver(btn) || FrHasFocus(btn) ? 1 : 0;
}

// The 32 x 32 square centred in rect, moved by (dx, dy).
void pSquare(const float rect[4], float dx, float dy, float out[4]) {
    // The size of rect does not matter, only its centre: a 24 x 24 rect at the origin gives -4,
    // -4, 28, 28, so the art reaches 4 units past each edge.
    const float cx = (rect[0] + rect[2]) / 2 + dx, cy = (rect[1] + rect[3]) / 2 + dy;
    out[0] = cx - 16, out[1] = cy - 16, out[2] = cx + 16, out[3] = cy + 16;
}

}  // namespace

uint32_t AttribBtnDraw(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId btn = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pArt().Take(kBtnArtFiles);
            break;
        case FR_MSG_CLASS_STOP:
            pArt().Release();
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            // Part 0 is drawn here; other parts fall through to FrDefProc.
            if (r->partCode != 0) break;
            // Without the image nothing is added, but the part still counts as handled.
            if (pArt()[0]) {
                float square[4];
                pSquare(r->rect, 0, 0, square);
                // Four images per row, with the user data choosing the row: a pressed increase
                // button uses 2 + 4 = 6, a disabled decrease button 3.
                FrContentAddImage(btn, square, pArt()[0], pBtnState(btn) + 4 * FrGetUserData(btn),
                                  r->layer, r->outItem);
            }
            return 0;
        }
        case CTLBTN_DRAWTEXT: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            const uint32_t state = pBtnState(btn);
            const bool hover = state == 1, disabled = state == 3;
            const uint32_t colour = disabled ? 0xFFA0A0A0u : hover ? 0xFFFFF5DFu : 0xFFF0F0F0u;
            // The number moves with the state. For decrease, (dx, dy) is (0, -1), or (-1, -1) when
            // hovered or disabled. For increase it is (0, -2) idle, (-1, -2) hovered, (0, -3)
            // pressed and (-1, -3) disabled.
            float dx = hover ? -1.0f : 0.0f, dy = -1.0f;
            if (FrGetUserData(btn) == 0) {
                if (disabled) dx -= 1;
            } else {
                dy = state == 2 ? -3.0f : -2.0f;
                if (disabled) dx -= 1, dy -= 1;
            }
            float square[4];
            pSquare(d->rect, dx, dy, square);
            FrContentAddText(btn, d->text, static_cast<uint32_t>(d->length), square,
                             d->layoutOptions | 5, FR_TEXT_FRAME_STYLE, d->styleFlags | 64, colour,
                             d->record, d->items, 6);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

namespace {

void pRefreshBtn(const BtnRec* r) {
    const CharCliAttribute* a = CharCliAttributeGet(r->agentId, r->attribute);
    const FrameId btn = FrGetChild(r->frame, 0);
    // These zeros stand when the client has no such attribute: the button is then hidden and
    // disabled.
    uint32_t shown = 0, enabled = 0, number = 0;
    if (a && r->increase) {
        shown = a->cost != kNoCost;
        // Two conditions must hold: enough free points (a cost of 4 with 5 free passes, with 3
        // free it does not), and either a map without kMapNoBuy or instance type 0.
        enabled = CharCliAttributePointsFree(r->agentId) >= a->cost &&
                  (!(MsCliGetMapFlags() & kMapNoBuy) || MsCliGetInstanceType() == 0);
        number = a->cost;
    } else if (a) {
        // There must be a bought level to give back. Whether it may be given back now is a
        // separate question, so the button can be visible but disabled.
        shown = a->bought != 0;
        enabled = MsCliGetInstanceType() == 0 || MsCliGetLoadStateBit0();
        number = a->refund;
    }
    // Showing acts on the outer frame, enabling on the inner button, whose enabled state pBtnState
    // reads for the art.
    FrShow(r->frame, shown);
    FrEnable(btn, enabled);
    CtlBtnSetText(btn, TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, number, TEXT_PARAM_END));
}

uint32_t pBtnProc(FrameMsg* msg, FrWord w, FrWord l, uint32_t increase) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const AttribRowCreate* c = pCreateRecord(w, "AttribBtn: no attribute");
            // The record is made after the create record has passed its checks; increase comes
            // from the wrapper and stays fixed for the frame's life.
            BtnRec* r = GmSkRecMake<BtnRec>(msg);
            r->agentId = c->agentId;
            r->attribute = c->attribute;
            r->increase = increase;
            const FrameId btn = FrCreate(r->frame, kBtnStyle, 0, CtlBtnProc, 0, nullptr);
            FrSetUserData(btn, increase);  // the image row of the kind
            // Pushed onto the button after its user data is set, because AttribBtnDraw reads that
            // data to choose the image row and the text offset.
            FrPushHandler(btn, AttribBtnDraw, 0);
            pRefreshBtn(r);
            pSetAttribTip(btn, increase ? GM_TIP_ATTRIB_RAISE : GM_TIP_ATTRIB_LOWER, r->agentId,
                          r->attribute, FR_TIP_BOTTOM | FR_TIP_RIGHT,
                          FrPoint{increase ? -46.0f : -13.0f, 0});
            // Two events matter: the first is matched by agent alone and refreshes the button
            // whatever its attribute, the second must also name this button's attribute.
            FrSubscribe(r->frame, GM_EVENT_ATTRIBUTES);
            FrSubscribe(r->frame, CHAR_EVENT_ATTRIBUTE);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<BtnRec>(msg);
            return 0;
        case FR_MSG_LAYOUT:
            pFillWithChild(msg->frameId, w);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const BtnRec* r = GmSkRecGet<BtnRec>(msg);
            if (n && n->childId == 0 && n->code == FR_NOTIFY_ACTIVATED) {
                // Nothing is redrawn here. The number, visibility and enabled state change when
                // one of the subscribed events leads to pRefreshBtn.
                if (r->increase)
                    CharCliAttributeIncrease(r->agentId, r->attribute);
                else
                    CharCliAttributeDecrease(r->agentId, r->attribute);
            }
            return 0;
        }
        case GM_EVENT_ATTRIBUTES: {
            const BtnRec* r = GmSkRecFind<BtnRec>(msg);
            if (r && static_cast<uint32_t>(w) == r->agentId) pRefreshBtn(r);
            return 0;
        }
        case CHAR_EVENT_ATTRIBUTE: {
            const BtnRec* r = GmSkRecFind<BtnRec>(msg);
            const uint32_t a = pEventAttribute(reinterpret_cast<const CharCliAttribute*>(l));
            if (r && static_cast<uint32_t>(w) == r->agentId && a == r->attribute) pRefreshBtn(r);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// Two procedures are needed because AttribRowCreate has no field for the kind; each one fixes it
// for the shared code.
uint32_t AttribBtnDecProc(FrameMsg* msg, FrWord w, FrWord l) { return pBtnProc(msg, w, l, 0); }
uint32_t AttribBtnIncProc(FrameMsg* msg, FrWord w, FrWord l) { return pBtnProc(msg, w, l, 1); }
