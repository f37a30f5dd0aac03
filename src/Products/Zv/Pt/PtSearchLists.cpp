// The party search window's pages: the party search entries grouped by
// category, the hero pool and the available henchmen.
#include <algorithm>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/ConstChar.h"
#include "client/game/CtFilter.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Ui/UiOptions.h"

namespace {

// Colours of a row's texts by its two state bits. Party entries and member rows share them: "own"
// means the own entry in the party list and a member already in the own party on the hero and
// henchman pages.
constexpr uint32_t kSrColourSelectedOwn = 0xFFB4B4B4u, kSrColourSelected = 0xFFFFEAB8u;
constexpr uint32_t kSrColourOwn = 0xFFA0A0A0u, kSrColourPlain = 0xFFF0F0F0u;
// Height of a list row. The layout takes 4 off for the highlight and 4 more for the texts, so 24
// leaves 16, which is exactly the height of the relation icon.
constexpr float kSrRowHeight = 24;

// Class messages of a category group.
enum : uint32_t {
    // Sent by the party list page to a group. Add and AddQuiet carry an entry pointer, Relation a
    // CSrRelationChange pointer, Visible and SelectFirst the address of a u32 for the answer.
    // Remove takes an id and, in word 2, an optional address for a found flag; Refresh takes an id
    // and, in word 2, the change bits.
    kSrGroupAdd = 64,
    kSrGroupAddQuiet = 65,
    kSrGroupSetOwn = 66,
    kSrGroupSetSize = 67,
    kSrGroupSortOn = 68,
    kSrGroupVisible = 69,
    kSrGroupRemove = 70,
    kSrGroupSelectFirst = 71,
    kSrGroupRelation = 72,
    kSrGroupSelect = 73,
    kSrGroupRefreshAll = 74,
    kSrGroupRecount = 75,
    kSrGroupRefresh = 76,
};

// Class messages of an entry row (64 and 65 come from the selecting list).
enum : uint32_t {
    // Sent by a group to its rows. Size carries the own party's size, Own a flag, Relation a
    // CSrRelationChange pointer and Refresh the change bits; Full ignores its words and redraws
    // the row from the current entry.
    kSrRowSize = 66,
    kSrRowOwn = 67,
    kSrRowFull = 68,
    kSrRowRelation = 69,
    kSrRowRefresh = 70,
};

// Word 1 of kSrGroupRelation / kSrRowRelation.
struct CSrRelationChange {
    // The row removes the clear bits before it adds the set bits. Relation 1 with {id, 2, 0}
    // becomes 3, and any relation with {id, 0, ~0u} becomes 0.
    uint32_t id, set, clear;
};

void pSrSetColour(FrameId text, uint32_t colour) {
    // The message carries the address of the parameter, which is valid just for the duration of
    // this call.
    if (text) FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// Create parameters of the rows and groups arrive as the address of a word. A null address gives
// 0, the same result as a stored 0, so a caller for which 0 is a valid value has to test the
// address itself.
uint32_t pSrCreateWord(FrWord w) {
    return w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
}

// The profession and level label of a profession pair.
// Professions outside the table (server data) count as none.
EncodedText pSrProfessionLabel(uint32_t primary, uint32_t secondary, int32_t level) {
    return PtProfessionLabel(primary, secondary, level);
}

// A fixed-size server string as a terminated plain string.
std::u16string pSrPlain(const char16_t* chars, uint32_t max) {
    std::u16string s;
    // Stops at the first zero or at max, whichever comes first, so a field that is filled to its
    // last character needs no terminator.
    for (uint32_t i = 0; i < max && chars[i]; ++i) s.push_back(chars[i]);
    return s;
}

// A plain string as a literal text.
EncodedText pSrLiteral(const char16_t* chars, uint32_t max) {
    // The buffer starts zeroed and at most 63 characters are copied, so it stays terminated; a
    // longer string is cut.
    char16_t buf[64] = {};
    for (uint32_t i = 0; i < max && i < 63 && chars[i]; ++i) buf[i] = chars[i];
    return TextEncodeFmt(8, TEXT_PARAM_STR1, buf, TEXT_PARAM_END);
}

// Calls f with the frame and key of each row of a frame list, hidden rows included, since callers
// such as the group's filter test visibility themselves. The walk continues from a key, not from a
// frame.
template <typename F>
void pSrEachRow(FrameId list, F f) {
    FrameId row = 0;
    uint32_t key = 0;
    CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
    while (row) {
        // The key is copied because the next request writes its answer into the same variable, and
        // so that f cannot shift the walk by changing it.
        const uint32_t at = key;
        f(row, key);
        // Cleared before the request, so that a walk with no further row to report ends the loop.
        row = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, at, &row, &key);
    }
}

// ---- Entry row ---------------------------------------------------------------------------

// The relation icons (asked us, we asked, both): 32 x 16 cells.
constexpr FileId kSrRelationIcons = 265576;
// One icon set for the whole entry class, built on first use. ClassStart fills it and ClassStop
// releases it, so rows share the images instead of loading their own.
UiArtListSet<1>& pSrIconSet() {
    static UiArtListSet<1> set;
    return set;
}
HFrameImageList pSrIcons() { return pSrIconSet()[0]; }

// Row style that makes an entry row its own tooltip.
constexpr uint32_t kSrTipStyle = 0x400;
// Upper bound of the tooltip's width; a narrower tooltip takes the width of its widest line.
constexpr float kSrTipWidth = 400;

// One party search entry, shown either as a list row or, with kSrTipStyle, as the tooltip of such
// a row. Both variants use the same child ids: 0 icon, 1 label, 2 relation text, 3 size, 4
// district, 5 description, 6 highlight. A row has no child 2 and a tooltip has neither 0 nor 6, so
// code shared by both must expect a missing child.
struct CSrEntry {
    FrameId frame;
    uint32_t state;  // bit 0 selected, bit 1 the own entry
    // Bit 0: they asked us; bit 1: we asked them; 3 means both.
    uint32_t relation;
    uint32_t id;
    // Size of the own party without henchmen, a snapshot that kSrRowSize renews.
    uint32_t ownSize;
    uint32_t tip;  // the tooltip variant

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }
    // The entry is looked up by id on each use and no pointer is kept, so the drawing methods see
    // current data and return quietly once the entry is gone.
    const PyCliSearchEntry* Entry() const { return PyCliSearchGetEntry(id); }

    static void ClassStart() {
        pSrIconSet().Take({{19, 7, 18, {32, 16}, {128, 16}, kSrRelationIcons, 3}});
    }
    static void ClassStop() { pSrIconSet().Release(); }

