/*
 * Shows skills as list entries inside groups that can open and close, using two frame procedures:
 * one for a single skill, one for an optional header above a frame list of entries. Orders come
 * down as messages: the group keeps the current agent and view, hands them to each entry it adds
 * and forwards later changes. Events go up as notifications: an entry notifies its list, the list
 * wraps that for the group, and the group renumbers it for its own parent. An entry has no
 * children until it is sent a view, and its name arrives later as decoded text, which then makes
 * the group sort it again.
 */
#include "Products/Zv/Sk/GmCtlSkListGroup.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkStat.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

// Marks an empty slot in the array filled by GmSkListStatKinds; pBuildChildren creates no child
// for it.
constexpr uint32_t kNoKind = 0xFFFFFFFFu;
constexpr uint32_t kNameChars = 128, kTitleChars = 256;
// The group tests this style on itself and passes the result on when it adds an entry. An entry
// that has it ignores the select message and so shows no selection mark.
constexpr uint32_t kStyleBrowse = 0x400;
// The two values are equal but serve different places: kDragSkill is an argument of FrDragStart,
// while kFromOutside travels inside the drag data.
constexpr uint32_t kDragSkill = 8, kFromOutside = 8;
constexpr uint32_t kEliteColour = 0xFFE6B932u;

// ---- Entries --------------------------------------------------------------------------

struct EntryRec {
    FrameId frame;
    // agentId 0 means no agent, which changes the kind of tip. A view equal to GM_SKLIST_VIEWS
    // means no view has been chosen and no children exist.
    uint32_t skillId, flags, agentId, view;
    // Empty until the decoded text arrives, so code that reads it must cope with an empty string.
    char16_t name[kNameChars];
};

const ConstSkillRow* pRow(uint32_t skillId) { return ConstSkillGet(skillId); }

// The tip data holds the agent id by value, so this has to run again after each change of agentId.
// With an agent the tip uses the agent level mode, without one the range mode.
void pEntryTip(EntryRec* r) {
    const SkTipData d = r->agentId ? SkTipData{r->skillId, 0, SK_TIP_LEVEL_AGENT, r->agentId, 0}
                                   : SkTipData{r->skillId, 0, SK_TIP_LEVEL_RANGE, 0, 0};
    FrSetTip(r->frame, 0, GmTipSkillProc, &d, sizeof d);
}

// Shared by the entry's own image and the image under the cursor during a drag, so both show the
// same state. Bit 0 of flags greys the image. A missing image is ignored, so callers need not test
// for it.
void pConfigureImage(FrameId image, uint32_t skillId, uint32_t flags) {
    if (!image) return;
    FrSendMsg(image, GM_SK_IMAGE_NOT_ALLOWED, GmSkIsAllowed(skillId) ? 0 : 1, 0);
    FrSendMsg(image, GM_SK_IMAGE_GREYED, flags & 1, 0);
    FrSendMsg(image, GM_SK_IMAGE_SKILL, skillId, 0);
}

// Bit 0 suppresses the status text: flags 2 shows status 903, but flags 3 greys the image and
// shows the normal stats instead.
bool pShowsStatus(const EntryRec* r) { return GmSkListStatusText(r->flags) && !(r->flags & 1); }

// Runs both when the children are built and when the name is decoded, because either can happen
// first. Whichever comes second puts the name in the label. The icon views have no label, so there
// it does nothing.
void pRowText(EntryRec* r) {
    const FrameId label = FrGetChild(r->frame, GM_SKLIST_ENTRY_NAME);
    if (!label) return;
    if (pShowsStatus(r)) {
        CtlTextSetText(label,
                       TextEncodeFmt(31485, TEXT_PARAM_STR1, r->name, TEXT_PARAM_TEXT1,
                                     TextEncodeId(GmSkListStatusText(r->flags)), TEXT_PARAM_END));
    } else {
        CtlTextSetText(label,
                       TextEncodeFmt(GM_SK_TEXT_LITERAL, TEXT_PARAM_STR1, r->name, TEXT_PARAM_END));
    }
}

FrameId pLabel(FrameId parent, uint32_t style, uint32_t childId, uint32_t font) {
    const FrameId t = FrCreate(parent, style, childId, CtlTextProc, 0, nullptr);
    FrSetFont(t, font);
    return t;
}

