// The quest log's rows and pages: entry rows, task rows, the quest page and
// the mission objectives page.
#include <map>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The create message carries the address of the create parameter.
template <typename T>
const T* pParam(FrWord w) {
    // Two steps of indirection: w points at a word, and that word holds the parameter's address. A
    // zero w yields null, which the callers' asserts test before any field is read.
    return w ? reinterpret_cast<const T*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
}

constexpr uint32_t kColourPlain = 0xFFF0F0F0, kColourSelected = 0xFFFFEAB8,
                   kColourGrey = 0xFFA0A0A0;
constexpr uint32_t kRunDone = 128, kRunName = 64;
// Ids for TextEncodeId and TextEncodeFmt. The strings differ in what they take: 1121 wraps a
// marked quest's name, 1126 takes one place text, 1127 takes location and map together, and 8
// takes plain decoded characters.
constexpr uint32_t kTextLiteral = 8, kTextMarked = 1121, kTextMission = 1122, kTextPlace = 1126,
                   kTextPlaceMap = 1127, kTextEmpty = 1;
// Index within a ConstMapRow of the word that holds the text id of the map's name; pPlaceText
// reads zero there as a map without a name.
constexpr uint32_t kMapNameWord = 29;

// ---- Task markup ----

struct TaskToken {
    const char16_t* text;
    uint32_t length;
    bool done;
};
// The text must be lower case, because pMatchToken lowers only the input side. Neither token is a
// prefix of the other (the third character is '}' in one and 'c' in the other), so the table order
// doesn't matter.
constexpr TaskToken kTaskTokens[] = {{u"{s}", 3, false}, {u"{sc}", 4, true}};

// Folds ASCII A to Z only and returns other characters unchanged, which is enough for the task
// tokens.
char16_t pLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

const TaskToken* pMatchToken(const char16_t* at) {
    for (const TaskToken& t : kTaskTokens) {
        // Testing at[i] before comparing stops the scan at the terminator, so a cut-off token such
        // as "{s" at the end of the text isn't read past. Only a full-length match counts.
        uint32_t i = 0;
        while (i < t.length && at[i] && pLower(at[i]) == t.text[i]) ++i;
        if (i == t.length) return &t;
    }
    return nullptr;
}

// ---- Entry rows ----