    // Builds the children of the variant, then fills them through Full, which therefore has to
    // come after the last FrCreate and after id, relation and ownSize are set.
    void OnCreate(FrWord w) {
        // The tooltip's create parameter points at the copy of the entry id.
        tip = FrTestStyle(frame, kSrTipStyle) ? 1 : 0;
        const FrWord word = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        // For a row the word is the id itself; for a tooltip it is the address of an id. A null at
        // either step gives 0, which the assertion below reports.
        id = !tip   ? static_cast<uint32_t>(word)
             : word ? *reinterpret_cast<const uint32_t*>(word)
                    : 0;
        ASSERTMSG(id != 0 && Entry() != nullptr, "PtSearchParty: row without an entry");
        // The starting relation is read from the client, because later messages carry only changes
        // to it. An entry with requests in both directions starts at 3.
        relation = (PyCliSearchHasAskedUs(id) ? 1u : 0u) | (PyCliSearchWeAsked(id) ? 2u : 0u);
        ownSize = PtPartyGetSizeNoHenchmen(0);
        if (!tip) {
            const FrameId icon = FrCreate(frame, 0, 0, CtlImgProc, 0, nullptr);
            // Stays hidden until Icon finds a relation to show.
            FrShow(icon, 0);
            const FrameId hl = FrCreate(frame, 0, 6, GmCtlSelectionProc, 0, nullptr);
            // The highlight spans the full width of the row and so shares its area with the texts;
            // it gets a z order of its own to lie apart from them.
            FrSetZOrder(hl, -1);
        }
        const FrameId label = FrCreate(frame, 0x20300, 1, CtlTextProc, 0, nullptr);
        for (const uint32_t c : {3u, 4u}) FrCreate(frame, 0xb00, c, CtlTextProc, 0, nullptr);
        // The description is decoded with a notification, so that the chat
        // filter sees the decoded text.
        const FrameId desc = FrCreate(frame, tip ? 0x300 : 0xb00, 5, CtlTextMlProc, 0, nullptr);
        // Has to be on before Full sets the first text. The notification comes back to OnSystem
        // from child 5 and leads to Filter; without it the description would appear unfiltered.
        FrSendMsg(desc, CTLTEXTML_SETNOTIFY, 1, 0);
        if (tip) {
            FrSetFont(label, 8);
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 2, CtlTextProc, 0, nullptr);
            FrPushHandler(frame, UiCtlTip, 0);
        }
        // The children give up their mouse flags so that clicks and hovering reach the row, which
        // handles them in OnSystem. The loop covers the ids of both variants and skips those this
        // one lacks.
        for (const uint32_t c : {0u, 1u, 2u, 3u, 4u, 5u, 6u})
            if (const FrameId ch = Child(c)) FrSetMouseFlags(ch, 0, ~0u);
        if (!tip) FrSetMouseFlags(frame, 17, 0);
        Full();
        // Arrives in OnClassMsg, which sets the description again.
        FrSubscribe(frame, UI_OPTGEN_EVENT_FILTER);
    }

    // Picks one colour for all texts of a row from the state bits: 3 gives the selected own
    // colour, 1 the selected one, 2 the own one and 0 the plain one. The highlight follows the
    // selection bit alone. A tooltip keeps its default colours.
    void Colours() {
        if (tip) return;
        const bool sel = state & 1, own = state & 2;
        const uint32_t c = sel && own ? kSrColourSelectedOwn
                           : sel      ? kSrColourSelected
                           : own      ? kSrColourOwn
                                      : kSrColourPlain;
        for (const uint32_t t : {1u, 3u, 4u}) pSrSetColour(Child(t), c);
        FrSendMsg(Child(5), CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&c), 0);
        FrSendMsg(Child(6), GM_SELECTION_SET_B, sel ? 1 : 0, 0);
    }

    // Writes the entry's size against the map's party limit and picks the text by whether both
    // parties fit together. With a limit of 8 and an entry of 3, an own size of 4 gives fit 0, 5
    // gives 1 and 6 gives 2.
    void Size() {
        const PyCliSearchEntry* e = Entry();
        if (!e) return;
        const uint32_t limit = PtMapGetPartyLimit(), total = e->partySize + ownSize;
        // The own entry counts as fitting, because adding ownSize to it would count the same party
        // twice.
        const uint32_t fit = (state & 2) || total < limit ? 0 : total == limit ? 1 : 2;
        const uint32_t variant = e->secondCount ? (tip ? 1 : 2) : 0;
        EncodedText text =
            TextEncodeFmt(PtSearchSizeText(fit, variant), TEXT_PARAM_NUM1, e->partySize,
                          TEXT_PARAM_NUM2, limit, TEXT_PARAM_NUM3, e->secondCount, TEXT_PARAM_END);
        if (tip) text = TextEncodeFmt(57778, TEXT_PARAM_TEXT1, text, TEXT_PARAM_END);
        CtlTextSetText(Child(3), text);
    }

    // Combines two optional parts: the leader's text and a wrapper for entries with flag bit 0.
    // Text alone is shown as it is, a flag alone shows the wrapper's own text, both together put
    // the text inside the wrapper, and with neither the child is hidden.
    void Description() {
        const PyCliSearchEntry* e = Entry();
        if (!e) return;
        const bool has = e->description[0] != 0, flagged = e->flags & 1;
        FrShow(Child(5), has || flagged);
        const EncodedText inner =
            has ? TextEncodeFmt(tip ? 57775 : 57736, TEXT_PARAM_STR1,
                                pSrPlain(e->description, PY_SEARCH_TEXT_CHARS).c_str(),
                                TEXT_PARAM_END)
                : nullptr;
        // The value 8 marks "no wrapper" here and is tested below; it is not used as a text id in
        // this method.
        uint32_t outer = 8;
        // The own entry gets its own wrapper text, whatever the client flags say; for the others
        // bit 0x10 of those flags chooses between two.
        if (flagged) outer = (state & 2) ? 64898 : (PyCliGetFlags() & 0x10) ? 64057 : 64056;
        EncodedText text = nullptr;
        if (outer == 8)
            text = inner ? inner : TextEncodeId(1);
        else
            text = inner ? TextEncodeFmt(outer, TEXT_PARAM_TEXT1, inner, TEXT_PARAM_END)
                         : TextEncodeId(outer);
        CtlTextMlSetText(Child(5), text);
    }

    // The decoded description with the player's chat filter applied.
    static void Filter(Array<char16_t>* text) {
        // Level 0 leaves the text alone. Otherwise the characters are filtered in place in the
        // decoded buffer, and an empty or null text is passed over before its data is touched.
        const uint32_t level = PrGetChatFilterLevel();
        if (level && text && !text->Empty()) CtFilterApply(text->Data(), level);
    }

    // Shows region name and district number, with a different text when the entry is in the
    // player's current district. Number and region must both match, since the same number can
    // occur in two regions. The own entry keeps the ordinary text even there.
    void District() {
        const PyCliSearchEntry* e = Entry();
        if (!e) return;
        const bool two = PtTerritoryIsTwo() != 0;
        const bool here = !(state & 2) && int32_t(e->districtNumber) == MsCliGetDistrictNumber() &&
                          e->districtRegion == MsCliGetDistrictRegion();
        const uint32_t id = here ? (two ? 57762 : 52270) : (two ? 57761 : 52269);
        // The tooltip has room for the full region name; the row's district column is 60 wide and
        // takes the short one.
        const uint32_t name =
            tip ? LangGetNameText(e->districtRegion) : LangGetShortNameText(e->districtRegion);
        EncodedText text = TextEncodeFmt(id, TEXT_PARAM_TEXT1, TextEncodeId(name), TEXT_PARAM_NUM1,
                                         e->districtNumber, TEXT_PARAM_END);
        if (tip) text = TextEncodeFmt(57776, TEXT_PARAM_TEXT1, text, TEXT_PARAM_END);
        CtlTextSetText(Child(4), text);
    }

    // Shows the picture for the current relation or hides the icon when there is none. In a
    // tooltip child 0 does not exist, so nothing happens there.
    void Icon() {
        const FrameId icon = Child(0);
        if (!icon) return;
        if (!relation) {
            FrShow(icon, 0);
            return;
        }
        // The cells are ordered asked us, we asked, both, so relation 1 maps to cell 0, 2 to cell
        // 1 and 3 to cell 2.
        const uint32_t cell = relation == 3 ? 2 : relation == 1 ? 0 : 1;
        if (pSrIcons()) {
            CtlImgImage image{};
            image.material = FrImageListGetImage(pSrIcons(), cell, image.texSize, image.texOrigin);
            image.imageSize[0] = 32;
            image.imageSize[1] = 16;
            if (image.material) {
                FrSendMsg(icon, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
                // A handle is fetched on each redraw of the icon, so it is closed here once the
                // message has been sent; otherwise handles would pile up with every relation
                // change.
                HandleClose(image.material);
            }
        }
        FrShow(icon, 1);
    }

    void Label() {
        const PyCliSearchEntry* e = Entry();
        if (!e) return;
        CtlTextSetText(
            Child(1),
            TextEncodeFmt(1222, TEXT_PARAM_TEXT1,
                          pSrProfessionLabel(e->primary, e->secondary, int32_t(e->level)),
                          TEXT_PARAM_TEXT2, pSrLiteral(e->leader, PY_NAME_CHARS), TEXT_PARAM_END));
    }

    // Tooltip only: who asked whom, naming the leader.
    void RelationText() {
        // A list row has no child 2, so this method ends here for it and changes nothing.
        const FrameId t = Child(2);
        const PyCliSearchEntry* e = Entry();
        if (!t || !e) return;
        const uint32_t text = relation == 3   ? 57772
                              : relation == 1 ? 57770
                              : relation == 2 ? 57771
                                              : 0;
        FrShow(t, text != 0);
        if (text)
            CtlTextSetText(
                t, TextEncodeFmt(text, TEXT_PARAM_STR1, pSrPlain(e->leader, PY_NAME_CHARS).c_str(),
                                 TEXT_PARAM_END));
        // Showing or hiding this line moves the lines below it, so the tooltip has to be laid out
        // again.
        FrInvalidateLayout(frame);
    }

    // The row shows this class's tooltip variant for its entry.
    void SetTip() {
        // The tooltip is another CSrEntry, created with the tip style from the id passed here. The
        // test keeps a tooltip from getting a tooltip of its own.
        if (!tip) FrSetTip(frame, kSrTipStyle, PtSearchParty, &id, sizeof id);
    }

    // Redraws everything that depends on the entry, the state bits or the relation. It is needed
    // after kSrRowOwn, which by itself changes no visible part.
    void Full() {
        Colours();
        Size();
        Description();
        District();
        Icon();
        Label();
        RelationText();
        SetTip();
        FrInvalidateLayout(frame);
    }

    // Tooltip lines from the top: label, relation text, a blank line, size,
    // district and description.
    template <typename F>
    void EachTipLine(F f) const {
        // The value 0xff stands for the blank line: no child is looked up and f receives frame 0
        // with one font height as the gap. Hidden children are skipped. Measuring and layout both
        // go through this method, so their line order and heights agree.
        for (const uint32_t c : {1u, 2u, 0xffu, 3u, 4u, 5u}) {
            if (c == 0xff) {
                f(0, FrGetFontHeight(frame));
                continue;
            }
            const FrameId ch = Child(c);
            if (ch && FrIsVisible(ch)) f(ch, 0.0f);
        }
    }

    // The width is that of the widest visible line and the height the sum of the lines and the
    // gap. With 1000 available the lines are measured against 400, and if the widest needs 250 the
    // tooltip is 250 wide.
    void MeasureTip(FrameMeasureMsg* m) const {
        const FrSize limit{std::min(m->maxWidth, kSrTipWidth), m->maxHeight};
        float width = 0, height = 0;
        EachTipLine([&](FrameId ch, float gap) {
            if (!ch) {
                height += gap;
                return;
            }
            const FrSize s = FrMeasure(ch, limit);
            width = std::max(width, s.width);
            height += s.height;
        });
        // A child may report more than the limit it was measured with, so the result is bounded
        // once more.
        m->size[0] = std::min(limit.width, width);
        m->size[1] = height;
    }

    void LayoutTip() const {
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        // Vertical positions count upwards from the bottom, so the lines are placed from the full
        // height down. In a tooltip 100 high, a first line of 20 is placed at 80.
        float top = size.height;
        EachTipLine([&](FrameId ch, float gap) {
            if (!ch) {
                top -= gap;
                return;
            }
            const FrSize s = FrMeasure(ch, size);
            top -= s.height;
            FrSetPosition(ch, FrPoint{0, top}, FrSize{size.width, s.height});
        });
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case CTLFRAMELIST_ITEM_UNSELECTED:
            case CTLFRAMELIST_ITEM_SELECTED:
                // Replaces just the selection bit, so the own mark survives a change of selection.
                state = (state & ~1u) | (msg->msgId == CTLFRAMELIST_ITEM_SELECTED ? 1u : 0u);
                Colours();
                return;
            case kSrRowSize:
                ownSize = static_cast<uint32_t>(w);
                Size();
                return;
            case kSrRowOwn:
                // Stores the bit without redrawing. The group sends kSrRowFull right after it,
                // which applies the new colours, size fit, description and district text together.
                state = (state & ~2u) | (w ? 2u : 0u);
                return;
            case kSrRowFull:
                Full();
                return;
            case kSrRowRelation: {
                const auto* r = reinterpret_cast<const CSrRelationChange*>(w);
                // Clears first, then sets. A repeated event, such as bit 1 set on a relation of 3,
                // gives the same value and causes no redraw.
                const uint32_t next = (relation & ~r->clear) | r->set;
                if (next != relation) {
                    relation = next;
                    Icon();
                    RelationText();
                    SetTip();
                }
                return;
            }
            case kSrRowRefresh:
                // Word 1 holds change bits: 1 renews the size, 2 the description, and 0 asks for a
                // full redraw. A value of 3 renews both parts and leaves district, icon and label
                // alone.
                if (!w || (w & 1)) Size();
                if (!w || (w & 2)) Description();
                if (!w) Full();
                SetTip();
                return;
            case UI_OPTGEN_EVENT_FILTER:
                // Setting the text again has it decoded again, so Filter runs on a fresh copy with
                // the current level instead of on characters it has already altered.
                Description();
                return;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == 5 && n->code == CTLTEXTML_NOTIFY_DECODED)
                    Filter(reinterpret_cast<Array<char16_t>*>(n->word1));
                return;
            }
            case FR_MSG_MOUSE_DOWN:
                // Sends the list a 7 for a click or an 8 for a double click. A tooltip is not an
                // item of a list and sends nothing.
                if (!tip) PtRowClickNotify(frame, reinterpret_cast<const void*>(w));
                return;
            case FR_MSG_MOUSE_OVER:
                if (const FrameId hl = Child(6))
                    FrSendMsg(hl, GM_SELECTION_SET_A,
                              reinterpret_cast<const FrameMouseMsg*>(w)->button, 0);
                return;
            case FR_MSG_RECT_CHANGED: {
                if (tip) return;
                FrSize s{};
                FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
                // The centre of the row, mapped to screen coordinates, decides which placement the
                // tooltip gets. On a screen 1600 wide, a centre at 500 is below 800 and takes the
                // left-hand pair; one at 900 takes the other.
                const FrPoint at = FrMapPoint(frame, FrPoint{s.width / 2, 0}, 0);
                const bool left = at.x < FrRectGetScreen().width / 2;
                FrSetTipPlacement(frame, left ? 3 : 5, left ? 12 : 10, FrPoint{0, 0});
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (tip) {
                    MeasureTip(m);
                    return;
                }
                m->size[0] = m->maxWidth;
                // Rows have a fixed height, so a long description does not make its row taller
                // than the rest.
                m->size[1] = kSrRowHeight;
                return;
            }
            case FR_MSG_LAYOUT: {
                if (tip) {
                    LayoutTip();
                    return;
                }
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const float h = std::max(0.0f, size.height - 4);
                FrSetPosition(Child(6), FrPoint{0, 2}, FrSize{size.width, h});
                const float ih = std::max(0.0f, h - 4);
                // The columns start at 4 for the icon, 38 for the label, 240 for the size, 292 for
                // the district and 354 for the description, which takes the remaining width less a
                // margin of 4. CSrColumns repeats these positions for the headings, so a change
                // here has to be made there too.
                float x = 4;
                FrSetPosition(Child(0), FrPoint{x, 4 + (ih - 16) / 2}, FrSize{32, 16});
                x += 32 + 2;
                // Pairs of child id and width; the id is stored as a float and converted back
                // below.
                const float cols[3][2] = {{1, 200}, {3, 50}, {4, 60}};
                for (const auto& c : cols) {
                    FrSetPosition(Child(uint32_t(c[0])), FrPoint{x, 4}, FrSize{c[1], ih});
                    x += c[1] + 2;
                }
                FrSetPosition(Child(5), FrPoint{x, 4},
                              FrSize{std::max(0.0f, size.width - x - 4), ih});
                return;
            }
        }
    }
};