// Expects the entry to have no children, which pSetView ensures. Every view gets the image; the
// highlight, name and status or stats belong to the detailed view.
void pBuildChildren(EntryRec* r) {
    const FrameId frame = r->frame;
    const FrameId image = FrCreate(frame, 0, GM_SKLIST_ENTRY_IMAGE, GmCtlSkImageProc, 0, nullptr);
    FrSetMouseFlags(image, 0, 0xFFFFFFFFu);
    if (r->view == GM_SKLIST_VIEW_DETAILED) {
        const FrameId hl =
            FrCreate(frame, 0, GM_SKLIST_ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr);
        FrSetChildOrder(hl, 1, 0);
        const FrameId name = pLabel(frame, 0x20100, GM_SKLIST_ENTRY_NAME, 0);
        if (pRow(r->skillId)[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) {
            // The message carries the address of this local, so the colour has to be read before
            // the send returns.
            const uint32_t colour = kEliteColour;
            FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        }
        // The status text takes the place of the stats; pEntryLayout tells the two cases apart by
        // whether the status child exists.
        if (pShowsStatus(r)) {
            const FrameId status = pLabel(frame, 0x22100, GM_SKLIST_ENTRY_STATUS, 2);
            CtlTextSetText(status, TextEncodeId(GmSkListStatusText(r->flags)));
        } else {
            uint32_t kinds[4];
            GmSkListStatKinds(r->skillId, kinds);
            for (uint32_t i = 0; i < 4; ++i) {
                if (kinds[i] == kNoKind) continue;
                const GmSkStatCreate c{r->skillId, kinds[i]};
                // The slot number decides the child id: slot 0 becomes child 2 and slot 3 becomes
                // child 5. An empty slot leaves a gap in the ids, which pEntryLayout uses to keep
                // the columns aligned.
                const FrameId s = FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 2 + i,
                                           GmCtlSkStatProc, reinterpret_cast<FrWord>(&c), nullptr);
                FrSetMouseFlags(s, 0, 0xFFFFFFFFu);
            }
        }
        pRowText(r);
    }
    pConfigureImage(image, r->skillId, r->flags);
}

// Switches view by destroying all children and building the new set, so no child frame id may be
// kept across this call. GM_SKLIST_VIEWS is accepted as a value of its own and leaves the entry
// without children.
void pSetView(EntryRec* r, uint32_t view) {
    ASSERTMSG(view <= GM_SKLIST_VIEWS, "GmCtlSkListEntry: unknown view mode");
    if (view == r->view) return;
    r->view = view;
    FrDestroyChildren(r->frame);
    if (view != GM_SKLIST_VIEWS) pBuildChildren(r);
    // The size an entry reports depends on its view, so a new set of children also needs a new
    // layout and a new size.
    FrInvalidateLayout(r->frame);
    FrUpdateSize(r->frame);
}

// Places a child at a fixed or minimum size.
void pPlace(FrameId f, uint32_t flags, FrameRect* rect, uint32_t cflags, float w, float h,
            MarginsConstraint* out = nullptr) {
    MarginsConstraint c{cflags, w, h, 0, 0, 0, 0};
    MarginsPlace(f, flags, rect, &c);
    if (out) *out = c;
}

// Works on one rectangle that is narrowed step by step, so the order matters: image at the left,
// then status or stats at the right, and the name in what remains.
void pEntryLayout(EntryRec* r, float w, float h) {
    if (w == 0 || h == 0) return;
    const FrameId frame = r->frame;
    FrameRect rect{0, 0, w, h};
    const FrameId image = FrGetChild(frame, GM_SKLIST_ENTRY_IMAGE);
    // In the icon views the image fills the entry apart from a margin of 2 on each side. An entry
    // with no view has no image and ends here too.
    if (r->view != GM_SKLIST_VIEW_DETAILED) {
        MarginsInset(MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_RIGHT | MARGINS_TOP, &rect, 2);
        if (image) MarginsPlace(image, 0x60, &rect, nullptr);
        return;
    }
    MarginsInset(MARGINS_BOTTOM, &rect, 1);
    if (const FrameId hl = FrGetChild(frame, GM_SKLIST_ENTRY_HIGHLIGHT)) {
        // The highlight is placed in a copy, so its placement cannot alter the rectangle the later
        // children share.
        FrameRect all = rect;
        MarginsPlace(hl, 0x60, &all, nullptr);
    }
    MarginsInset(MARGINS_LEFT, &rect, 1);
    // Keeps the image square. A row 26 high loses 1 at the bottom and 2 here, giving an image of
    // 23 by 23; very low rows are clamped to 0 instead of going negative.
    const float side = std::max(rect.top - rect.bottom - 2.0f, 0.0f);
    if (image) pPlace(image, 0x86, &rect, MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, side, side);
    MarginsInset(MARGINS_RIGHT, &rect, 2);
    if (const FrameId status = FrGetChild(frame, GM_SKLIST_ENTRY_STATUS)) {
        // The top inset of 8 is meant for the status alone here. Restoring the saved rectangle
        // prevents the name from getting that inset twice, since it is applied again below. The
        // name's right edge becomes the x reported for the status, but is held at or right of the
        // left edge.
        FrameRect kept = rect;
        MarginsInset(MARGINS_TOP, &rect, 8);
        MarginsConstraint c{};
        MarginsPlace(status, 0x98, &rect, &c);
        kept.right = std::max(c.x, kept.left);
        rect = kept;
    } else {
        // Goes from the right edge inwards, so child 5 comes first. A missing child 4, 3 or 2
        // still reserves 35, which keeps each stat in the same column from row to row; a missing
        // child 5 reserves nothing. With children 4 and 2 alone, 4 sits at the right edge, then
        // comes a gap of 35, then 2.
        for (uint32_t child : {5u, 4u, 3u, 2u}) {
            const FrameId s = FrGetChild(frame, child);
            if (s)
                pPlace(s, 0x8A, &rect, MARGINS_MIN_WIDTH, 35, 0);
            else if (child != 2 + 3)
                MarginsInset(MARGINS_RIGHT, &rect, 35);
        }
    }
    MarginsInset(MARGINS_LEFT, &rect, 3);
    MarginsInset(MARGINS_RIGHT, &rect, 5);
    MarginsInset(MARGINS_TOP, &rect, 8);
    if (const FrameId name = FrGetChild(frame, GM_SKLIST_ENTRY_NAME))
        MarginsPlace(name, 0x94, &rect, nullptr);
}