void pSetNameColour(FrameId f, uint32_t colour) {
    if (const FrameId name = FrGetChild(f, QUEST_ENTRY_TEXT))
        FrSendMsg(name, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// Asks the frame for its own name by sending it QUEST_ENTRY_NAME, so the subclass procedure
// decides the text. The answer must not be null; the run flags set at creation are then reset to
// 0.
void pRename(FrameId f) {
    EncodedText name = nullptr;
    FrSendMsg(f, QUEST_ENTRY_NAME, reinterpret_cast<FrWord>(&name), 0);
    ASSERTMSG(name != nullptr, "QuestEntry: an entry without a name");
    if (const FrameId t = FrGetChild(f, QUEST_ENTRY_TEXT)) {
        CtlTextMlSetText(t, name);
        FrSendMsg(t, CTLTEXTML_SETRUNFLAGS, 0, 0);
    }
}

// The quest of a frame (challenge entries and pages).
std::map<FrameId, uint32_t>& pQuestOf() {
    static std::map<FrameId, uint32_t> m;
    return m;
}
// Uses find rather than operator[], so asking about an unknown frame returns CHAR_QUEST_NONE and
// adds nothing to the map.
uint32_t pQuestId(FrameId f) {
    auto it = pQuestOf().find(f);
    return it == pQuestOf().end() ? CHAR_QUEST_NONE : it->second;
}
// Must run before anything on the frame calls pQuestId. A frame that is already known has its
// quest overwritten.
uint32_t pTakeQuest(FrameId f, FrWord w) {
    const auto* item = pParam<QuestLogItem>(w);
    ASSERTMSG(item && item->kind == QUEST_ITEM_QUEST, "QuestChallenge: not a quest item");
    pQuestOf()[f] = item->id;
    return item->id;
}

// ---- Task rows ----

void pTaskDone(FrameId f, uint32_t done) {
    const FrameId text = FrGetChild(f, QUEST_TASK_TEXT);
    if (!text) return;
    const uint32_t colour = done ? kColourGrey : kColourPlain;
    FrSendMsg(text, CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    FrSendMsg(text, CTLTEXTML_SETRUNFLAGS, done ? kRunDone : 0, 0);
    if (const FrameId bullet = FrGetChild(f, QUEST_TASK_BULLET))
        FrSendMsg(bullet, UI_BULLET_SET, done, 0);
}

void pAddTask(FrameId list, uint32_t style, uint32_t childId, EncodedText text, uint32_t done) {
    // This struct lives only until the function returns. QuestTaskRow therefore takes both the
    // text and the done value out of it while handling FR_MSG_CREATE.
    const QuestTaskCreate c{text, done};
    CtlQuery65Args4(list, style, childId, QuestTaskRow, reinterpret_cast<FrWord>(&c));
}

// ---- Quest page ----

// The place line: the location name and the map's name where each is known.
EncodedText pPlaceText(const CharCliQuestDetails& d) {
    const bool hasLocation = d.location && d.location[0];
    uint32_t mapName = 0;
    // The "no map" value and ids beyond the table are ruled out before the lookup. For a table of
    // 800 rows, 799 is looked up and 800 leaves mapName at 0.
    if (d.locationMap != CHAR_QUEST_NO_MAP && d.locationMap < ConstTableRowCount(CONST_TABLE_MAP))
        if (const ConstMapRow* row = ConstMissionGetMap(d.locationMap)) mapName = row[kMapNameWord];
    if (mapName) {
        const EncodedText map = TextEncodeId(mapName);
        return hasLocation ? TextEncodeFmt(kTextPlaceMap, TEXT_PARAM_TEXT1, d.location,
                                           TEXT_PARAM_TEXT2, map, TEXT_PARAM_END)
                           : TextEncodeFmt(kTextPlace, TEXT_PARAM_TEXT1, map, TEXT_PARAM_END);
    }
    return hasLocation ? TextEncodeFmt(kTextPlace, TEXT_PARAM_TEXT1, d.location, TEXT_PARAM_END)
                       : nullptr;
}

// Fills the page from the client's quest details. Returns false, with the page untouched, when no
// details are held yet; the create handler then requests them, and CHAR_EVENT_QUEST_DETAILS calls
// this again. The child frames must already exist.
bool pRefreshQuestPage(FrameId f) {
    const uint32_t quest = pQuestId(f);
    CharCliQuestDetails d{};
    if (!CharCliQuestGetDetails(quest, &d)) return false;
    const FrameId place = FrGetChild(f, QUEST_PAGE_LOCATION);
    if (const EncodedText text = pPlaceText(d)) {
        CtlTextSetText(place, text);
        FrShow(place, 1);
    } else {
        FrShow(place, 0);
    }
    const FrameId tasks = FrGetChild(f, QUEST_PAGE_TASKS);
    // The task markup can only be split once decoded, so the rows aren't built here: the text
    // comes back in FR_MSG_TEXT_DECODED and pShowTasks makes them. Without a task no such message
    // is requested, so old rows are cleared at once.
    if (d.task && d.task[0])
        FrRequestText(f, d.task, 0);
    else
        FrSendMsg(tasks, CTLFRAMELIST_CLEAR, 0, 0);
    const FrameId description = FrGetChild(f, QUEST_PAGE_DESCRIPTION);
    if (!d.description || !d.description[0]) {
        CtlTextMlSetText(description, TextEncodeId(kTextEmpty));
        LogPrintfA(kLogError, "No description text found for challenge %u", quest);
    } else {
        CtlTextMlSetText(description, d.description);
    }
    // The place line may have appeared or vanished and the description may have a new height, so
    // the old positions no longer hold.
    FrInvalidateLayout(f);
    return true;
}

void pShowTasks(FrameId f, const char16_t* decoded) {
    const FrameId tasks = FrGetChild(f, QUEST_PAGE_TASKS);
    if (!tasks) return;
    // Decoded text can arrive more than once for a page, after new details or a locale change.
    // Without clearing first, each arrival would add its rows below the earlier ones.
    FrSendMsg(tasks, CTLFRAMELIST_CLEAR, 0, 0);
    std::vector<QuestTaskPiece> pieces;
    QuestParseTasks(decoded, &pieces);
    // The pieces are decoded characters while a row takes encoded text, so each is wrapped by
    // kTextLiteral as a STR1 parameter. These rows all use child id 0, since nothing here looks
    // one up later, unlike mission objectives.
    for (const QuestTaskPiece& p : pieces)
        pAddTask(tasks, 0, 0,
                 TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, p.text.c_str(), TEXT_PARAM_END),
                 p.done ? 1 : 0);
    FrInvalidateLayout(f);
}

// Serves both layout and measure: with measured null it positions the children, otherwise it moves
// nothing and writes the total height. Sharing the sums keeps the reported height in step with
// where the description lands.
void pQuestPageLayout(FrameId f, float w, float h, float* measured) {
    const float font = FrGetFontHeight(f);
    const FrameId tasks = FrGetChild(f, QUEST_PAGE_TASKS);
    const FrameId place = FrGetChild(f, QUEST_PAGE_LOCATION);
    const FrameId description = FrGetChild(f, QUEST_PAGE_DESCRIPTION);
    // The large height leaves the child effectively unlimited vertically, so the result is the
    // height it needs at width w.
    const FrSize ts = FrMeasure(tasks, FrSize{w, 100000});
    float top = h - ts.height;
    if (!measured) FrSetPosition(tasks, FrPoint{0, 0}, FrSize{w, ts.height});
    float used = ts.height;
    // A hidden place line adds neither its height nor its gap. With tasks 40, font 12, place 14
    // and description 100 high, the description starts at 40+12+14+12 = 78 and the total is 178;
    // with the place hidden these are 52 and 152.
    if (place && FrIsVisible(place)) {
        const FrSize ps = FrMeasure(place, FrSize{w, 100000});
        top -= font;
        if (!measured) FrSetPosition(place, FrPoint{0, top - ps.height + 0}, FrSize{w, ps.height});
        used += font + ps.height;
        top -= ps.height;
        (void)top;
    }
    const FrSize ds = FrMeasure(description, FrSize{w, 100000});
    used += font;
    if (!measured) FrSetPosition(description, FrPoint{0, used}, FrSize{w, ds.height});
    used += ds.height;
    if (measured) *measured = used;
}

// ---- Mission page ----

FrameId pMissionList(FrameId f) {
    FrameId content = 0;
    if (const FrameId view = FrGetChild(f, 0))
        FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&content));
    return content;
}