// ---- Category group ------------------------------------------------------------------------

uint32_t pSrEntryCompare(FrameId a, FrameId b) {
    // Rows are added with the entry id as their child id, so the child ids are all the comparison
    // needs.
    return PtSearchEntryCompareIds(FrGetChildId(a), FrGetChildId(b));
}

// A collapsible group of the entries of one category: child 0 is the header, child 1 the list of
// CSrEntry rows. It keeps count and visible in step with the list, applies the region filter to
// its rows and passes clicks up to the page. The page decides whether the group itself is shown.
struct CSrCategory {
    FrameId frame;
    uint32_t selected;
    // Rows in the list, hidden ones included; visible is the part of them that passes the filter,
    // so visible never exceeds count.
    uint32_t count;
    uint32_t visible;
    uint32_t category;
    // Nonzero while Select changes the list, so that the resulting list notifications are not
    // passed on as the player's choice.
    uint32_t quiet;
    uint32_t ownId;

    FrameId Header() const { return FrGetChild(frame, 0); }
    FrameId List() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord w) {
        // Tests the address and not the value, because 0 is a valid category.
        ASSERTMSG(w != 0, "PtSearchPartyCategory: no category");
        category = pSrCreateWord(w);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlGroupHeader, 0, nullptr);
        const FrameId list = FrCreate(frame, 0x1000, 1, CtlFrameListProc, 0, nullptr);
        FrPushHandler(list, CtlFrameListSelectProc, 0);
        // The preference stores the collapsed state, so a clear flag means open and a category
        // without a stored choice starts open if its flag is clear.
        const uint32_t open = PrGetFlag(PtSearchCategoryPref(category)) == 0;
        FrSendMsg(Header(), UI_GROUP_SET_OPEN, open, 0);
        FrShow(list, open);
        FrSetMouseFlags(frame, 0, ~0u);
        ownId = PyCliSearchGetOwnEntryId();
        UpdateHeader();
        FrSubscribe(frame, PR_EVENT_FLAG);
    }

    // Uses the text with one number while nothing is filtered out, otherwise the text with both. A
    // group of 5 rows with 2 hidden shows 3 and 5.
    void UpdateHeader() {
        const EncodedText name = TextEncodeId(PtSearchCategoryGetText(category));
        const EncodedText text =
            visible == count ? TextEncodeFmt(57884, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1, count,
                                             TEXT_PARAM_END)
                             : TextEncodeFmt(57885, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1,
                                             visible, TEXT_PARAM_NUM2, count, TEXT_PARAM_END);
        FrSendMsg(Header(), UI_GROUP_SET_NAME, reinterpret_cast<FrWord>(text), 0);
    }

    // Shows or hides a row by the filter and keeps the visible count.
    void Filter(FrameId row, uint32_t key) {
        const PyCliSearchEntry* e = PyCliSearchGetEntry(key);
        // A row whose entry no longer exists counts as hidden.
        const bool shown = e && !PtSearchEntryHidden(e);
        const bool was = CtlQuery72W(List(), key) != 0;
        // The count changes only when the row's visibility really changes, so filtering the same
        // row twice does not count it twice.
        if (shown == was) return;
        CtlSend79Args2(List(), key, shown);
        if (shown) {
            ++visible;
        } else {
            ASSERTMSG(visible > 0, "PtSearchPartyCategory: visible count below zero");
            --visible;
        }
        (void)row;
    }

    // Adds a row with the entry id as its key; a null entry, an id of 0 and an id already listed
    // are ignored. The quiet form leaves the header alone, so a bulk load can write it once at the
    // end.
    void Add(const PyCliSearchEntry* e, bool header) {
        if (!e || !e->id || CtlQuery69W(List(), e->id)) return;
        CtlQuery65Args4(List(), 0, e->id, PtSearchParty, e->id);
        ++count;
        // The new row starts visible and is counted as such before Filter runs, because Filter
        // takes 1 off again if it hides the row. With 3 of 5 visible, adding a hidden entry goes
        // through 4 of 6 and ends at 3 of 6.
        ++visible;
        const FrameId row = CtlQuery69W(List(), e->id);
        // The own mark goes first, since the full redraw that follows reads it for colours, size
        // and texts.
        FrSendMsg(row, kSrRowOwn, e->id == ownId, 0);
        FrSendMsg(row, kSrRowFull, 0, 0);
        Filter(row, e->id);
        if (header) UpdateHeader();
    }

    // Needed whenever the filter's inputs change without an event for a single entry, such as the
    // region preference or a new own entry.
    void Recount() {
        pSrEachRow(List(), [&](FrameId row, uint32_t key) { Filter(row, key); });
        UpdateHeader();
    }

    // Selects a row from code. A row that is missing or hidden cannot be selected, so the list's
    // selection is cleared instead, as it is for id 0.
    void Select(uint32_t id) {
        quiet = 1;
        if (id && CtlQuery69W(List(), id) && CtlQuery72W(List(), id))
            CtlSend82W(List(), id);
        else
            CtlSend80(List());
        quiet = 0;
        selected = id;
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case kSrGroupAdd:
            case kSrGroupAddQuiet:
                Add(reinterpret_cast<const PyCliSearchEntry*>(w), msg->msgId == kSrGroupAdd);
                return;
            case kSrGroupSetOwn: {
                ownId = static_cast<uint32_t>(w);
                // Relations belong to the previous own entry, so this change clears every bit in
                // each row before the new own mark is set.
                const CSrRelationChange none{0, 0, ~0u};
                pSrEachRow(List(), [&](FrameId row, uint32_t key) {
                    FrSendMsg(row, kSrRowRelation, reinterpret_cast<FrWord>(&none), 0);
                    FrSendMsg(row, kSrRowOwn, key == ownId, 0);
                    FrSendMsg(row, kSrRowFull, 0, 0);
                });
                return;
            }
            case kSrGroupSetSize:
                pSrEachRow(List(),
                           [&](FrameId row, uint32_t) { FrSendMsg(row, kSrRowSize, w, 0); });
                return;
            case kSrGroupSortOn:
                // The page sends this after its quiet adds, so the starting rows are put in order
                // here, and the header, which those adds left alone, is written for the first time
                // with the real counts.
                CtlSend78W(List(), reinterpret_cast<FrWord>(pSrEntryCompare));
                UpdateHeader();
                return;
            case kSrGroupVisible:
                *reinterpret_cast<uint32_t*>(w) = visible;
                return;
            case kSrGroupRemove: {
                const uint32_t id = static_cast<uint32_t>(w);
                uint32_t found = 0;
                if (CtlQuery69W(List(), id)) {
                    found = 1;
                    // Read before the removal, because afterwards the list can no longer tell
                    // whether the row was part of the visible count.
                    const bool shown = CtlQuery72W(List(), id) != 0;
                    FrSendMsg(List(), CTLFRAMELIST_REMOVEITEM, id, 0);
                    ASSERTMSG(count > 0 && (!shown || visible > 0),
                              "PtSearchPartyCategory: count below zero");
                    --count;
                    if (shown) --visible;
                    if (selected == id) selected = 0;
                    UpdateHeader();
                }
                // The page sends the removal to all groups and learns from this word which of them
                // held the entry.
                if (l) *reinterpret_cast<uint32_t*>(l) = found;
                return;
            }
            case kSrGroupSelectFirst: {
                uint32_t first = 0;
                pSrEachRow(List(), [&](FrameId, uint32_t key) {
                    // The walk cannot be cut short, so later rows are passed over once a key is
                    // found. The answer stays 0 when no row is visible.
                    if (!first && CtlQuery72W(List(), key)) first = key;
                });
                if (first) Select(first);
                *reinterpret_cast<uint32_t*>(w) = first;
                return;
            }
            case kSrGroupRelation: {
                const auto* r = reinterpret_cast<const CSrRelationChange*>(w);
                const FrameId row = CtlQuery69W(List(), r->id);
                if (!row) return;
                // The row changes first, then its place and visibility: the relation decides the
                // sort group, and an entry with a relation is exempt from the region filter. One
                // that was hidden can therefore appear here, or disappear when the relation ends.
                FrSendMsg(row, kSrRowRelation, w, 0);
                FrSendMsg(List(), CTLFRAMELIST_RESORTITEM, r->id, 0);
                Filter(row, r->id);
                UpdateHeader();
                return;
            }
            case kSrGroupSelect:
                Select(static_cast<uint32_t>(w));
                return;
            case kSrGroupRefreshAll:
                pSrEachRow(List(),
                           [&](FrameId row, uint32_t) { FrSendMsg(row, kSrRowRefresh, w, 0); });
                return;
            case kSrGroupRecount:
                Recount();
                return;
            case kSrGroupRefresh: {
                const FrameId row = CtlQuery69W(List(), static_cast<uint32_t>(w));
                if (row) FrSendMsg(row, kSrRowRefresh, l, 0);
                return;
            }
            case PR_EVENT_FLAG: {
                // The event is not checked for which flag changed; the group reads its own
                // preference again, so a change made elsewhere opens or closes it too.
                const uint32_t open = PrGetFlag(PtSearchCategoryPref(category)) == 0;
                FrSendMsg(Header(), UI_GROUP_SET_OPEN, open, 0);
                FrShow(List(), open);
                FrInvalidateLayout(frame);
                return;
            }
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // The header reports its new open state in word 1. The preference stores the
                // opposite, and the group has to ask for a new size because its height depends on
                // whether the list is shown.
                if (n->childId == 0 && n->code == 6) {
                    PrSetFlag(PtSearchCategoryPref(category), n->word1 ? 0 : 1);
                    FrShow(List(), n->word1 != 0);
                    FrInvalidateLayout(frame);
                    FrUpdateSize(frame);
                }
                if (n->childId != 1 || quiet) return;
                // Goes up to the page as 7 with the entry id, or with 0 when the selection was
                // cleared.
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) FrNotifyParent(frame, 7, n->word1, 0);
                if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) FrNotifyParent(frame, 7, 0, 0);
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // A row's double click, code 8, becomes notification 6, which the page passes
                    // on unchanged.
                    if (item && item->code == 8) FrNotifyParent(frame, 6, 0, 0);
                }
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                float h = FrMeasure(Header(), FrSize{m->maxWidth, m->maxHeight}).height;
                // A collapsed list adds no height, so the group shrinks to its header.
                if (FrIsVisible(List()))
                    h += FrMeasure(List(), FrSize{m->maxWidth, m->maxHeight}).height;
                m->size[0] = m->maxWidth;
                m->size[1] = h;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const float hh = FrMeasure(Header(), size).height;
                // Positions count from the bottom, so the header goes to the top edge. With a
                // height of 120 and a header of 20, the header sits at 100 and the list fills 0 to
                // 100.
                FrSetPosition(Header(), FrPoint{0, size.height - hh}, FrSize{size.width, hh});
                FrSetPosition(List(), FrPoint{0, 0},
                              FrSize{size.width, std::max(0.0f, size.height - hh)});
                return;
            }
        }
    }
};