// The icon views use one fixed placement. A detailed row compares its mapped centre with half the
// root width: with a root 1000 wide, a centre at 600 takes the first pair and one at exactly 500
// the second. The result depends on position, so it is worked out again whenever the rectangle
// changes.
void pEntryTipPlacement(EntryRec* r) {
    if (r->view != GM_SKLIST_VIEW_DETAILED) {
        FrSetTipPlacement(r->frame, 12, 3, {0, 0});
        return;
    }
    FrSize size{};
    FrGetGeometry(r->frame, nullptr, &size, nullptr, nullptr);
    const FrPoint centre = FrMapPoint(r->frame, {size.width / 2, size.height / 2}, 0);
    FrSize root{};
    FrGetGeometry(FrGetRoot(), nullptr, &root, nullptr, nullptr);
    if (centre.x > root.width / 2)
        FrSetTipPlacement(r->frame, 3, 12, {0, 0});
    else
        FrSetTipPlacement(r->frame, 5, 10, {0, 0});
}

// Shows the selection through a different message from the one used for mouse hover, in both the
// detailed and the icon views. An entry without a view has nothing to mark.
void pEntryMark(EntryRec* r, uint32_t on) {
    if (r->view == GM_SKLIST_VIEW_DETAILED) {
        if (const FrameId hl = FrGetChild(r->frame, GM_SKLIST_ENTRY_HIGHLIGHT))
            FrSendMsg(hl, GM_SELECTION_SET_B, on, 0);
    } else if (r->view != GM_SKLIST_VIEWS) {
        if (const FrameId image = FrGetChild(r->frame, GM_SKLIST_ENTRY_IMAGE))
            FrSendMsg(image, GM_SK_IMAGE_DROP, on, 0);
    }
}

// Starts a drag for button 0 after asking the parents. Each notification may destroy this frame
// and its record with it, so the frame id is copied first and checked after each call before the
// record is used again.
void pEntryMouseDown(EntryRec* r, const FrameMouseMsg* m) {
    if (!m || m->button != 0) return;
    const FrameId frame = r->frame;
    FrNotifyParent(frame, 7, 0, 0);
    if (!FrIsValid(frame)) return;
    // Starts at 0, so no drag begins unless a receiver writes a nonzero value through the pointer.
    // The group passes this question on to its own parent as code 10.
    uint32_t allowed = 0;
    FrNotifyParent(frame, 9, 0, reinterpret_cast<FrWord>(&allowed));
    if (!FrIsValid(frame) || !allowed) return;
    // The size used when no receiver overwrites it. The group passes this request on as code 9.
    FrSize size{56, 56};
    FrNotifyParent(frame, 8, 0, reinterpret_cast<FrWord>(&size));
    if (!FrIsValid(frame)) return;
    pConfigureImage(GmSkListCursorImage(size), r->skillId, r->flags);
    GmSkListDragSkill(frame, r->skillId, r->agentId, m->button);
}