void pAddObjective(FrameId f, uint32_t id, const char16_t* text, uint32_t flags) {
    const FrameId list = pMissionList(f);
    // Objectives can come both from the enumeration at creation and from CHAR_EVENT_OBJECTIVE; the
    // child lookup drops the second one. Empty text is dropped as well, because QuestTaskRow
    // asserts on it.
    if (!list || !text || !text[0] || FrGetChild(list, id)) return;
    // The objective id becomes the child id, which is how the later done and text events find
    // their row.
    pAddTask(list, (flags & CHAR_OBJECTIVE_BULLET) ? 0 : QUEST_TASK_NO_BULLET, id, text,
             (flags & CHAR_OBJECTIVE_DONE) ? 1 : 0);
}

}  // namespace

// Splits decoded text at '{' and takes each piece's state from the token before it. "{s}Find
// Ann{sc}Return" gives "Find Ann" open and "Return" done. Text without a leading token becomes an
// open piece, and null or empty text gives an empty list.
void QuestParseTasks(const char16_t* text, std::vector<QuestTaskPiece>* out) {
    out->clear();
    if (!text) return;
    const char16_t* at = text;
    while (*at) {
        bool done = false;
        if (const TaskToken* t = pMatchToken(at)) {
            at += t->length;
            done = t->done;
        }
        // A token at the very end has no text after it. Stopping here avoids an empty piece, on
        // which QuestTaskRow would assert.
        if (!*at) break;
        // Starting one past the current character makes every pass advance, even when it stands on
        // a '{' that matches no token. Such a brace stays in the text: "{x}Go" becomes one piece,
        // "{x}Go".
        const char16_t* end = at + 1;
        while (*end && *end != u'{') ++end;
        out->push_back({std::u16string(at, end), done});
        at = end;
    }
}