// ---- Party list page -----------------------------------------------------------------------

// The column header: leader, size, district, description.
struct CSrColumns {
    // The headings are children 1 to 4, in the order of the row columns they stand above.
    FrameId frame;
    void OnCreate(FrWord) {
        FrSetFont(frame, 3);
        FrCreate(frame, 0x20800, 1, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(47766)),
                 nullptr);
        FrCreate(frame, 0x21000, 2, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(47767)),
                 nullptr);
        FrCreate(frame, 0x21000, 3, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(47768)),
                 nullptr);
        FrCreate(frame, 0x20800, 4, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(47769)),
                 nullptr);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = FrGetFontHeight(frame) + 6;
        }
        if (msg->msgId == FR_MSG_LAYOUT) {
            FrSize size{};
            FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
            // Starts where a row's label starts, after the icon column. The widths 200, 50 and 60
            // and the gap of 2 are those of the entry row and must stay equal to them, or the
            // headings drift away from their columns.
            float x = 38;
            const float widths[3] = {200, 50, 60};
            for (uint32_t c = 1; c <= 3; ++c) {
                FrSetPosition(FrGetChild(frame, c), FrPoint{x, 0},
                              FrSize{widths[c - 1], size.height});
                x += widths[c - 1] + 2;
            }
            FrSetPosition(FrGetChild(frame, 4), FrPoint{x, 0},
                          FrSize{std::max(0.0f, size.width - x), size.height});
        }
    }
};

