// The feat board, its category pages, entry rows and detail tip.
#include "Products/Zv/Gu/FeatBoard.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"

namespace {

// Boards run from 0 to 12, so FEAT_BOARDS itself (13) is free to mean that no board is open yet.
constexpr uint32_t kFeatNoBoard = FEAT_BOARDS, kFeatTextNone = 100267, kFeatTextPlace = 27505,
                   kFeatTextNumber = 4, kFeatTextName = 8, kFeatTextTipLine = 34034;
// Private messages from the board to a category page. Word 1 of kFeatMsgEntry is the address of an
// entry's words; kFeatMsgClear carries nothing.
constexpr uint32_t kFeatMsgEntry = 64, kFeatMsgClear = 65;
constexpr uint32_t kFeatAllMouse =
    FR_MOUSE_LEFT | FR_MOUSE_MIDDLE | FR_MOUSE_RIGHT | FR_MOUSE_HOVER | FR_MOUSE_WHEEL;
constexpr float kFeatRefresh = 30.0f;
constexpr uint32_t kFeatTextColour = 0xFFF0F0F0;
constexpr uint32_t kFeatRowStyle = 0x21300;
constexpr FileId kFeatMedals = 193161, kFeatDetailArt = 193163;
// Entry words of the mission client.
constexpr uint32_t kFeatWordDetail = 1, kFeatWordCategory = 2, kFeatWordRank = 3,
                   kFeatWordValue = 4, kFeatWordName = 5, kFeatWordMembers = 6,
                   kFeatWordMember0 = 7, kFeatMembersMax = 8;

// Image lists shared by the frames of one class: loaded by the first, released by the last.
// The medals (32 x 32 cells on 32 x 128) and the detail art (64 x 96 on 256 x 128).
constexpr UiArtListFile kFeatMedalFiles[1] = {{17, 7, 0, {32, 32}, {32, 128}, kFeatMedals, 3}};
constexpr UiArtListFile kFeatDetailFiles[1] = {{2, 7, 0, {64, 96}, {256, 128}, kFeatDetailArt, 4}};
// A function-local static, so the set is built on first use. The entry row's class start fills it
// and its class stop releases it, and every row in between reads list 0 of it.
UiArtListSet<1>& pFeatMedalArt() {
    static UiArtListSet<1> a;
    return a;
}
UiArtListSet<1>& pFeatDetailArt() {
    static UiArtListSet<1> a;
    return a;
}

// The white wash (alpha 32) of every other entry row, made while entry rows exist.
HFrMaterial& pFeatStripe() {
    // Returned by reference, so the class start can store the material here and the class stop can
    // set it back to null.
    static HFrMaterial m = nullptr;
    return m;
}

FrSize pFeatSize(FrameId f) {
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(f, &at, &size, nullptr, nullptr);
    return size;
}

// An entry's name text (kept by the mission client as the address of an encoded text).
EncodedText pFeatEntryName(const uint32_t* e) {
    // A null word or a text that fails the encoding check gives text 100267, so the row still gets
    // a name text to show.
    const auto* text = reinterpret_cast<const char16_t*>(uintptr_t(e[kFeatWordName]));
    return text && TextIsValidEncoded(text) ? text : TextEncodeId(kFeatTextNone);
}

// The names fill words 7 to 14 of an entry, so i must stay below kFeatMembersMax. A null name
// becomes an empty string that the text formatter can take.
const char16_t* pFeatMemberName(const uint32_t* e, uint32_t i) {
    const auto* name = reinterpret_cast<const char16_t*>(uintptr_t(e[kFeatWordMember0 + i]));
    return name ? name : u"";
}

FrameId pFeatText(FrameId parent, uint32_t style, uint32_t id, EncodedText text, uint32_t font) {
    const FrameId t = FrCreate(parent, style, id, CtlTextProc, 0, nullptr);
    CtlTextSetText(t, text);
    uint32_t colour = kFeatTextColour;
    // The colour is passed by the address of a local, so the text control has to read it during
    // the send.
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    FrSetFont(t, font);
    // Clears all mouse flags of the text, which leaves the pointer to the frame under it, such as
    // the row that owns the tip.
    FrSetMouseFlags(t, 0, ~0u);
    return t;
}

// ---- The board ------------------------------------------------------------------------

class CFeatBoard final : public UiCtlInstance {
public:
    // Builds the title and the tabs but requests nothing: the board index is still kFeatNoBoard,
    // and the first request comes from Open.
    void OnCreate(FrWord) override {
        const FrameId title = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, FEAT_CHILD_TITLE,
                                       CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(title, 0, ~0u);
        const FrameId pages = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, FEAT_CHILD_PAGES,
                                       UiCtlTabPage, 0, nullptr);
        // The tab id is the category number. Category and Fill both depend on that when they turn
        // the current tab into a category and a category into its page.
        for (uint32_t c = 0; c < FEAT_CATEGORIES; ++c) {
            // The last field is the category, which the page reads back from its creation argument
            // to choose its header.
            const CtlViewContent content{0, FeatCategoryPage, c};
            CtlQuery64Args5(pages, TextEncodeId(FeatCategoryTabText(c)), 0x8000, c, UiCtlView,
                            reinterpret_cast<FrWord>(&content));
        }
        FrSubscribe(frameId, FEAT_EVENT_OPEN);
        FrSubscribe(frameId, MS_EVENT_FEATS);
    }
    void OnDestroy() override { FrKillTimer(frameId, 0); }
    // Gives the category of the selected tab. It falls back to 0 when the pages are missing or the
    // answer is out of range, so the result can be used as a category without another check.
    uint32_t Category() const {
        const FrameId pages = FrGetChild(frameId, FEAT_CHILD_PAGES);
        uint32_t current = 0;
        if (pages) FrSendMsg(pages, CTLPAGE_GETCURRENT, 0, reinterpret_cast<FrWord>(&current));
        return current < FEAT_CATEGORIES ? current : 0;
    }
    // Switches to another board. An index of 13 or more is logged and leaves the current board as
    // it is; an agent of 0 or without a name leaves the caption alone, while the title is set
    // either way.
    void Open(uint32_t agent, uint32_t index) {
        if (index >= FEAT_BOARDS) {
            LogPrintfA(kLogError, "FeatBoard: board %u does not exist", index);
            return;
        }
        // Must be set before Request, which sends it, and before the answer comes, since Fill
        // drops entries of any other board.
        board = index;
        if (agent)
            if (const char16_t* name = CharCliAgentGetName(agent))
                // The character client keeps plain names: a literal text shows one.
                FrSetCaption(frameId,
                             TextEncodeFmt(kFeatTextName, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
        // Word 2 of the board's row is the id of its title text; a missing row or a 0 there shows
        // text 100267.
        const uint32_t* row = ConstFeatBoardGet(board);
        if (const FrameId title = FrGetChild(frameId, FEAT_CHILD_TITLE))
            CtlTextSetText(title, TextEncodeId(row && row[2] ? row[2] : kFeatTextNone));
        Request();
    }
    // Asks for the entries of the current board and tab and restarts the wait. Opening, changing
    // tabs and the timer all come through here, so the 30 seconds count from the latest request: a
    // tab change after 20 seconds puts the next timed one at 50 seconds, not at 30.
    void Request() {
        if (board == kFeatNoBoard) return;
        FrKillTimer(frameId, 0);
        MsCliFeatRequest(board, Category());
        FrSetTimer(frameId, 0, kFeatRefresh);
    }
    // The mission client holds fresh entries of a category of this board.
    void Fill(uint32_t forBoard, uint32_t category) {
        // An answer can arrive after another board was opened, and is then dropped. One for a tab
        // that is not in front is still used, as its page exists too.
        if (forBoard != board || category >= FEAT_CATEGORIES) return;
        const FrameId pages = FrGetChild(frameId, FEAT_CHILD_PAGES);
        // The page is reached in two steps: the tab control gives the view of the category, and
        // the view gives the page it holds. The messages below are understood by the page, not by
        // the view.
        const FrameId view = pages ? CtlQuery68W(pages, category) : 0;
        FrameId page = 0;
        if (view) FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&page));
        // OnCreate made a page for every category below FEAT_CATEGORIES, so a missing one is a
        // programming error.
        ASSERTMSG(page != 0, "FeatBoard: no page for a category");
        // The old rows must go first: Add refuses a place that already has a row, so without this
        // a refresh would log errors and keep the old values.
        FrSendMsg(page, kFeatMsgClear, 0, 0);
        // There is no count to ask for; the entries are read by index until the first null.
        for (uint32_t i = 0;; ++i) {
            const uint32_t* e = MsCliFeatGetEntry(board, category, i);
            if (!e) break;
            FrSendMsg(page, kFeatMsgEntry, reinterpret_cast<FrWord>(e), 0);
        }
    }
    // Request sets the timer again, which keeps the refresh going while the board is open.
    void OnTimer(FrWord) override { Request(); }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // A newly selected tab gets fresh entries at once and does not wait for the timer.
        if (n && n->childId == FEAT_CHILD_PAGES && n->code == CTLPAGE_NOTIFY_SELECTED) Request();
    }
    // The title across the top, a line of space, the pages below.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The y axis points up, so the fields are left, bottom, right and top, and placing from
        // the top lowers r.top. In a 500 x 400 client with a title 30 high and a font height of
        // 16, the pages get 500 x 354 from the bottom left corner.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        if (const FrameId title = FrGetChild(frameId, FEAT_CHILD_TITLE)) {
            MarginsConstraint c{};
            MarginsPlace(title, MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, &c);
        }
        MarginsInset(MARGINS_TOP, &r, FrGetFontHeight(frameId));
        if (const FrameId pages = FrGetChild(frameId, FEAT_CHILD_PAGES))
            FrSetPosition(pages, FrPoint{r.left, r.bottom},
                          FrSize{r.right - r.left, r.top - r.bottom});
    }
    // Stays kFeatNoBoard until Open accepts an index; Request does nothing until then.
    uint32_t board = kFeatNoBoard;
};