uint32_t pEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            EntryRec* r = GmSkRecMake<EntryRec>(msg);
            // The create parameter is reached in two steps: w points to a word, and that word
            // holds the address of the record.
            const auto* rec =
                w ? reinterpret_cast<const SkillListRecord*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            ASSERTMSG(rec && rec->skillId && rec->skillId < CONST_SKILL_COUNT,
                      "GmCtlSkListEntry: no skill");
            r->skillId = rec->skillId;
            r->flags = rec->flags;
            // With no view set, the first real view sent by the group differs from the stored one
            // and so builds the children.
            r->view = GM_SKLIST_VIEWS;
            // The last argument tags the request and comes back with the decoded text: 0 for this
            // first load, 1 for a reload after a locale change.
            FrRequestText(r->frame, TextEncodeId(pRow(r->skillId)[CONST_SKILL_WORD_NAME]), 0);
            pEntryTip(r);
            FrSubscribe(r->frame, FR_MSG_LOCALE_CHANGED);
            break;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<EntryRec>(msg);
            break;
        case FR_MSG_MOUSE_DOWN:
            pEntryMouseDown(GmSkRecGet<EntryRec>(msg), reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_OVER: {
            EntryRec* r = GmSkRecGet<EntryRec>(msg);
            const uint32_t over = w ? 1 : 0;  // 1 entering, 0 leaving
            if (r->view == GM_SKLIST_VIEW_DETAILED) {
                if (const FrameId hl = FrGetChild(r->frame, GM_SKLIST_ENTRY_HIGHLIGHT))
                    FrSendMsg(hl, GM_SELECTION_SET_A, over, 0);
            } else if (const FrameId image = FrGetChild(r->frame, GM_SKLIST_ENTRY_IMAGE)) {
                FrSendMsg(image, GM_SK_IMAGE_HIGHLIGHT, over, 0);
            }
            break;
        }
        case FR_MSG_DRAG_END:
            // Closes the cursor frame that pEntryMouseDown opened for the drag.
            FrCloseCursorFrame();
            break;
        case FR_MSG_RECT_CHANGED:
            pEntryTipPlacement(GmSkRecGet<EntryRec>(msg));
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pEntryLayout(GmSkRecGet<EntryRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            // The large and small views are squares with sides of 84 and 44; a detailed row takes
            // the full width offered. With no view the size is left as the caller set it.
            switch (GmSkRecGet<EntryRec>(msg)->view) {
                case GM_SKLIST_VIEW_LARGE:
                    m->size[0] = m->size[1] = 84;
                    break;
                case GM_SKLIST_VIEW_SMALL:
                    m->size[0] = m->size[1] = 44;
                    break;
                case GM_SKLIST_VIEW_DETAILED:
                    m->size[0] = m->maxWidth;
                    m->size[1] = 26;
                    break;
                default:
                    break;
            }
            return 0;
        }
        case FR_MSG_TEXT_DECODED: {
            EntryRec* r = GmSkRecGet<EntryRec>(msg);
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            if (!d) break;
            StrCopyW(r->name, d->text ? d->text : u"", kNameChars);
            pRowText(r);
            // Only the first load reports code 10, on which the group asks its list to sort this
            // item again. A reload updates the label without sending it.
            if (d->word == 0) FrNotifyParent(r->frame, 10, 0, 0);
            break;
        }
        case FR_MSG_LOCALE_CHANGED: {
            EntryRec* r = GmSkRecGet<EntryRec>(msg);
            FrRequestText(r->frame, TextEncodeId(pRow(r->skillId)[CONST_SKILL_WORD_NAME]), 1);
            break;
        }
        case GM_SKLIST_ENTRY_DESELECT:
            pEntryMark(GmSkRecGet<EntryRec>(msg), 0);
            return 0;
        case GM_SKLIST_ENTRY_SELECT:
            if (!FrTestStyle(msg->frameId, kStyleBrowse)) pEntryMark(GmSkRecGet<EntryRec>(msg), 1);
            return 0;
        case GM_SKLIST_ENTRY_GET_NAME: {
            auto* out = reinterpret_cast<Array<char16_t>*>(l);
            ASSERTMSG(out, "GmCtlSkListEntry: no name array");
            const EntryRec* r = GmSkRecGet<EntryRec>(msg);
            out->Clear();
            // The terminator is appended too, so a name not yet decoded gives an array with a
            // count of 1, not 0.
            for (uint32_t i = 0; r->name[i]; ++i) out->Append(r->name[i]);
            out->Append(0);
            return 0;
        }
        case GM_SKLIST_ENTRY_GET_RECORD: {
            auto* out = reinterpret_cast<SkillListRecord*>(l);
            ASSERTMSG(out, "GmCtlSkListEntry: no record");
            const EntryRec* r = GmSkRecGet<EntryRec>(msg);
            *out = {r->skillId, r->flags};
            return 0;
        }
        case GM_SKLIST_ENTRY_AGENT: {
            EntryRec* r = GmSkRecGet<EntryRec>(msg);
            // Skips rebuilding the tip when the agent is unchanged.
            if (r->agentId == uint32_t(w)) return 0;
            r->agentId = uint32_t(w);
            pEntryTip(r);
            return 0;
        }
        case GM_SKLIST_ENTRY_VIEW:
            pSetView(GmSkRecGet<EntryRec>(msg), uint32_t(w));
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// ---- Groups ---------------------------------------------------------------------------

struct GroupRec {
    FrameId frame;
    // count includes repeated copies of a skill and is shown in the header. agentId and view are
    // kept so that entries added later match those already there.
    uint32_t agentId, count, open, sortValue, view;
    char16_t title[kTitleChars];
};

FrameId pEntries(const GroupRec* g) { return FrGetChild(g->frame, GM_SKLIST_GROUP_ENTRIES); }

// Must follow each change of count, because the number is part of the header text. Does nothing
// for a group without a header.
void pRelabel(GroupRec* g) {
    const FrameId header = FrGetChild(g->frame, GM_SKLIST_GROUP_HEADER);
    if (!header) return;
    const EncodedText label =
        TextEncodeFmt(59833, TEXT_PARAM_TEXT1, g->title, TEXT_PARAM_NUM1, g->count, TEXT_PARAM_END);
    FrSendMsg(header, UI_GROUP_SET_NAME, reinterpret_cast<FrWord>(label), 0);
}

// Every entry frame of the group in list order.
template <class F>
void pEachEntry(const GroupRec* g, F f) {
    // The next item is looked up from the current id after f returns, so f must leave the current
    // item in the list.
    const FrameId list = pEntries(g);
    FrameId item = 0;
    uint32_t id = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
    while (item) {
        f(item);
        FrameId next = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &next, &id);
        item = next;
    }
}