// Shared behaviour of the log's entry rows. The subclass procedures handle item, name and order
// themselves and pass the rest here. Messages this procedure sends to f go to the frame's own
// procedure, so they reach the subclass first.
uint32_t QuestEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId sel =
                FrCreate(f, 0, QUEST_ENTRY_SELECTION, GmCtlSelectionProc, 0, u"Selection");
            FrSetZOrder(sel, -1);
            const FrameId name = FrCreate(f, 0x800, QUEST_ENTRY_TEXT, CtlTextMlProc, 0, u"TxtName");
            FrSendMsg(name, CTLTEXTML_SETRUNFLAGS, kRunName, 0);
            FrSetMouseFlags(name, 0, ~0u);
            pSetNameColour(f, kColourPlain);
            return 0;
        }
        // The name is set here and not in FR_MSG_CREATE, where only the children are made.
        // QUEST_ENTRY_RENAME takes the same path, so first naming and later updates can't differ.
        case FR_MSG_CREATED:
        case QUEST_ENTRY_RENAME:
            pRename(f);
            return 0;
        case QUEST_ENTRY_UNSELECTED:
        case QUEST_ENTRY_SELECTED: {
            const uint32_t on = msg->msgId == QUEST_ENTRY_SELECTED;
            if (const FrameId sel = FrGetChild(f, QUEST_ENTRY_SELECTION))
                FrSendMsg(sel, GM_SELECTION_SET_B, on, 0);
            pSetNameColour(f, on ? kColourSelected : kColourPlain);
            return 0;
        }
        // Passes the caller's output pointer on as QUEST_ENTRY_ORDER, so the subclass writes the
        // answer directly into it.
        case QUEST_ENTRY_GET_FIRST:
            FrSendMsg(f, QUEST_ENTRY_ORDER, w, 0);
            return 0;
        // Reads back the text the name child holds now, whereas QUEST_ENTRY_NAME has the subclass
        // work the name out afresh. The output pointer arrives in w but goes to the child as the
        // second argument.
        case QUEST_ENTRY_GET_NAME:
            if (const FrameId name = FrGetChild(f, QUEST_ENTRY_TEXT))
                FrSendMsg(name, CTLTEXTML_GETTEXT, 0, w);
            return 0;
        case QUEST_ENTRY_GET_ITEM:
        case QUEST_ENTRY_NAME:
        case QUEST_ENTRY_ORDER:
            ASSERTMSG(false, "Must be handled by a subclass.");
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Only button 0 notifies the parent. The row doesn't mark itself selected; that waits
            // for QUEST_ENTRY_SELECTED.
            if (m && m->button == 0) FrNotifyParent(f, 7, 0, 0);
            return 0;
        }
        case FR_MSG_MOUSE_OVER: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (const FrameId sel = FrGetChild(f, QUEST_ENTRY_SELECTION))
                FrSendMsg(sel, GM_SELECTION_SET_A, m && m->over ? 1 : 0, 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == QUEST_ENTRY_TEXT && n->code == CTLTEXTML_NOTIFY_READY) {
                // The ready notice from the name child ends here in either case, but the parent
                // hears code 8 only when word1 is zero.
                if (n->word1 == 0) FrNotifyParent(f, 8, 0, 0);
                return 0;
            }
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            const FrSize s{m->clientWidth, m->clientHeight};
            if (const FrameId sel = FrGetChild(f, QUEST_ENTRY_SELECTION))
                FrSetPosition(sel, FrPoint{0, 0}, s);
            // The name is inset by 4 and its width is held at zero or more, so a row 3 wide gives
            // it 0 rather than -1.
            if (const FrameId name = FrGetChild(f, QUEST_ENTRY_TEXT))
                FrSetPosition(name, FrPoint{4, 0}, FrSize{s.width > 4 ? s.width - 4 : 0, s.height});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size)
                if (const FrameId name = FrGetChild(f, QUEST_ENTRY_TEXT)) {
                    // Measures at the width layout will give the name, so line breaks agree. With
                    // maxWidth 200 the name is measured at 196; if it comes out 14 high, the row
                    // reports 200 by 16.
                    const FrSize s = FrMeasure(name, FrSize{m->maxWidth - 4, m->maxHeight});
                    m->size[0] = m->maxWidth;
                    m->size[1] = s.height + 2;
                }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t QuestChallengeEntry(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Recorded before the base procedure runs, so the quest is known by the time
            // FR_MSG_CREATED asks for the name.
            pTakeQuest(f, w);
            FrSubscribe(f, CHAR_EVENT_QUEST_MARKER);
            return QuestEntryProc(msg, w, l);
        case FR_MSG_DESTROY:
            pQuestOf().erase(f);
            return QuestEntryProc(msg, w, l);
        case QUEST_ENTRY_GET_ITEM:
            if (auto* out = reinterpret_cast<QuestLogItem*>(w))
                *out = QuestLogItem{QUEST_ITEM_QUEST, pQuestId(f)};
            return 0;
        case QUEST_ENTRY_NAME: {
            auto* out = reinterpret_cast<EncodedText*>(w);
            const CharCliQuest* q = CharCliQuestGet(pQuestId(f));
            if (!out) return 0;
            // A quest that is gone or has no name falls back to kTextEmpty, since pRename asserts
            // on a null name.
            const char16_t* name = q && q->name && q->name[0] ? q->name : TextEncodeId(kTextEmpty);
            *out = q && (q->flags & CHAR_QUEST_MARKER)
                       ? TextEncodeFmt(kTextMarked, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
                       : name;
            return 0;
        }
        case QUEST_ENTRY_ORDER: {
            const CharCliQuest* q = CharCliQuestGet(pQuestId(f));
            if (auto* out = reinterpret_cast<uint32_t*>(w))
                *out = q && (q->flags & QUEST_FLAG_FIRST) ? 1 : 0;
            return 0;
        }
        case CHAR_EVENT_QUEST_MARKER: {
            const auto* e = reinterpret_cast<const CharCliQuestEvent*>(w);
            // The event names one quest but reaches every subscribed entry, so each compares the
            // id with its own. Renaming rebuilds the text with or without the marker string.
            if (e && e->id == pQuestId(f)) FrSendMsg(f, QUEST_ENTRY_RENAME, 0, 0);
            return 0;
        }
        default:
            return QuestEntryProc(msg, w, l);
    }
}