// Takes the two subscribed events itself and leaves the rest to the instance procedure, which
// calls the On... methods. The events are handled only while an instance exists, as both need its
// board index.
uint32_t pFeatBoardProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* b = msg->instance && *msg->instance ? UiCtlInstanceGet<CFeatBoard>(msg) : nullptr;
    if (b) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case FEAT_EVENT_OPEN:
                // The record holds the agent id and then the board index; a null record is
                // ignored.
                if (r) b->Open(r[0], r[1]);
                return 0;
            case MS_EVENT_FEATS:
                // Here the words are plain numbers, not addresses: the board and the category.
                b->Fill(uint32_t(w), uint32_t(l));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CFeatBoard>(msg, w, l);
}

// ---- A category page ------------------------------------------------------------------

class CFeatPage final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument is the address of a word that holds the category, not the category itself.
        // Without an argument the page takes category 0.
        const uint32_t category = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 0;
        const FrameId header =
            FrCreate(frameId, 0x9300, FEAT_PAGE_HEADER, UiCtlTextLabel, 0, nullptr);
        CtlTextSetText(header, TextEncodeId(FeatCategoryHeaderText(category)));
        FrCreate(frameId, 0x1300, FEAT_PAGE_LIST, CtlFrameListProc, 0, nullptr);
    }
    // Adds one row with the place as its id in the list, which is what makes the check for a
    // second entry possible.
    void Add(const uint32_t* e) {
        const FrameId list = FrGetChild(frameId, FEAT_PAGE_LIST);
        if (!list || !e) return;
        // The first entry of a place wins; a later one is logged and skipped, so no two rows share
        // an id.
        if (CtlQuery69W(list, e[kFeatWordRank])) {
            LogPrintfA(kLogError, "FeatBoard: a second entry of place %u skipped",
                       e[kFeatWordRank]);
            return;
        }
        // The entry's address becomes the row's creation argument. The row builds its texts from
        // it at once and keeps only the rank.
        CtlQuery65Args4(list, 0, e[kFeatWordRank], FeatEntry, reinterpret_cast<FrWord>(e));
        // The page takes mouse input from its first row on; Clear does not turn this off again.
        FrSetMouseFlags(frameId, kFeatAllMouse, 0);
    }
    // Removes the rows only; the header and the list frame stay for the next fill.
    void Clear() {
        if (const FrameId list = FrGetChild(frameId, FEAT_PAGE_LIST)) CtlSend64(list);
    }
    // The header across the top, the list centred below it.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsConstraint c{};
        if (const FrameId header = FrGetChild(frameId, FEAT_PAGE_HEADER))
            MarginsPlace(header, MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, &c);
        if (const FrameId list = FrGetChild(frameId, FEAT_PAGE_LIST))
            MarginsPlace(list, MARGINS_TOP | MARGINS_CENTRE | MARGINS_CONSUME_HEIGHT, &r, &c);
    }
    // The page is as wide as its wider child and as high as both together: a header of 300 x 20
    // over a list of 280 x 200 asks for 300 x 220. A size already in the message is only ever
    // raised.
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float width = 0, height = 0;
        for (uint32_t id : {uint32_t(FEAT_PAGE_HEADER), uint32_t(FEAT_PAGE_LIST)})
            if (const FrameId f = FrGetChild(frameId, id)) {
                const FrSize s = FrMeasure(f, FrSize{m->maxWidth, m->maxHeight});
                width = std::max(width, s.width);
                height += s.height;
            }
        m->size[0] = std::max(m->size[0], width);
        m->size[1] = std::max(m->size[1], height);
    }
};