// An item id holds the copy number in its upper 16 bits and the skill id in the lower 16. Skill 25
// held twice has the ids 25 and 65561, and the next copy would be 131097. Counting stops at the
// first id not found, so copy numbers must run from 0 without gaps.
uint32_t pCopies(const GroupRec* g, uint32_t skillId) {
    uint32_t n = 0;
    while (n < 0x10000 && CtlQuery69W(pEntries(g), (n << 16) + skillId)) ++n;
    return n;
}

// Lays the items out in a centred grid, taking the first item's size for all of them. With a width
// of 300 and cells of 84 there are 3 per row and a margin of 24, so the item at index 4 lands in
// the second row at x 108.
void pIconLayout(const Array<FrameId>* items, const FrameLayoutMsg* m) {
    if (!items || items->Count() == 0 || !m) return;
    const FrSize cell = FrMeasure((*items)[0], {m->clientWidth, m->clientHeight});
    // At least 1, even if a cell is wider than the list or has no width, because the code below
    // divides by this number.
    const uint32_t perRow =
        cell.width > 0 ? std::max(1u, uint32_t(std::floor(m->clientWidth / cell.width))) : 1;
    const float margin = std::max((m->clientWidth - float(perRow) * cell.width) / 2, 0.0f);
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const float x = margin + float(i % perRow) * cell.width;
        // Positions count up from the bottom edge, so the first row is one cell height below the
        // top.
        const float y = m->clientHeight - float(i / perRow + 1) * cell.height;
        FrSetPosition((*items)[i], {x, y}, cell);
    }
}

// Must work out the items per row exactly as pIconLayout does, or the reserved height would not
// fit the rows placed. The row count rounds up: 7 items at 3 per row need 3 rows.
void pIconMeasure(const Array<FrameId>* items, const FrameMeasureMsg* m) {
    if (!m || !m->size || !items || items->Count() == 0) return;
    const FrSize cell = FrMeasure((*items)[0], {m->maxWidth, m->maxHeight});
    const uint32_t perRow =
        cell.width > 0 ? std::max(1u, uint32_t(std::floor(m->maxWidth / cell.width))) : 1;
    const uint32_t rows = (items->Count() + perRow - 1) / perRow;
    m->size[0] = float(perRow) * cell.width;
    m->size[1] = float(rows) * cell.height;
}

// One routine measures and places so that both follow the same rules: with extent it adds up
// sizes, without it it moves the frames.
void pGroupLayout(GroupRec* g, FrameRect rect, FrSize* extent) {
    const FrameId header = FrGetChild(g->frame, GM_SKLIST_GROUP_HEADER);
    const FrameId list = pEntries(g);
    if (header) {
        if (extent)
            MarginsMeasure(header, 0x130, &rect, extent, nullptr);
        else
            MarginsPlace(header, 0x130, &rect, nullptr);
    }
    // A closed group has its list hidden, so just the header takes up room.
    if (!FrIsVisible(list)) return;
    if (header) MarginsInset(MARGINS_LEFT, &rect, 10);
    if (extent) {
        FrSize e{};
        MarginsMeasure(list, 0x130, &rect, &e, nullptr);
        // The list is indented by 10 under a header, so that indent counts towards its width; the
        // wider of header and list decides the total.
        extent->width = std::max(extent->width, e.width + (header ? 10.0f : 0.0f));
        extent->height += e.height;
    } else {
        MarginsPlace(list, 0x60, &rect, nullptr);
    }
}