uint32_t pSrColumnsProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrColumns>::Proc(msg, w, l);
}

// The page of published entries. It holds one CSrCategory per category in a scrolling view, turns
// client events into group messages and makes sure that the separate lists of the groups act as
// one selection.
struct CSrPartyList {
    FrameId frame;
    uint32_t selected;
    // Group that holds the selection; PT_SEARCH_CATEGORY_END stands for none.
    uint32_t selCategory;

    // Child 1 is the view; the groups live in the frame list inside it, so that list has to be
    // asked for through the view.
    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frame, 1)); }
    FrameId Group(uint32_t category) const { return CtlQuery69W(List(), category); }

    void OnCreate(FrWord) {
        selCategory = PT_SEARCH_CATEGORY_END;
        FrCreate(frame, 0, 0, pSrColumnsProc, 0, nullptr);
        CtlViewContent content{0x1000, CtlFrameListProc, 0};
        const FrameId view =
            FrCreate(frame, 0x8000, 1, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        const FrameId list = List();
        for (uint32_t at = 0; at < PT_SEARCH_CATEGORY_END; ++at) {
            // Groups are created in display order, but their child id is the category itself, so
            // Group can find them by category and a notification's child id names the category.
            const uint32_t c = PtSearchCategoryAt(at);
            CtlQuery65Args4(list, 0, c, PtSearchPartyCategory, c);
            // Hidden until Visibility finds an entry to show, so empty categories take no space.
            CtlSend79Args2(list, c, 0);
        }
        uint32_t cursor = 0;
        while (const PyCliSearchEntry* e = PyCliSearchEnumEntries(&cursor)) {
            // No group exists for such a category, so the entry is logged and skipped.
            if (e->category >= PT_SEARCH_CATEGORY_END) {
                LogPrintfA(kLogError, "PtSearchPartyList: entry %u of category %u left out", e->id,
                           e->category);
                continue;
            }
            FrSendMsg(Group(e->category), kSrGroupAddQuiet, reinterpret_cast<FrWord>(e), 0);
        }
        for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c) {
            // Comes after the load, so that the group sorts and writes its header with its rows in
            // place; the visibility test after it then reads final counts.
            FrSendMsg(Group(c), kSrGroupSortOn, 0, 0);
            Visibility(c, false);
        }
        // Picks a first selection without notifying, since the page is still being created; the
        // owner can ask for it with PT_SEARCH_PAGE_GET_SELECTION.
        FirstSelection(false);
        // Subscribes to a whole range of ids, so the search events have to stay consecutive
        // between these two.
        for (uint32_t e = PY_EVENT_SEARCH_ADDED; e <= PY_EVENT_SEARCH_WE_ASKED; ++e)
            FrSubscribe(frame, e);
    }

    // Shows a group just while it has at least one visible entry. With recount the group runs its
    // filter again first, which is needed when the filter's inputs changed; otherwise its current
    // count is enough.
    void Visibility(uint32_t c, bool recount) {
        const FrameId g = Group(c);
        if (!g) return;
        if (recount) FrSendMsg(g, kSrGroupRecount, 0, 0);
        uint32_t visible = 0;
        FrSendMsg(g, kSrGroupVisible, reinterpret_cast<FrWord>(&visible), 0);
        CtlSend79Args2(List(), c, visible != 0);
    }

    // Selects entry e in group c and clears the group that held the selection before, so at most
    // one group has a selected row. PT_SEARCH_CATEGORY_END with 0 clears the selection altogether.
    void Select(uint32_t c, uint32_t e, bool notify) {
        if (c < PT_SEARCH_CATEGORY_END) FrSendMsg(Group(c), kSrGroupSelect, e, 0);
        if (selCategory != c && selCategory < PT_SEARCH_CATEGORY_END)
            FrSendMsg(Group(selCategory), kSrGroupSelect, 0, 0);
        selected = e;
        selCategory = c;
        if (notify) FrNotifyParent(frame, 7, e, 0);
    }

    // Takes the first visible entry of the first shown group that has one, or clears the selection
    // when there is none.
    void FirstSelection(bool notify) {
        for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c) {
            if (!CtlQuery72W(List(), c)) continue;
            uint32_t first = 0;
            FrSendMsg(Group(c), kSrGroupSelectFirst, reinterpret_cast<FrWord>(&first), 0);
            if (first) {
                Select(c, first, notify);
                return;
            }
        }
        Select(PT_SEARCH_CATEGORY_END, 0, notify);
    }

    void Removed(uint32_t id) {
        // All groups are asked, because the event carries just an id, and because after a category
        // change the entry already names its new category while its row is still in the old group.
        for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c) {
            uint32_t found = 0;
            FrSendMsg(Group(c), kSrGroupRemove, id, reinterpret_cast<FrWord>(&found));
            if (found) Visibility(c, false);
        }
        // Notifies, so that the parent does not go on acting on an entry that has left the list.
        if (selected == id) Select(PT_SEARCH_CATEGORY_END, 0, true);
    }

    void Added(const PyCliSearchEntry* e) {
        if (!e || e->category >= PT_SEARCH_CATEGORY_END) return;
        FrSendMsg(Group(e->category), kSrGroupAdd, reinterpret_cast<FrWord>(e), 0);
        Visibility(e->category, false);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case PT_SEARCH_PAGE_GET_SELECTION:
                ASSERTMSG(w != 0, "PtSearchPartyList: no selection word");
                *reinterpret_cast<uint32_t*>(w) = selected;
                return;
            case PT_SEARCH_PAGE_SET_SIZE:
                for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c)
                    FrSendMsg(Group(c), kSrGroupSetSize, w, 0);
                return;
            case PT_SEARCH_PAGE_REFILTER:
                for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c) Visibility(c, true);
                return;
            case PY_EVENT_SEARCH_ADDED:
                Added(reinterpret_cast<const PyCliSearchEntry*>(w));
                return;
            case PY_EVENT_SEARCH_REMOVED:
                Removed(static_cast<uint32_t>(w));
                return;
            case PY_EVENT_SEARCH_CHANGED: {
                const auto* e = reinterpret_cast<const PyCliSearchEntry*>(w);
                if (!e || e->category >= PT_SEARCH_CATEGORY_END) return;
                const uint32_t bits = static_cast<uint32_t>(l);
                // A category change moves the entry to its new group, for
                // the own entry and the others alike.
                if (bits & 4) {
                    // The order matters: adding first would leave the row in two groups, and the
                    // removal, which searches all groups, would then take out the new one as well.
                    // If the entry was selected, the selection is dropped by the move.
                    Removed(e->id);
                    Added(e);
                } else {
                    // The remaining bits go down to the row unchanged: 1 for the size, 2 for the
                    // description.
                    FrSendMsg(Group(e->category), kSrGroupRefresh, e->id, bits);
                }
                // A changed description of the own entry renews the descriptions in all groups,
                // not just its own; the 2 is the row's description bit.
                if ((bits & 2) && e->id == PyCliSearchGetOwnEntryId())
                    for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c)
                        FrSendMsg(Group(c), kSrGroupRefreshAll, 2, 0);
                return;
            }
            case PY_EVENT_SEARCH_RESTART:
                for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c)
                    FrSendMsg(Group(c), kSrGroupSetOwn, w, 0);
                // The groups have just cleared their rows' relations, and the filter depends on
                // relations, so every group is filtered and counted again.
                for (uint32_t c = 0; c < PT_SEARCH_CATEGORY_END; ++c) Visibility(c, true);
                return;
            case PY_EVENT_SEARCH_ASKED_US:
            case PY_EVENT_SEARCH_ENDED:
            case PY_EVENT_SEARCH_WE_ASKED: {
                const uint32_t id = static_cast<uint32_t>(w);
                const PyCliSearchEntry* e = PyCliSearchGetEntry(id);
                ASSERTMSG(e != nullptr, "PtSearchPartyList: relation of an unknown entry");
                if (e->category >= PT_SEARCH_CATEGORY_END) return;
                // The default fits "asked us": set bit 0 and clear nothing. "We asked" sets bit 1
                // and "ended" clears everything, so asking an entry that has already asked us
                // gives 3.
                CSrRelationChange r{id, 1, 0};
                if (msg->msgId == PY_EVENT_SEARCH_ENDED) r = {id, 0, ~0u};
                if (msg->msgId == PY_EVENT_SEARCH_WE_ASKED) r = {id, 2, 0};
                FrSendMsg(Group(e->category), kSrGroupRelation, reinterpret_cast<FrWord>(&r), 0);
                // The group may have shown or hidden the entry because of its new relation, so the
                // group itself may have to appear or disappear.
                Visibility(e->category, false);
                return;
            }
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != 1 || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (!item) return;
                if (item->code == 6) FrNotifyParent(frame, 6, 0, 0);
                if (item->code == 7)
                    Select(item->childId, static_cast<uint32_t>(item->word1), true);
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize hs =
                    FrMeasure(FrGetChild(frame, 0), FrSize{m->maxWidth, m->maxHeight});
                const FrSize vs =
                    FrMeasure(FrGetChild(frame, 1), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = std::max(hs.width, vs.width);
                // The headings stay outside the view, so their height is added to the view's.
                m->size[1] = hs.height + vs.height;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const FrameId header = FrGetChild(frame, 0);
                const float hh = FrMeasure(header, size).height;
                FrSetPosition(header, FrPoint{0, size.height - hh}, FrSize{size.width, hh});
                FrSetPosition(FrGetChild(frame, 1), FrPoint{0, 0},
                              FrSize{size.width, std::max(0.0f, size.height - hh)});
                return;
            }
        }
    }
};