// The two private messages need a page object, so they are taken only once the instance exists;
// other messages go to the instance procedure.
uint32_t pFeatPageProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* p = UiCtlInstanceGet<CFeatPage>(msg);
        if (msg->msgId == kFeatMsgEntry) {
            p->Add(reinterpret_cast<const uint32_t*>(w));
            return 0;
        }
        if (msg->msgId == kFeatMsgClear) {
            p->Clear();
            return 0;
        }
    }
    return UiCtlInstanceProc<CFeatPage>(msg, w, l);
}

// ---- An entry row ---------------------------------------------------------------------

class CFeatEntry final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // Two steps again: the argument is the address of a word, and that word is the address of
        // the entry.
        const auto* e =
            arg ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        ASSERTMSG(e != nullptr, "FeatEntry: no entry");
        rank = e[kFeatWordRank];
        // Rank counts from 0: first place uses font 8, second and third font 7, the others font 0.
        const uint32_t font = rank == 0 ? 8 : rank < 3 ? 7 : 0;
        if (rank < 3) {
            // The rank doubles as the image index, so cells 0 to 2 are the three medals. Rows from
            // rank 3 on get a place text instead, and Place tells the two kinds apart by whether
            // the medal child exists.
            const CtlImageListRef medal{pFeatMedalArt()[0], rank};
            const FrameId m = FrCreate(frameId, 0, FEAT_ROW_MEDAL, CtlImageListProc,
                                       medal.list ? reinterpret_cast<FrWord>(&medal) : 0, nullptr);
            FrSetMouseFlags(m, 0, ~0u);
        } else {
            pFeatText(frameId, kFeatRowStyle, FEAT_ROW_PLACE,
                      TextEncodeFmt(kFeatTextPlace, TEXT_PARAM_NUM1, rank + 1, TEXT_PARAM_END),
                      font);
        }
        pFeatText(
            frameId, kFeatRowStyle, FEAT_ROW_VALUE,
            TextEncodeFmt(kFeatTextNumber, TEXT_PARAM_NUM1, e[kFeatWordValue], TEXT_PARAM_END),
            font);
        pFeatText(frameId, kFeatRowStyle, FEAT_ROW_NAME, pFeatEntryName(e), font);
        if (e[kFeatWordDetail]) {
            // The tip gets the keys of the entry, not its address, because a refresh may replace
            // the entries before the tip opens. CFeatTip looks the entry up again with these three
            // words, the rank serving as its index.
            const uint32_t tip[3] = {e[0], e[kFeatWordCategory], rank};
            FrSetTip(frameId, 0, FeatDetailTip, tip, sizeof tip);
        }
    }
    void OnGetMargins(FrWord w) override {
        if (auto* r = reinterpret_cast<FrameRect*>(w)) *r = FrameRect{20, 4, 20, 4};
    }
    // Every other row, from the first place on, is lighter.
    void OnPaint(FrWord w) override {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        // Paints on the lowest layer bit only, and for even ranks only: ranks 0, 2 and 4, which
        // are places 1, 3 and 5.
        if (!info || !(info->layerMask & 1) || rank % 2) return;
        const HFrMaterial m = pFeatStripe();
        if (!m) return;
        const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
        FrContentAddQuad(frameId, info->frameRect, m, uvSize, uvOrigin, 0, nullptr);
    }
    // The tip opens on the roomier side of the row.
    void OnRectChanged(FrWord) override {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(frameId, &at, &size, nullptr, nullptr);
        const FrSize root = pFeatSize(FrGetRoot());
        const float centre = FrMapPoint(frameId, FrPoint{size.width / 2, 0}, 0).x;
        if (centre < root.width / 2)
            FrSetTipPlacement(frameId, 2, 4, FrPoint{0, 0});
        else
            FrSetTipPlacement(frameId, 4, 2, FrPoint{0, 0});
    }
    // Holds the column arithmetic for both layout and measuring; with apply false it moves nothing
    // and only reports the height. The value starts at 44 and the name at 138 in either kind of
    // row, so the columns line up down the list.
    void Place(float width, float height, bool apply, float* outHeight) const {
        const float m = FeatMedalSize(rank);
        const float line = FrGetFontHeight(frameId);
        float rowHeight = std::max(m, line);
        float x = 0;
        if (const FrameId medal = FrGetChild(frameId, FEAT_ROW_MEDAL)) {
            // Centres the medal in a column 40 wide: the 32 medal starts at 4, a 24 one at 8.
            if (apply) FrSetPosition(medal, FrPoint{(40 - m) / 2, (height - m) / 2}, FrSize{m, m});
            // The largest medal gives 32 + 4 = 36, so 44 wins and matches the column start of rows
            // without a medal.
            x = std::max(m + 4, 44.0f);
        } else {
            if (const FrameId place = FrGetChild(frameId, FEAT_ROW_PLACE); place && apply)
                FrSetPosition(place, FrPoint{0, (height - line) / 2}, FrSize{40, line});
            x = 44;
        }
        if (const FrameId value = FrGetChild(frameId, FEAT_ROW_VALUE); value && apply)
            FrSetPosition(value, FrPoint{x, (height - line) / 2}, FrSize{90, line});
        x += 94;
        // A row narrower than 138 gives the name a width of 0, not a negative one.
        if (const FrameId name = FrGetChild(frameId, FEAT_ROW_NAME); name && apply)
            FrSetPosition(name, FrPoint{x, (height - line) / 2},
                          FrSize{std::max(0.0f, width - x), line});
        if (outHeight) *outHeight = rowHeight;
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m) Place(m->clientWidth, m->clientHeight, true, nullptr);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float height = 0;
        Place(m->maxWidth, m->maxHeight, false, &height);
        float nameWidth = 0;
        if (const FrameId name = FrGetChild(frameId, FEAT_ROW_NAME))
            nameWidth = FrMeasure(name, FrSize{m->maxWidth, m->maxHeight}).width;
        // 44 and 94 are the column steps used in Place; a change there has to be made here too, or
        // names get cut off.
        m->size[0] = std::max(m->size[0], 44 + 94 + nameWidth);
        m->size[1] = std::max(m->size[1], height);
    }
    uint32_t rank = 0;
};