// Translates codes from the header and the list into the group's own codes, so the parent need not
// know how the group is built.
void pGroupNotify(GroupRec* g, const FrameNotify* n) {
    const FrameId frame = g->frame;
    if (n->childId == GM_SKLIST_GROUP_HEADER) {
        if (n->code == 6) FrNotifyParent(frame, 11, n->word1, 0);
        if (n->code == 7 && n->word1 == 0) FrNotifyParent(frame, 12, 0, 0);
        return;
    }
    if (n->childId != GM_SKLIST_GROUP_ENTRIES) return;
    switch (n->code) {
        case CTLFRAMELIST_NOTIFY_DESELECTED:
            FrNotifyParent(frame, 8, 0, 0);
            break;
        case CTLFRAMELIST_NOTIFY_SELECTED: {
            FrNotifyParent(frame, 7, 0, 0);
            // The parent may destroy the group while handling code 7, so the frame is checked
            // before g is used again.
            if (!FrIsValid(frame)) return;
            SkillListRecord rec{};
            if (const FrameId e = CtlQuery69W(pEntries(g), uint32_t(n->word1)))
                FrSendMsg(e, GM_SKLIST_ENTRY_GET_RECORD, 0, reinterpret_cast<FrWord>(&rec));
            // The skill id stays 0 if no entry supplied a record, and then code 13 is not sent.
            // The pointer refers to a local, so the parent must copy the record if it wants to
            // keep it.
            if (rec.skillId) FrNotifyParent(frame, 13, reinterpret_cast<FrWord>(&rec), 0);
            break;
        }
        case CTLFRAMELIST_NOTIFY_ITEM: {
            const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            if (!item) return;
            // Passing word2 on unchanged lets the parent write its answer directly into the local
            // variable of the entry that asked.
            if (item->code == 8) FrNotifyParent(frame, 9, item->word1, item->word2);
            if (item->code == 9) FrNotifyParent(frame, 10, item->word1, item->word2);
            if (item->code == 10) FrSendMsg(pEntries(g), CTLFRAMELIST_RESORTITEM, item->childId, 0);
            break;
        }
    }
}