// ---- Hero and henchman pages ---------------------------------------------------------------

const uint32_t* pSrPool(uint32_t heroId) {
    // Walks the hero pool for the record whose word 0 is the hero id; null when the hero is not in
    // the pool.
    uint32_t cursor = 0;
    while (const uint32_t* r = CharCliHeroEnumPool(&cursor))
        if (r[0] == heroId) return r;
    return nullptr;
}

// Row for one hero or henchman, with child 0 the label, 1 the "in the party" mark and 2 the
// highlight. The state bits are the other way round from CSrEntry: here bit 1 is the selection.
struct CSrMember {
    FrameId frame;
    uint32_t state;  // bit 0 in the own party, bit 1 selected
    // A hero id on the hero page, an agent id on the henchman page.
    uint32_t id;
    uint32_t hero;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }

    void Create(FrWord w, bool isHero) {
        hero = isHero;
        id = pSrCreateWord(w);
        ASSERTMSG(id != 0, "PtSearch: member row without an id");
        FrCreate(frame, 0x20000, 0, CtlTextProc, 0, nullptr);
        const FrameId mark = FrCreate(frame, 0x20000, 1, CtlTextProc,
                                      reinterpret_cast<FrWord>(TextEncodeId(57760)), nullptr);
        // Shown once message 67 reports the member as part of the own party.
        FrShow(mark, 0);
        const FrameId hl = FrCreate(frame, 0, 2, GmCtlSelectionProc, 0, nullptr);
        FrSetZOrder(hl, -1);
        for (const uint32_t c : {0u, 1u, 2u}) FrSetMouseFlags(Child(c), 0, ~0u);
        FrSetMouseFlags(frame, 17, 0);
        EncodedText label = nullptr;
        if (hero) {
            const uint32_t* r = pSrPool(id);
            ASSERTMSG(r != nullptr, "PtSearchHero: hero without pool record");
            const uint32_t* row = ConstHeroGet(id);
            // When word 9 of the pool record is set, the name comes from the record itself, up to
            // 20 characters from word 20 on. Otherwise it comes from the constant hero table, with
            // text 1 if the table has no such hero.
            const EncodedText name = r[9]
                                         ? pSrLiteral(reinterpret_cast<const char16_t*>(r + 20), 20)
                                         : TextEncodeId(row ? row[3] : 1);
            label =
                TextEncodeFmt(1222, TEXT_PARAM_TEXT1, pSrProfessionLabel(r[3], r[4], int32_t(r[2])),
                              TEXT_PARAM_TEXT2, name, TEXT_PARAM_END);
        } else {
            const char16_t* name = CharCliAgentGetName(id);
            label =
                TextEncodeFmt(1222, TEXT_PARAM_TEXT1,
                              pSrProfessionLabel(CharCliAgentGetPrimaryProfession(id),
                                                 CharCliAgentGetSecondaryProfession(id),
                                                 int32_t(CharCliGetLevel(id))),
                              TEXT_PARAM_TEXT2, pSrLiteral(name ? name : u"", 20), TEXT_PARAM_END);
        }
        CtlTextSetText(Child(0), label);
        Colours();
    }

    void Colours() {
        const bool sel = state & 2, marked = state & 1;
        pSrSetColour(Child(0), sel && marked ? kSrColourSelectedOwn
                               : sel         ? kSrColourSelected
                               : marked      ? kSrColourOwn
                                             : kSrColourPlain);
        pSrSetColour(Child(1), sel ? kSrColourSelectedOwn : kSrColourOwn);
        FrSendMsg(Child(2), GM_SELECTION_SET_B, sel ? 1 : 0, 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case CTLFRAMELIST_ITEM_UNSELECTED:
            case CTLFRAMELIST_ITEM_SELECTED:
                // Replaces the selection bit and leaves the party bit as it is.
                state = (state & ~2u) | (msg->msgId == CTLFRAMELIST_ITEM_SELECTED ? 2u : 0u);
                Colours();
                return;
            // Sent by CSrMemberList: word 1 tells whether the member is in the own party. The mark
            // is shown and the row laid out again only when the bit changes, because the mark
            // takes width from the label.
            case 67: {
                const uint32_t before = state & 1;
                state = (state & ~1u) | (w ? 1u : 0u);
                Colours();
                if (before != (state & 1)) {
                    FrShow(Child(1), state & 1);
                    FrInvalidateLayout(frame);
                }
                return;
            }
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN:
                PtRowClickNotify(frame, reinterpret_cast<const void*>(w));
                return;
            case FR_MSG_MOUSE_OVER:
                FrSendMsg(Child(2), GM_SELECTION_SET_A,
                          reinterpret_cast<const FrameMouseMsg*>(w)->button, 0);
                return;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = m->maxWidth;
                m->size[1] = kSrRowHeight;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const float h = std::max(0.0f, size.height - 4);
                FrSetPosition(Child(2), FrPoint{0, 2}, FrSize{size.width, h});
                const float ih = std::max(0.0f, h - 4);
                // The mark is placed against the right edge and the label gets the rest. In a row
                // 300 wide with a mark of 60, the mark starts at 236 and the label is 232 wide;
                // without the mark the label gets 292.
                float right = size.width - 4;
                if (FrIsVisible(Child(1))) {
                    const FrSize ms = FrMeasure(Child(1), FrSize{size.width, ih});
                    right -= ms.width;
                    FrSetPosition(Child(1), FrPoint{right, 4}, FrSize{ms.width, ih});
                }
                FrSetPosition(Child(0), FrPoint{4, 4}, FrSize{std::max(0.0f, right - 4), ih});
                return;
            }
        }
    }
};