// Class start and stop concern the whole class, not one row, so the shared medals and stripe are
// set up and released here, outside CFeatEntry.
uint32_t pFeatEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_START) {
        pFeatMedalArt().Take(kFeatMedalFiles);
        const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0x20};
        if (!pFeatStripe()) pFeatStripe() = GrMatCreateSolidColor(white, 0x3E0, 0x12);
        return FrDefProc(msg, w, l);
    }
    if (msg->msgId == FR_MSG_CLASS_STOP) {
        pFeatMedalArt().Release();
        HandleCloseSafe(pFeatStripe());
        // Back to null, so that a later class start makes a new material and OnPaint cannot use
        // the closed one.
        pFeatStripe() = nullptr;
        return FrDefProc(msg, w, l);
    }
    return UiCtlInstanceProc<CFeatEntry>(msg, w, l);
}

// ---- The detail tip -------------------------------------------------------------------

class CFeatTip final : public UiCtlInstance {
public:
    // Builds the tip from the three key words the row stored. Without an entry it makes no
    // children, and OnMeasure and OnLayout recognise that by the missing place line.
    void OnCreate(FrWord arg) override {
        const auto* d =
            arg ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        const uint32_t* e = d ? MsCliFeatGetEntry(d[0], d[1], d[2]) : nullptr;
        if (!e) return;  // the entry left the mission client's cache: the tip stays empty
        const uint32_t rank = e[kFeatWordRank];
        // Ranks 0 to 2 have their own picture; all later ones share picture 3.
        const CtlImageListRef medal{pFeatDetailArt()[0], std::min(rank, 3u)};
        FrCreate(frameId, 0, FEAT_TIP_MEDAL, CtlImageListProc,
                 medal.list ? reinterpret_cast<FrWord>(&medal) : 0, nullptr);
        // Already encoded, so it can be put inside the tip line below as a text parameter.
        const EncodedText place =
            TextEncodeFmt(kFeatTextPlace, TEXT_PARAM_NUM1, rank + 1, TEXT_PARAM_END);
        pFeatText(
            frameId, 0x20300, FEAT_TIP_LINE,
            TextEncodeFmt(kFeatTextTipLine, TEXT_PARAM_TEXT1,
                          TextEncodeId(FeatCategoryTabText(e[kFeatWordCategory])), TEXT_PARAM_TEXT2,
                          place, TEXT_PARAM_NUM1, e[kFeatWordValue], TEXT_PARAM_END),
            7);
        const uint32_t mapId = MsCliGetMapId();
        // The index is checked before the lookup. Word 29 of the map row is its name text, with
        // 100267 for a missing row or a 0.
        const ConstMapRow* map = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
        pFeatText(frameId, 0x20300, FEAT_TIP_MAP,
                  TextEncodeId(map && map[29] ? map[29] : kFeatTextNone), 8);
        // Names take the child ids 3 to 10 and bullets start at 11, so more than eight members
        // would run into the bullets' ids. The cap also keeps the names array in OnMeasure within
        // bounds.
        members = std::min(e[kFeatWordMembers], kFeatMembersMax);
        for (uint32_t i = 0; i < members; ++i) {
            const FrameId n = pFeatText(frameId, 0x20300, FEAT_TIP_NAMES + i,
                                        TextEncodeFmt(kFeatTextName, TEXT_PARAM_STR1,
                                                      pFeatMemberName(e, i), TEXT_PARAM_END),
                                        0);
            (void)n;
            // Bullet i - 1 belongs in front of name i, so n names have n - 1 bullets.
            if (i > 0) {
                const FrameId b =
                    FrCreate(frameId, 0, FEAT_TIP_BULLETS + i - 1, UiCtlBullet, 0, nullptr);
                FrSendMsg(b, UI_BULLET_SET, 1, 0);
            }
        }
    }
    // A missing child counts as 0 x 0, so the callers can add sizes without checking.
    FrSize Child(uint32_t id, float w, float h) const {
        const FrameId f = FrGetChild(frameId, id);
        return f ? FrMeasure(f, FrSize{w, h}) : FrSize{0, 0};
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size || !FrGetChild(frameId, FEAT_TIP_LINE)) return;
        const FrSize map = Child(FEAT_TIP_MAP, m->maxWidth, m->maxHeight);
        const FrSize line = Child(FEAT_TIP_LINE, m->maxWidth, m->maxHeight);
        float names[kFeatMembersMax][2] = {};
        for (uint32_t i = 0; i < members; ++i) {
            const FrSize s = Child(FEAT_TIP_NAMES + i, m->maxWidth, m->maxHeight);
            names[i][0] = s.width;
            names[i][1] = s.height;
        }
        float out[2] = {};
        FeatTipMeasure(map.width, line.width, FrGetFontHeight(frameId), map.height, line.height,
                       names, members, out);
        m->size[0] = std::max(m->size[0], out[0]);
        m->size[1] = std::max(m->size[1], out[1]);
    }
    // The medal at the left; the map name, the place line and the names flowing
    // in lines beside it, a bullet between two names on one line.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || !FrGetChild(frameId, FEAT_TIP_LINE)) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        if (const FrameId medal = FrGetChild(frameId, FEAT_TIP_MEDAL)) {
            // The 64 x 96 here is the art's cell size, and FeatTipMeasure counts on it as well:
            // its 68 is this width plus the gap of 4, its 96 this height.
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 64, 96, 0, 0, 0, 0};
            MarginsPlace(medal, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH, &r, &c);
        }
        MarginsInset(MARGINS_LEFT, &r, 4);
        for (uint32_t id : {uint32_t(FEAT_TIP_MAP), uint32_t(FEAT_TIP_LINE)}) {
            if (const FrameId f = FrGetChild(frameId, id)) {
                MarginsConstraint c{};
                MarginsPlace(f, MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, &c);
            }
            MarginsInset(MARGINS_TOP, &r, 2);
        }
        // The loop already left 2 below the place line, so taking 2 off makes the whole gap one
        // font height.
        MarginsInset(MARGINS_TOP, &r, FrGetFontHeight(frameId) - 2);
        float x = r.left, top = r.top;
        for (uint32_t i = 0; i < members; ++i) {
            const FrameId name = FrGetChild(frameId, FEAT_TIP_NAMES + i);
            if (!name) continue;
            const FrSize s = FrMeasure(name, FrSize{r.right - r.left, r.top - r.bottom});
            if (i > 0) {
                const FrameId bullet = FrGetChild(frameId, FEAT_TIP_BULLETS + i - 1);
                // Wraps when the name, its bullet and the gaps do not fit. With left 68, right 292
                // and names 100, 80 and 50 wide: after the first x is 170, the second needs 261
                // and stays, then x is 261 and the third needs 322, so it starts a new line at 68.
                if (x + 2 + s.width + 9 > r.right) {
                    top -= s.height;
                    x = r.left;
                    // A name that starts a line has no neighbour at its left, so its bullet is
                    // hidden.
                    if (bullet) FrShow(bullet, 0);
                } else {
                    if (bullet) {
                        // Shown again explicitly, because an earlier, narrower layout may have
                        // hidden it.
                        FrShow(bullet, 1);
                        // Centres the 7 x 7 bullet on the line: for a name 15 high it covers 4 to
                        // 11 below the top.
                        FrSetPosition(bullet, FrPoint{x, top - (s.height + 7) / 2}, FrSize{7, 7});
                    }
                    x += 9;
                }
            }
            FrSetPosition(name, FrPoint{x, top - s.height}, s);
            x += s.width + 2;
        }
    }
    // Number of name children actually made, at most 8; it stays 0 for an empty tip.
    uint32_t members = 0;
};