uint32_t pGroupProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            GroupRec* g = GmSkRecMake<GroupRec>(msg);
            const auto* c = w ? reinterpret_cast<const GmSkListGroupCreate*>(
                                    *reinterpret_cast<const FrWord*>(w))
                              : nullptr;
            g->sortValue = c ? c->sortValue : 0xFFFFFFFFu;
            g->view = GM_SKLIST_VIEWS;
            if (c && c->title) StrCopyW(g->title, c->title, kTitleChars);
            // Without a title the group gets no header. This test relies on the new record
            // starting with an empty title when none was passed in.
            if (g->title[0])
                FrCreate(g->frame, FRAME_STYLE_LAYOUT_PARENT, GM_SKLIST_GROUP_HEADER,
                         UiCtlGroupHeader, 0, nullptr);
            const FrameId list = FrCreate(g->frame, 0x2300, GM_SKLIST_GROUP_ENTRIES,
                                          CtlFrameListSelectProc, 0, nullptr);
            // The caller may supply its own order; otherwise entries are sorted by name.
            CtlSend78W(list, reinterpret_cast<FrWord>(c && c->compare ? c->compare
                                                                      : GmCtlSkListEntryCompare));
            // The group starts closed. GM_SKLIST_GROUP_OPEN is the message that shows the list.
            FrShow(list, 0);
            pRelabel(g);
            break;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<GroupRec>(msg);
            break;
        case FR_MSG_CHILD_NOTIFY:
            if (w) pGroupNotify(GmSkRecGet<GroupRec>(msg), reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            // Keeps the current placement while the group has no area.
            if (m->clientWidth == 0 || m->clientHeight == 0) return 0;
            pGroupLayout(GmSkRecGet<GroupRec>(msg), {0, 0, m->clientWidth, m->clientHeight},
                         nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            FrSize e{};
            pGroupLayout(GmSkRecGet<GroupRec>(msg), {0, 0, m->maxWidth, m->maxHeight}, &e);
            m->size[0] = e.width;
            m->size[1] = e.height;
            return 0;
        }
        case GM_SKLIST_GROUP_CLEAR_SELECTION:
            CtlSend80(pEntries(GmSkRecGet<GroupRec>(msg)));
            return 0;
        case GM_SKLIST_GROUP_SELECT_FIRST: {
            const FrameId list = pEntries(GmSkRecGet<GroupRec>(msg));
            uint32_t id = 0;
            // An existing selection is left alone.
            if (CtlFrameListGetSelection(list, &id)) return 0;
            FrameId first = 0;
            CtlSend68Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &first, &id);
            // The second walk is a fallback for when the first finds no item. Either one fills in
            // the id used for the selection.
            if (!first) CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &first, &id);
            if (first && FrIsVisible(first)) CtlSend82W(list, id);
            return 0;
        }
        case GM_SKLIST_GROUP_ADD: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            const auto* rec = reinterpret_cast<const SkillListRecord*>(w);
            // The skill id has to fit in the lower 16 bits of the item id, or it would run into
            // the copy number.
            ASSERTMSG(rec && rec->skillId && rec->skillId < 0x10000,
                      "GmCtlSkListGroup: no skill to add");
            // The number of existing copies is also the next free copy number, since they are
            // counted from 0.
            const uint32_t copy = pCopies(g, rec->skillId);
            ASSERTMSG(copy < 0x10000, "GmCtlSkListGroup: too many copies");
            const FrameId e = CtlQuery65Args4(pEntries(g), FrTestStyle(g->frame, kStyleBrowse),
                                              (copy << 16) + rec->skillId, GmCtlSkListEntry,
                                              reinterpret_cast<FrWord>(rec));
            if (e) {
                // A new entry knows neither agent nor view; sending the view is what creates its
                // children.
                FrSendMsg(e, GM_SKLIST_ENTRY_AGENT, g->agentId, 0);
                FrSendMsg(e, GM_SKLIST_ENTRY_VIEW, g->view, 0);
            }
            ++g->count;
            pRelabel(g);
            return 0;
        }
        case GM_SKLIST_GROUP_REMOVE: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            const uint32_t skill = uint32_t(w);
            const uint32_t copies = pCopies(g, skill);
            ASSERTMSG(copies > 0 && g->count > 0, "GmCtlSkListGroup: removing a missing skill");
            // Removes the copy with the highest number, so the rest stay free of gaps as pCopies
            // needs. With 3 copies, copy number 2 goes.
            FrSendMsg(pEntries(g), CTLFRAMELIST_REMOVEITEM, ((copies - 1) << 16) + skill, 0);
            --g->count;
            pRelabel(g);
            return 0;
        }
        case GM_SKLIST_GROUP_IS_EMPTY:
            *reinterpret_cast<uint32_t*>(l) = GmSkRecGet<GroupRec>(msg)->count == 0;
            return 0;
        case GM_SKLIST_GROUP_GET_HEADER: {
            auto* out = reinterpret_cast<Array<char16_t>*>(l);
            out->Clear();
            if (const FrameId header = FrGetChild(msg->frameId, GM_SKLIST_GROUP_HEADER))
                FrSendMsg(header, UI_GROUP_GET_NAME, 0, l);
            // The caller gets at least a terminator, even when there is no header.
            if (out->Count() == 0) out->Append(0);
            return 0;
        }
        case GM_SKLIST_GROUP_GET_SELECTED: {
            auto* out = reinterpret_cast<SkillListRecord*>(l);
            *out = {};
            const FrameId list = pEntries(GmSkRecGet<GroupRec>(msg));
            uint32_t id = 0;
            // The record was cleared first, so a skill id of 0 tells the caller that nothing is
            // selected.
            if (CtlFrameListGetSelection(list, &id))
                if (const FrameId e = CtlQuery69W(list, id))
                    FrSendMsg(e, GM_SKLIST_ENTRY_GET_RECORD, 0, l);
            return 0;
        }
        case GM_SKLIST_GROUP_COUNT:
            *reinterpret_cast<uint32_t*>(l) = pCopies(GmSkRecGet<GroupRec>(msg), uint32_t(w));
            return 0;
        case GM_SKLIST_GROUP_COLLECT: {
            auto* out = reinterpret_cast<Array<SkillListRecord>*>(l);
            // Appends in list order without clearing the array, so a caller can gather several
            // groups into one. Repeated copies appear once each.
            pEachEntry(GmSkRecGet<GroupRec>(msg), [out](FrameId e) {
                SkillListRecord rec{};
                FrSendMsg(e, GM_SKLIST_ENTRY_GET_RECORD, 0, reinterpret_cast<FrWord>(&rec));
                out->Append(rec);
            });
            return 0;
        }
        case GM_SKLIST_GROUP_SORT_VALUE:
            *reinterpret_cast<uint32_t*>(l) = GmSkRecGet<GroupRec>(msg)->sortValue;
            return 0;
        case GM_SKLIST_GROUP_SELECT_SKILL: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            // A bare skill id is also the item id of copy 0, so this picks the first copy of the
            // skill.
            const FrameId e = CtlQuery69W(pEntries(g), uint32_t(w));
            if (!e || !FrIsVisible(e)) return 0;
            CtlSend82W(pEntries(g), uint32_t(w));
            if (FrIsValid(g->frame)) FrNotifyParent(g->frame, 7, 0, 0);
            return 0;
        }
        case GM_SKLIST_GROUP_AGENT: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            if (g->agentId == uint32_t(w)) return 0;
            g->agentId = uint32_t(w);
            pEachEntry(g, [g](FrameId e) { FrSendMsg(e, GM_SKLIST_ENTRY_AGENT, g->agentId, 0); });
            return 0;
        }
        case GM_SKLIST_GROUP_VIEW: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            ASSERTMSG(uint32_t(w) <= GM_SKLIST_VIEWS, "GmCtlSkListGroup: unknown view mode");
            if (g->view == uint32_t(w)) return 0;
            g->view = uint32_t(w);
            // The entries switch first, because the icon procedures take their cell size from the
            // first entry. Both procedures are then changed together; 0 is sent for views that are
            // not a grid.
            pEachEntry(g, [g](FrameId e) { FrSendMsg(e, GM_SKLIST_ENTRY_VIEW, g->view, 0); });
            const bool grid = g->view == GM_SKLIST_VIEW_LARGE || g->view == GM_SKLIST_VIEW_SMALL;
            const FrameId list = pEntries(g);
            FrSendMsg(list, CTLFRAMELIST_SETLAYOUTPROC,
                      grid ? reinterpret_cast<FrWord>(&pIconLayout) : 0, 0);
            FrSendMsg(list, CTLFRAMELIST_SETMEASUREPROC,
                      grid ? reinterpret_cast<FrWord>(&pIconMeasure) : 0, 0);
            FrInvalidateLayout(list);
            FrUpdateSize(list);
            return 0;
        }
        case GM_SKLIST_GROUP_OPEN: {
            GroupRec* g = GmSkRecGet<GroupRec>(msg);
            const uint32_t open = w ? 1 : 0;
            if (g->open == open) return 0;
            g->open = open;
            if (const FrameId header = FrGetChild(g->frame, GM_SKLIST_GROUP_HEADER))
                FrSendMsg(header, UI_GROUP_SET_OPEN, open, 0);
            // pGroupLayout tests this visibility to decide whether the list takes up room, so it
            // must change before the new layout and size.
            FrShow(pEntries(g), open);
            FrInvalidateLayout(g->frame);
            FrUpdateSize(g->frame);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t GmCtlSkListGroup(FrameMsg* msg, FrWord w, FrWord l) { return pGroupProc(msg, w, l); }

uint32_t GmCtlSkListEntry(FrameMsg* msg, FrWord w, FrWord l) { return pEntryProc(msg, w, l); }

// Returns 1 when a belongs strictly after b and 0 otherwise, so equal names count as already in
// order. Names not yet decoded compare as empty strings, which is why an entry is sorted again
// once its text arrives.
uint32_t GmCtlSkListEntryCompare(FrameId a, FrameId b) {
    Array<char16_t> na, nb;
    FrSendMsg(a, GM_SKLIST_ENTRY_GET_NAME, 0, reinterpret_cast<FrWord>(&na));
    FrSendMsg(b, GM_SKLIST_ENTRY_GET_NAME, 0, reinterpret_cast<FrWord>(&nb));
    if (na.Count() == 0 || nb.Count() == 0) return 0;
    return StrCmpW(na.Data(), nb.Data()) > 0 ? 1 : 0;
}

// Each slot has a fixed role: 0 for the energy or adrenaline cost, 1 for activation, 2 for
// recharge, 3 for one of the remaining kinds. Slots that do not apply keep kNoKind.
void GmSkListStatKinds(uint32_t skillId, uint32_t kinds[4]) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmSkList: skill id out of range");
    kinds[0] = kinds[1] = kinds[2] = kinds[3] = kNoKind;
    const ConstSkillRow* row = ConstSkillGet(skillId);
    const uint32_t index = ConstRowByte(row, 53);
    // The row stores an index into the cost table, not the cost itself; an index of 19 or more
    // counts as no cost.
    const uint32_t energy = index < 19 ? *ConstSkillGetEnergyCost(index) : 0;
    // Joins two bytes, low byte first: 0x90 and 0x01 give 0x190, which is 400.
    const uint32_t adrenaline = ConstRowByte(row, 56) | (ConstRowByte(row, 57) << 8);
    // Both costs would need slot 0, so a row may have at most one of them.
    ASSERTMSG(!(energy && adrenaline), "GmSkList: a skill with two costs");
    if (energy)
        kinds[0] = 3;
    else if (adrenaline)
        kinds[0] = 1;
    if (ConstRowFloat(row, CONST_SKILL_WORD_ACTIVATION) != 0) kinds[1] = 5;
    const uint32_t recharge = row[19];
    // Both 0 and 0x7FFFFFFF leave the recharge slot empty.
    if (recharge != 0 && recharge != 0x7FFFFFFF) kinds[2] = 6;
    const uint32_t health = ConstRowByte(row, 54);
    // The three kinds share slot 3 and are tried in this order. The first needs the whole word to
    // equal 0x20000; the last needs both a nonzero byte 52 and flag bit 0.
    if (row[17] == 0x20000) {
        ASSERTMSG(health == 0, "GmSkList: a sacrifice with a health cost");
        kinds[3] = 7;
    } else if (health) {
        kinds[3] = 4;
    } else if (ConstRowByte(row, 52) && (row[CONST_SKILL_WORD_FLAGS] & 1)) {
        kinds[3] = 9;
    }
}

// Bit 1 wins over bit 2, so flags 6 gives 903. A result of 0 means there is no status; bit 0 is
// left to pShowsStatus.
uint32_t GmSkListStatusText(uint32_t flags) {
    if (flags & 2) return 903;
    if (flags & 4) return 904;
    return 0;
}

// The offset passed is half the size in each direction, so a size of 56 by 56 gives 28 and 28.
FrameId GmSkListCursorImage(FrSize size) {
    return FrCreateCursorFrame(0, GmCtlSkImageProc, 0, size, {size.width / 2, size.height / 2});
}

void GmSkListDragSkill(FrameId from, uint32_t skillId, uint32_t agentId, uint32_t button) {
    const SkBarDragData d{skillId, agentId, kFromOutside};
    FrDragStart(from, button, 0, kDragSkill, &d, sizeof d);
}