// The entry for the mission objectives. It stands for no single quest, so it keeps nothing in the
// frame map, reports 0xFFFFFFFF as its id and has a fixed name.
uint32_t QuestMissionEntry(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const auto* item = pParam<QuestLogItem>(w);
            ASSERTMSG(item && item->kind == QUEST_ITEM_MISSION, "QuestMission: not the objectives");
            return QuestEntryProc(msg, w, l);
        }
        case QUEST_ENTRY_GET_ITEM:
            if (auto* out = reinterpret_cast<QuestLogItem*>(w))
                *out = QuestLogItem{QUEST_ITEM_MISSION, 0xFFFFFFFFu};
            return 0;
        case QUEST_ENTRY_NAME:
            if (auto* out = reinterpret_cast<EncodedText*>(w)) *out = TextEncodeId(kTextMission);
            return 0;
        case QUEST_ENTRY_ORDER:
            if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = 0;
            return 0;
        default:
            return QuestEntryProc(msg, w, l);
    }
}

uint32_t QuestTaskRow(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const auto* c = pParam<QuestTaskCreate>(w);
            ASSERTMSG(c && c->text && c->text[0], "QuestTaskRow: an empty task");
            const FrameId text =
                FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, QUEST_TASK_TEXT, CtlTextMlProc, 0, nullptr);
            CtlTextMlSetText(text, c->text);
            if (!FrTestStyle(f, QUEST_TASK_NO_BULLET))
                FrCreate(f, 0, QUEST_TASK_BULLET, UiCtlBullet, 0, nullptr);
            // Runs last because it styles both children; the bullet would miss its state if it
            // were created afterwards.
            pTaskDone(f, c->done);
            return 0;
        }
        case QUEST_TASK_SET_DONE:
            pTaskDone(f, uint32_t(w));
            return 0;
        case QUEST_TASK_SET_TEXT: {
            const auto text = reinterpret_cast<EncodedText>(w);
            ASSERTMSG(text && text[0], "QuestTaskRow: an empty task");
            if (const FrameId t = FrGetChild(f, QUEST_TASK_TEXT)) CtlTextMlSetText(t, text);
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            // One unit at the second and fourth edges, the same order as the rectangles built
            // below: space above and below each row, none at the sides.
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 1.0f, 0, 1.0f};
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            // Both placements share r, bullet first, so the text works with the rectangle the
            // bullet's call leaves. FR_MSG_MEASURE keeps the same order, so a row without a bullet
            // is handled alike in both.
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            if (const FrameId b = FrGetChild(f, QUEST_TASK_BULLET))
                MarginsPlace(b, 0x94, &r, nullptr);
            if (const FrameId t = FrGetChild(f, QUEST_TASK_TEXT)) MarginsPlace(t, 6, &r, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            FrameRect r{0, 0, m->maxWidth, m->maxHeight};
            FrSize extent{0, 0};
            if (const FrameId b = FrGetChild(f, QUEST_TASK_BULLET))
                MarginsMeasure(b, 0x94, &r, &extent, nullptr);
            if (const FrameId t = FrGetChild(f, QUEST_TASK_TEXT))
                MarginsMeasure(t, 0x86, &r, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t QuestChallengePage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const uint32_t quest = pTakeQuest(f, w);
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, QUEST_PAGE_TASKS, CtlFrameListProc, 0, nullptr);
            const FrameId place = FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, QUEST_PAGE_LOCATION,
                                           CtlTextProc, 0, nullptr);
            FrSendMsg(place, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourSelected), 0);
            // Stays hidden until pRefreshQuestPage has a place text, so a page waiting for its
            // details shows no empty line.
            FrShow(place, 0);
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, QUEST_PAGE_DESCRIPTION, CtlTextMlProc, 0,
                     nullptr);
            // Needs the three children above and the quest stored by pTakeQuest. If the details
            // are already held, the page fills at once and nothing is requested.
            if (!pRefreshQuestPage(f)) CharCliQuestRequestDetails(quest);
            FrSubscribe(f, FR_MSG_LOCALE_CHANGED);
            FrSubscribe(f, CHAR_EVENT_QUEST_DETAILS);
            return 0;
        }
        case FR_MSG_DESTROY:
            pQuestOf().erase(f);
            return FrDefProc(msg, w, l);
        case QUEST_PAGE_GET_ITEM:
            if (auto* out = reinterpret_cast<QuestLogItem*>(w))
                *out = QuestLogItem{QUEST_ITEM_QUEST, pQuestId(f)};
            return 0;
        case CHAR_EVENT_QUEST_DETAILS: {
            const auto* e = reinterpret_cast<const CharCliQuestEvent*>(w);
            if (e && e->id == pQuestId(f)) {
                const bool found = pRefreshQuestPage(f);
                ASSERTMSG(found, "QuestChallengePage: details announced but missing");
            }
            return 0;
        }
        case FR_MSG_LOCALE_CHANGED: {
            CharCliQuestDetails d{};
            // The task rows were built from characters already decoded in the old language, so the
            // text is requested again and FR_MSG_TEXT_DECODED rebuilds them.
            if (CharCliQuestGetDetails(pQuestId(f), &d) && d.task && d.task[0])
                FrRequestText(f, d.task, 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            if (d && d->text) pShowTasks(f, d->text);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pQuestPageLayout(f, m->clientWidth, m->clientHeight, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // A non-null last argument selects measuring, so no child is moved; the layout
                // handler passes null.
                float h = 0;
                pQuestPageLayout(f, m->maxWidth, m->maxHeight, &h);
                m->size[0] = m->maxWidth;
                m->size[1] = h;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t QuestMissionPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const auto* item = pParam<QuestLogItem>(w);
            ASSERTMSG(item && item->kind == QUEST_ITEM_MISSION, "QuestMission: not the objectives");
            const CtlViewContent content{0, CtlFrameListProc, 0};
            // The scroll view has child id 0 and a frame list as its content. pMissionList relies
            // on both, so the view must exist before the first pAddObjective call.
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlView, reinterpret_cast<FrWord>(&content),
                     nullptr);
            uint32_t cursor = 0;
            // The cursor starts at 0 and is handed back on each call; 0xFFFFFFFF ends the walk.
            // Info is zeroed on each round, so one objective's text can't carry over to the next.
            for (uint32_t id = CharCliObjectiveEnum(&cursor); id != 0xFFFFFFFFu;
                 id = CharCliObjectiveEnum(&cursor)) {
                CharCliObjectiveInfo info{};
                CharCliObjectiveGetInfo(id, &info);
                pAddObjective(f, id, info.text, info.flags);
            }
            FrSubscribe(f, CHAR_EVENT_OBJECTIVE);
            FrSubscribe(f, CHAR_EVENT_OBJECTIVE_DONE);
            FrSubscribe(f, CHAR_EVENT_OBJECTIVE_TEXT);
            return 0;
        }
        case QUEST_PAGE_GET_ITEM:
            if (auto* out = reinterpret_cast<QuestLogItem*>(w))
                *out = QuestLogItem{QUEST_ITEM_MISSION, 0xFFFFFFFFu};
            return 0;
        case CHAR_EVENT_OBJECTIVE: {
            const auto* o = reinterpret_cast<const CharCliObjective*>(w);
            // This event passes a pointer to the objective, while the done and text events below
            // carry the bare objective id in w.
            if (o) pAddObjective(f, o->id, o->text, o->flags);
            return 0;
        }
        case CHAR_EVENT_OBJECTIVE_DONE: {
            const FrameId list = pMissionList(f);
            if (const FrameId row = list ? FrGetChild(list, uint32_t(w)) : 0)
                FrSendMsg(row, QUEST_TASK_SET_DONE, 1, 0);
            return 0;
        }
        case CHAR_EVENT_OBJECTIVE_TEXT: {
            const FrameId list = pMissionList(f);
            const FrameId row = list ? FrGetChild(list, uint32_t(w)) : 0;
            if (!row) return 0;
            CharCliObjectiveInfo info{};
            CharCliObjectiveGetInfo(uint32_t(w), &info);
            // QUEST_TASK_SET_TEXT asserts on empty text, so in that case the row keeps its old
            // wording.
            if (info.text && info.text[0])
                FrSendMsg(row, QUEST_TASK_SET_TEXT, reinterpret_cast<FrWord>(info.text), 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            if (const FrameId v = FrGetChild(f, 0)) MarginsPlace(v, 0x114, &r, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            FrameRect r{0, 0, m->maxWidth, m->maxHeight};
            FrSize extent{0, 0};
            if (const FrameId v = FrGetChild(f, 0)) MarginsMeasure(v, 0x114, &r, &extent, nullptr);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