uint32_t pFeatTipProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // Adds the tip settings to the class record and then goes on to the instance
            // procedure, which still has to answer the query for CFeatTip.
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CLASS_START:
            pFeatDetailArt().Take(kFeatDetailFiles);
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pFeatDetailArt().Release();
            return FrDefProc(msg, w, l);
        default:
            break;
    }
    return UiCtlInstanceProc<CFeatTip>(msg, w, l);
}

}  // namespace

uint32_t FeatCategoryTabText(uint32_t category) {
    constexpr uint32_t kTabs[FEAT_CATEGORIES] = {31715, 31843, 58890};
    return category < FEAT_CATEGORIES ? kTabs[category] : kFeatTextNone;
}

uint32_t FeatCategoryHeaderText(uint32_t category) {
    constexpr uint32_t kHeaders[FEAT_CATEGORIES] = {32232, 32233, 58891};
    return category < FEAT_CATEGORIES ? kHeaders[category] : kFeatTextNone;
}

float FeatMedalSize(uint32_t rank) { return rank == 0 ? 32.0f : rank < 3 ? 24.0f : 0.0f; }

// Runs the names through a text column at least 224 wide. With heights of 12 (font), 16 (map) and
// 14 (line) and names 100, 80 and 50 wide, each 12 high, the first two share a line (191 < 224)
// and the third starts another (252). The text needs 44 + 24 = 68, so the result is 292 x 96, the
// medal setting the height.
void FeatTipMeasure(float mapWidth, float lineWidth, float fontHeight, float mapHeight,
                    float lineHeight, const float (*names)[2], uint32_t count, float out[2]) {
    const float width = std::max({224.0f, mapWidth, lineWidth});
    const float text = fontHeight + mapHeight + lineHeight + 2;
    // With a count of 0 the names are not read at all, so the array may then be empty.
    float used = count ? names[0][1] : 0, x = count ? names[0][0] + 2 : 0;
    for (uint32_t i = 1; i < count; ++i) {
        const float w = names[i][0];
        if (w + x + 9 < width) {
            x += 9 + w + 2;
        } else {
            x = w + 2;
            used += names[i][1];
        }
    }
    out[0] = width + 68;
    out[1] = std::max(96.0f, text + used);
}

// The procedures above sit in an unnamed namespace; these four give them the external names
// declared in the header, which the classes also use to create each other's frames.
uint32_t FeatBoard(FrameMsg* msg, FrWord w, FrWord l) { return pFeatBoardProc(msg, w, l); }
uint32_t FeatCategoryPage(FrameMsg* msg, FrWord w, FrWord l) { return pFeatPageProc(msg, w, l); }
uint32_t FeatEntry(FrameMsg* msg, FrWord w, FrWord l) { return pFeatEntryProc(msg, w, l); }
uint32_t FeatDetailTip(FrameMsg* msg, FrWord w, FrWord l) { return pFeatTipProc(msg, w, l); }