struct CSrHeroRow : CSrMember {
    void OnCreate(FrWord w) { Create(w, true); }
};
struct CSrHenchmanRow : CSrMember {
    void OnCreate(FrWord w) { Create(w, false); }
};

// The hero page and the henchman page in one class. The hero flag chooses the row procedure, the
// source of the rows, the events subscribed to and how the members of the own party are found.
struct CSrMemberList {
    FrameId frame;
    uint32_t hero;

    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frame, 0)); }

    void Build(bool isHero) {
        hero = isHero;
        CtlViewContent content{0x7000, CtlFrameListProc, 0};
        const FrameId view =
            FrCreate(frame, 0x8000, 0, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        // Adds selection to the plain frame list; rows then receive the selected and unselected
        // messages, and the page the matching notifications.
        if (const FrameId list = List()) FrPushHandler(list, CtlFrameListSelectProc, 0);
        if (hero) {
            // Goes through the pool once for each primary profession, 1 to 10, so the starting
            // rows come out grouped by profession without a sort function.
            for (uint32_t p = 1; p <= 10; ++p) {
                uint32_t cursor = 0;
                while (const uint32_t* r = CharCliHeroEnumPool(&cursor))
                    if (r[3] == p) AddRow(r[0]);
            }
            for (const uint32_t e : std::initializer_list<uint32_t>{
                     CHAR_EVENT_HERO_ACTIVE, CHAR_EVENT_HERO_POOL_ADDED, CHAR_EVENT_HERO_LEFT,
                     CHAR_EVENT_HERO_DATA, CHAR_EVENT_HERO_DATA2, uint32_t{PY_EVENT_OWN_PARTY}})
                FrSubscribe(frame, e);
        } else {
            uint32_t cursor = 0;
            while (const uint32_t agent = CharCliHenchmanEnumAvailable(&cursor)) AddRow(agent);
            for (const uint32_t e : std::initializer_list<uint32_t>{
                     CHAR_EVENT_HENCHMAN_AVAILABLE, CHAR_EVENT_HENCHMAN_GONE,
                     uint32_t{PY_EVENT_OWN_PARTY}, uint32_t{PY_EVENT_HENCHMAN_ADDED},
                     uint32_t{PY_EVENT_HENCHMAN_REMOVED}, PY_EVENT_HENCHMEN_CLEARED})
                FrSubscribe(frame, e);
        }
        // Comes after the rows are added, since a mark is a message to an existing row.
        MarkOwn();
    }

    void AddRow(uint32_t id) {
        // An id of 0 or one already listed is ignored, so a repeated "added" event leaves a single
        // row.
        if (!id || CtlQuery69W(List(), id)) return;
        CtlQuery65Args4(List(), 0, id, hero ? PtSearchHero : PtSearchHenchman, id);
    }

    void Mark(uint32_t id, uint32_t on) {
        // An id without a row is passed over.
        if (const FrameId row = CtlQuery69W(List(), id)) FrSendMsg(row, 67, on, 0);
    }

    void MarkOwn() {
        // Clears every mark before setting the current ones; otherwise members who have left would
        // stay marked.
        pSrEachRow(List(), [](FrameId row, uint32_t) { FrSendMsg(row, 67, 0, 0); });
        if (hero) {
            uint32_t cursor = 0;
            while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
                ASSERTMSG(CtlQuery69W(List(), h->heroId) != 0,
                          "PtSearchHeroList: active hero not listed");
                Mark(h->heroId, 1);
            }
        } else {
            // Party 0 is the own party; the index runs up until no henchman is returned.
            for (uint32_t i = 0; const PartyClient::Henchman* h = PyCliGetHenchman(0, i); ++i)
                Mark(h->agentId, 1);
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const uint32_t word = w ? static_cast<uint32_t>(w) : 0;
        switch (msg->msgId) {
            case PT_SEARCH_PAGE_GET_SELECTION: {
                ASSERTMSG(w != 0, "PtSearch: no selection word");
                // Stays 0 when nothing is selected, the value that stands for "none" in the pages'
                // answers.
                uint32_t id = 0;
                *reinterpret_cast<uint32_t*>(w) = CtlFrameListGetSelection(List(), &id) ? id : 0;
                return;
            }
            case PY_EVENT_OWN_PARTY:
                MarkOwn();
                return;
        }
        if (hero) {
            switch (msg->msgId) {
                case CHAR_EVENT_HERO_ACTIVE:
                case CHAR_EVENT_HERO_LEFT:
                    // These two events pass the address of the hero id, unlike the pool event
                    // below, whose word is the id itself.
                    if (w)
                        Mark(*reinterpret_cast<const uint32_t*>(w),
                             msg->msgId == CHAR_EVENT_HERO_ACTIVE);
                    return;
                case CHAR_EVENT_HERO_POOL_ADDED:
                    AddRow(word);
                    return;
            }
            return;
        }
        switch (msg->msgId) {
            case CHAR_EVENT_HENCHMAN_AVAILABLE:
                AddRow(word);
                return;
            case CHAR_EVENT_HENCHMAN_GONE: {
                ASSERTMSG(CtlQuery69W(List(), word) != 0,
                          "PtSearchHenchmanList: henchman not listed");
                FrSendMsg(List(), CTLFRAMELIST_REMOVEITEM, word, 0);
                return;
            }
            // PtSearchHenchmanList has already passed these events to OnPartyEvent before the
            // message gets here, so nothing is left to do.
            case PY_EVENT_HENCHMAN_ADDED:
            case PY_EVENT_HENCHMAN_REMOVED:
            case PY_EVENT_HENCHMEN_CLEARED:
                return;
        }
    }

    // The own party's henchman events carry {party id, ...}: only the own
    // party's count.
    void OnPartyEvent(uint32_t id, FrWord w, FrWord l) {
        // Word 1 is the party id and 0 the own party; events of other parties must not change the
        // marks.
        if (hero || w != 0) return;
        if (id == PY_EVENT_HENCHMAN_ADDED && l)
            Mark(reinterpret_cast<const PartyClient::Henchman*>(l)->agentId, 1);
        // Word 2 differs by event: a henchman record when one is added, the bare agent id when one
        // is removed.
        if (id == PY_EVENT_HENCHMAN_REMOVED) Mark(static_cast<uint32_t>(l), 0);
        if (id == PY_EVENT_HENCHMEN_CLEARED)
            pSrEachRow(List(), [](FrameId row, uint32_t) { FrSendMsg(row, 67, 0, 0); });
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != 0) return;
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) FrNotifyParent(frame, 7, n->word1, 0);
                if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) FrNotifyParent(frame, 7, 0, 0);
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // Same translation as in the category group: a double click on a row leaves
                    // the page as notification 6, a selection as 7.
                    if (item && item->code == 8) FrNotifyParent(frame, 6, 0, 0);
                }
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize s = FrMeasure(FrGetChild(frame, 0), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                // The view fills the page, which has no headings of its own.
                FrSetPosition(FrGetChild(frame, 0), FrPoint{0, 0}, size);
                return;
            }
        }
    }
};

struct CSrHeroList : CSrMemberList {
    void OnCreate(FrWord) { Build(true); }
};
struct CSrHenchmanList : CSrMemberList {
    void OnCreate(FrWord) { Build(false); }
};

}  // namespace

uint32_t PtSearchPartyList(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrPartyList>::Proc(msg, w, l);
}
uint32_t PtSearchPartyCategory(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrCategory>::Proc(msg, w, l);
}
// Serves the list row as well as its tooltip; the style given at creation tells them apart.
uint32_t PtSearchParty(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrEntry>::Proc(msg, w, l);
}
uint32_t PtSearchHeroList(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrHeroList>::Proc(msg, w, l);
}
uint32_t PtSearchHenchmanList(FrameMsg* msg, FrWord w, FrWord l) {
    // The party events are handled here, ahead of the ordinary dispatch, with both of their words.
    // The instance is tested first, because there is nothing to mark while the page's object does
    // not exist.
    if (msg->msgId == PY_EVENT_HENCHMAN_ADDED || msg->msgId == PY_EVENT_HENCHMAN_REMOVED ||
        msg->msgId == PY_EVENT_HENCHMEN_CLEARED)
        if (msg->instance && *msg->instance)
            CtlInstanceGet<CSrHenchmanList>(msg)->OnPartyEvent(msg->msgId, w, l);
    return CtlInstance<CSrHenchmanList>::Proc(msg, w, l);
}
uint32_t PtSearchHero(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrHeroRow>::Proc(msg, w, l);
}
uint32_t PtSearchHenchman(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSrHenchmanRow>::Proc(msg, w, l);
}
