/*
 * Keeps the quest log, the mission objectives and the notices, and connects them with the game
 * server and the interface. Server messages enter through the CharCliOn handlers, which read and
 * check every field before calling the setters; the setters copy the texts, update the one shared
 * State and then broadcast. Requests from the interface go the other way as numbered messages.
 * Records hand out pointers into strings that State owns, so each change of a string must be
 * followed by a new pointer in its record. An unknown quest is logged and ignored in a server
 * report, but asserts in a request.
 */
#include "client/game/CharCliQuest.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"
#include "Net/Msg/Msg.h"

namespace {

// Stands in x and y of a marker for a position that is not set; the marker message refuses
// infinite numbers, so the server cannot send it as a position.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A quest with its own copies of the texts.
struct Quest {
    CharCliQuest rec;
    std::u16string group, name, location, description, task;
    // Points the record at this quest's own strings. Must run after the record is copied from
    // elsewhere and after any of the strings is replaced, or the record keeps pointers to memory
    // it does not own or that is gone.
    void Bind() {
        rec.group = group.c_str();
        rec.name = name.c_str();
        rec.location = location.c_str();
        rec.description = description.c_str();
        rec.task = task.c_str();
    }
};

// The record's text points into the string beside it. Objectives are held by pointer, so the
// address of a record stays the same while others are added.
struct Objective {
    CharCliObjective rec;
    std::u16string text;
};

struct Notice {
    std::u16string text;
    uint32_t flags;
};

struct State {
    std::map<uint32_t, std::unique_ptr<Quest>> quests;
    // CHAR_QUEST_NONE is refused as a quest id, so it can mean here that no quest is active.
    uint32_t active = CHAR_QUEST_NONE;
    std::map<uint32_t, std::unique_ptr<Objective>> objectives;
    // Notices are held by value: adding one may move the others, so a text pointer taken from the
    // list holds only until the next post or clear.
    std::vector<Notice> notices;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// A text from the server, bounded: false when it has no end within the limit.
bool pCopy(const char16_t* text, std::u16string* out) {
    // A null text counts as an empty one and succeeds. The terminator must be among the first
    // CHAR_TEXT_MAX units, so the longest text taken has one character less; on failure the output
    // is left empty.
    out->clear();
    if (!text) return true;
    for (uint32_t i = 0; i < CHAR_TEXT_MAX; ++i) {
        if (text[i] == 0) {
            out->assign(text, i);
            return true;
        }
    }
    LogPrintfA(kLogError, "CharCli: text longer than %u words ignored", CHAR_TEXT_MAX);
    return false;
}

Quest* pQuest(uint32_t questId) {
    auto it = pS().quests.find(questId);
    return it == pS().quests.end() ? nullptr : it->second.get();
}

// For calls where the quest has to exist already. Reports from the server go through pKnown
// instead, which logs and lets the caller return.
Quest& pMustQuest(uint32_t questId) {
    Quest* q = pQuest(questId);
    ASSERTMSG(q != nullptr, "CharCli: no such quest");
    return *q;
}

CharCliQuestEvent pEvent(const CharCliQuest& q) {
    // A copy by value: the event stays whole even if a receiver changes or removes the quest
    // during the broadcast. The marker is an array, so it is copied separately.
    CharCliQuestEvent e{q.id, {}, q.markerMap, q.flags};
    MemCopy(e.marker, q.marker, sizeof(e.marker));
    return e;
}

bool pMarkerSet(const CharCliQuest& q) { return (q.flags & CHAR_QUEST_MARKER) != 0; }

// The first word is the message number, and the count passed on includes it.
uint32_t pSend(std::initializer_list<uintptr_t> words) {
    return CharMsgSend(words.begin(), uint32_t(words.size()));
}

}  // namespace

// Adds a quest or replaces the one with the same id. The new quest is built completely first, so a
// text without an end leaves the old quest as it was.
void CharCliQuestSet(const CharCliQuest* quest) {
    if (quest->id == CHAR_QUEST_NONE) {
        LogPrintfA(kLogError, "CharCli: quest id out of range");
        return;
    }
    auto q = std::make_unique<Quest>();
    if (!pCopy(quest->group, &q->group) || !pCopy(quest->name, &q->name) ||
        !pCopy(quest->location, &q->location) || !pCopy(quest->description, &q->description) ||
        !pCopy(quest->task, &q->task))
        return;
    // This copies the caller's text pointers as well; Bind replaces them at once with pointers to
    // the copies.
    q->rec = *quest;
    q->Bind();
    const CharCliQuestInfo info{0, 0, quest->flags};
    CharCliQuestAdd(quest->id, &info);
    const CharCliQuestEvent e = pEvent(q->rec);
    // Replacing destroys an older quest with this id, and every pointer into its texts ends here.
    // The store comes before the broadcast, so a receiver that looks the quest up finds the new
    // one.
    pS().quests[quest->id] = std::move(q);
    CharCliBroadcast(CHAR_EVENT_QUEST, reinterpret_cast<uintptr_t>(&e));
}

const CharCliQuest* CharCliQuestGet(uint32_t questId) {
    const Quest* q = pQuest(questId);
    return q ? &q->rec : nullptr;
}

void CharCliQuestSetDetails(uint32_t questId, const char16_t* description, const char16_t* task,
                            const char16_t* location, uint32_t locationMap) {
    Quest* q = pQuest(questId);
    if (!q) {
        LogPrintfA(kLogError, "CharCli: details of unknown quest %u ignored", questId);
        return;
    }
    // All three texts are copied before the first is stored, so one bad text cannot leave the
    // quest with half of its new details.
    std::u16string d, t, l;
    if (!pCopy(description, &d) || !pCopy(task, &t) || !pCopy(location, &l)) return;
    q->description = std::move(d);
    q->task = std::move(t);
    q->location = std::move(l);
    q->rec.locationMap = locationMap;
    // Marks the details as present; CharCliQuestGetDetails answers with zeros until this bit is
    // set.
    q->rec.flags |= CHAR_QUEST_DETAILS;
    q->Bind();
    const CharCliQuestEvent e = pEvent(q->rec);
    CharCliBroadcast(CHAR_EVENT_QUEST_DETAILS, reinterpret_cast<uintptr_t>(&e));
}

namespace {

// The lookup for server reports: null, with a log line, when the quest is not held.
Quest* pKnown(uint32_t questId) {
    Quest* q = pQuest(questId);
    if (!q) LogPrintfA(kLogError, "CharCli: unknown quest %u ignored", questId);
    return q;
}

}  // namespace

void CharCliQuestOnRemoved(uint32_t questId) {
    if (!pKnown(questId)) return;
    // The quest is gone and the active id is cleared before the broadcast, so receivers get only
    // the id and can no longer look the quest up. Losing the active quest this way sends no
    // message and has no event of its own.
    pS().quests.erase(questId);
    CharCliQuestRemove(questId);
    if (pS().active == questId) pS().active = CHAR_QUEST_NONE;
    CharCliBroadcast(CHAR_EVENT_QUEST_REMOVED, questId);
}

void CharCliQuestSetMarker(uint32_t questId, const float marker[4], uint32_t markerMap) {
    Quest* q = pKnown(questId);
    if (!q) return;
    // The values are stored as given; the message handler has already checked that they are finite
    // and that the map is a real one.
    MemCopy(q->rec.marker, marker, sizeof(q->rec.marker));
    q->rec.markerMap = markerMap;
    q->rec.flags |= CHAR_QUEST_MARKER;
    const CharCliQuestEvent e = pEvent(q->rec);
    CharCliBroadcast(CHAR_EVENT_QUEST_MARKER, reinterpret_cast<uintptr_t>(&e));
}

void CharCliQuestOnActive(uint32_t questId) {
    const Quest* q = pKnown(questId);
    if (!q) return;
    // The server's own report of the active quest: it is taken over and broadcast, but nothing is
    // sent back, unlike CharCliQuestSetActive.
    pS().active = questId;
    const CharCliQuestEvent e = pEvent(q->rec);
    CharCliBroadcast(CHAR_EVENT_QUEST_MADE_ACTIVE, reinterpret_cast<uintptr_t>(&e));
}

uint32_t CharCliQuestAbandon(uint32_t questId) {
    // Only the request goes out. The quest stays in the list until CharCliQuestOnRemoved is called
    // for it.
    pMustQuest(questId);
    return pSend({19, questId});
}

uint32_t CharCliQuestRequestDetails(uint32_t questId) {
    pMustQuest(questId);
    return pSend({20, questId});
}

void CharCliQuestClearActive() {
    // The local state changes at once and does not wait for an answer to message 21.
    pS().active = CHAR_QUEST_NONE;
    CharCliBroadcast(CHAR_EVENT_QUEST_NONE);
    pSend({21});
}

void CharCliQuestSetActive(uint32_t questId) {
    const Quest& q = pMustQuest(questId);
    pS().active = questId;
    // With a marker held, the event can go out now and the last word sent is 0. Without one,
    // nothing is broadcast here and the last word is 1; CharCliQuestOnActive and
    // CharCliQuestSetMarker broadcast when they are called later.
    if (pMarkerSet(q.rec)) {
        const CharCliQuestEvent e = pEvent(q.rec);
        CharCliBroadcast(CHAR_EVENT_QUEST_ACTIVE, reinterpret_cast<uintptr_t>(&e));
        pSend({23, questId, 0});
    } else {
        pSend({23, questId, 1});
    }
}

uint32_t CharCliQuestGetActive() { return pS().active; }

uint32_t CharCliQuestGetDetails(uint32_t questId, CharCliQuestDetails* out) {
    const Quest& q = pMustQuest(questId);
    // The flag decides, not the texts: a quest may already have a location from its first message
    // and still give zeros here. On success the pointers hold until the quest's details are set
    // again or it is replaced or removed.
    if (!(q.rec.flags & CHAR_QUEST_DETAILS)) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = {q.rec.description, q.rec.task, q.rec.location, q.rec.locationMap};
    return 1;
}

// Each output may be null and is then skipped. Without an active quest in the list the outputs are
// id 0, an infinite x and y, and CHAR_QUEST_NO_MAP, with answer 0. Answer 1 means only that there
// is an active quest: its marker can still be unset, so callers have to look at the position or
// the map.
uint32_t CharCliQuestGetActiveMarker(uint32_t* questId, float marker[4], uint32_t* mapId) {
    const Quest* q = pS().active == CHAR_QUEST_NONE ? nullptr : pQuest(pS().active);
    const float unset[4] = {kInf, kInf, 0, 0};
    if (questId) *questId = q ? q->rec.id : 0;
    if (marker) MemCopy(marker, q ? q->rec.marker : unset, sizeof(unset));
    if (mapId) *mapId = q ? q->rec.markerMap : CHAR_QUEST_NO_MAP;
    return q ? 1 : 0;
}

// ---- Objectives ---------------------------------------------------------------------

void CharCliObjectiveSet(uint32_t id, const char16_t* text, uint32_t flags) {
    // This id is what CharCliObjectiveEnum returns at the end of the list, so no objective may use
    // it.
    if (id == 0xFFFFFFFFu) {
        LogPrintfA(kLogError, "CharCli: objective id out of range");
        return;
    }
    std::u16string copy;
    if (!pCopy(text, &copy)) return;
    auto& list = pS().objectives;
    auto it = list.find(id);
    if (it == list.end()) {
        auto o = std::make_unique<Objective>();
        o->text = std::move(copy);
        // The text is moved into place first, because the record takes the pointer of the stored
        // string.
        o->rec = {id, o->text.c_str(), flags};
        // Taken before the owner moves into the map; the move leaves the object at its address, so
        // the pointer stays good for the broadcast.
        const CharCliObjective* rec = &o->rec;
        list[id] = std::move(o);
        CharCliBroadcast(CHAR_EVENT_OBJECTIVE, reinterpret_cast<uintptr_t>(rec));
        return;
    }
    Objective& o = *it->second;
    // Compared before the move below, which empties the copy.
    const bool textChanged = o.text != copy;
    // True only when the done bit is set now and was not before: an objective sent again as done
    // gives no second event. Taking the bit away, or changing another flag alone, is stored
    // without an event.
    const bool completed = (flags & ~o.rec.flags & CHAR_OBJECTIVE_DONE) != 0;
    o.text = std::move(copy);
    o.rec.text = o.text.c_str();
    o.rec.flags = flags;
    // Both events may follow one call, done first. They carry only the id, and the new state is
    // already stored, so a receiver that asks for the objective sees it.
    if (completed) CharCliBroadcast(CHAR_EVENT_OBJECTIVE_DONE, id);
    if (textChanged) CharCliBroadcast(CHAR_EVENT_OBJECTIVE_TEXT, id);
}

void CharCliObjectiveClear() {
    pS().objectives.clear();
    // The notices send the same event when they are cleared, so a receiver cannot tell from the
    // event alone which list was emptied.
    CharCliBroadcast(CHAR_EVENT_CLEARED);
}

uint32_t CharCliObjectiveEnum(uint32_t* cursor) {
    // The cursor holds the index of the next objective in id order.
    auto& list = pS().objectives;
    // Start with a cursor of 0. With ids 3 and 7 the calls give 3, 7 and then the end value, the
    // cursor staying at 2. Adding an objective with a lower id during a walk shifts the indices,
    // so one could be given twice.
    if (*cursor >= list.size()) return 0xFFFFFFFFu;
    auto it = list.begin();
    std::advance(it, *cursor);
    ++*cursor;
    return it->first;
}

void CharCliObjectiveGetInfo(uint32_t id, CharCliObjectiveInfo* out) {
    auto it = pS().objectives.find(id);
    // The caller must pass an id that is still in the list, such as one just enumerated. The text
    // pointer holds until that objective is set again or the list is cleared.
    ASSERTMSG(it != pS().objectives.end(), "CharCli: no such objective");
    *out = {it->second->rec.text, it->second->rec.flags};
}

// ---- Notices ---------------------------------------------------------------------------

void CharCliNoticePost(const char16_t* text, uint32_t flags) {
    Notice n{{}, flags};
    if (!pCopy(text, &n.text)) return;
    // Stored before the record is made, so the record points to the kept text. The record itself
    // lasts only for the broadcast.
    pS().notices.push_back(std::move(n));
    const CharCliNotice rec{pS().notices.back().text.c_str(), flags};
    CharCliBroadcast(CHAR_EVENT_NOTICE, reinterpret_cast<uintptr_t>(&rec));
}

void CharCliNoticeClear() {
    pS().notices.clear();
    CharCliBroadcast(CHAR_EVENT_CLEARED);
}

uint32_t CharCliNoticeEnum(uint32_t* cursor, CharCliNotice* out) {
    const auto& list = pS().notices;
    // Notices come in the order they were posted; at the end the output is zeroed and the cursor
    // is left alone.
    if (*cursor >= list.size()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    const Notice& n = list[(*cursor)++];
    *out = {n.text.c_str(), n.flags};
    return 1;
}

void CharCliQuestShutdown() {
    State*& s = pSlot();
    // Frees quests, objectives and notices together, which ends all pointers handed out from them.
    // A later call would start with an empty State.
    delete s;
    s = nullptr;
}

namespace {

// Broadcasts a completion event with its record: the title and one combined
// reward. The last completion's record: the display reads it while the
// event goes out.
void pCompleted(uint32_t event, const char16_t* title, uint32_t experience, uint32_t gold) {
    // The message handlers refuse an empty title before they get here, so this guards the other
    // callers.
    ASSERT(title && title[0]);
    // Quests and missions share these statics, so the next completion of either kind overwrites
    // the record. They are not part of State, and the shutdown leaves them alone.
    static std::u16string s_title;
    static CharCliQuestReward s_reward;
    static CharCliQuestResult s_result;
    s_title = title;
    s_reward = CharCliQuestReward{4, {experience, gold, 0}, {}};
    // Built last, since it points to the title and the reward set just above; assigning the title
    // later could move its characters.
    s_result = CharCliQuestResult{s_title.c_str(), 1, &s_reward, 0, 0};
    CharCliBroadcast(event, reinterpret_cast<uintptr_t>(&s_result));
}

}  // namespace

void CharCliQuestOnCompleted(const char16_t* title, uint32_t experience, uint32_t gold) {
    pCompleted(CHAR_EVENT_QUEST_COMPLETED, title, experience, gold);
}

void CharCliMissionOnCompleted(const char16_t* title, uint32_t experience, uint32_t gold) {
    pCompleted(CHAR_EVENT_MAP_COUNTERS_DONE, title, experience, gold);
}

// ---- The game server's messages -------------------------------------------------------

namespace {

// The reader takes the fields one after another, so each definition below must list them in the
// order its handler reads them, with the same string lengths.
constexpr MsgFieldDesc kQuU32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgFieldDesc kQuName = MsgField(MSG_FIELD_STRING, CHAR_QUEST_NAME_CHARS, 1);
constexpr MsgFieldDesc kQuDesc = MsgField(MSG_FIELD_STRING, CHAR_QUEST_DESC_CHARS, 1);
constexpr MsgFieldDesc kQuTask = MsgField(MSG_FIELD_STRING, CHAR_QUEST_TASK_CHARS, 1);

// 0x2c8: quest, flags, location map, group, name, location.
constexpr MsgDef kR2c8[] = {GAME_MSG_QUEST, kQuU32, kQuU32, kQuU32, kQuName, kQuName, kQuName};
// 0x2c9: quest, location map, description, task, location.
constexpr MsgDef kR2c9[] = {GAME_MSG_QUEST_DETAILS, kQuU32, kQuU32, kQuDesc, kQuTask, kQuName};
// 0x2ca: quest, x, y, two further marker words, marker map.
constexpr MsgDef kR2ca[] = {GAME_MSG_QUEST_MARKER, kQuU32, kQuU32, kQuU32, kQuU32, kQuU32, kQuU32};
constexpr MsgDef kR2cb[] = {GAME_MSG_QUEST_ACTIVE, kQuU32};
constexpr MsgDef kR2cc[] = {GAME_MSG_QUEST_REMOVED, kQuU32};
// 0x2cd: objective, flags, text.
constexpr MsgDef kR2cd[] = {GAME_MSG_OBJECTIVE, kQuU32, kQuU32, kQuTask};
constexpr MsgDef kR2ce[] = {GAME_MSG_OBJECTIVES_CLEARED};
// 0x2cf: title, experience, gold.
constexpr MsgDef kR2cf[] = {GAME_MSG_QUEST_COMPLETED, kQuName, kQuU32, kQuU32};
// 0x2d7: reached, remaining; 0x2d8: title, experience, gold.
constexpr MsgDef kR2d7[] = {GAME_MSG_MAP_COUNTERS, kQuU32, kQuU32};
constexpr MsgDef kR2d8[] = {GAME_MSG_MISSION_COMPLETED, kQuName, kQuU32, kQuU32};

#define QU_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
// Pairs each definition with its handler. The handlers answer 1 even for a message they ignore,
// short ones included.
const MsgRecvEntry kQuRecv[] = {QU_RECV(kR2c8, CharCliOnQuest),
                                QU_RECV(kR2c9, CharCliOnQuestDetails),
                                QU_RECV(kR2ca, CharCliOnQuestMarker),
                                QU_RECV(kR2cb, CharCliOnQuestActive),
                                QU_RECV(kR2cc, CharCliOnQuestRemoved),
                                QU_RECV(kR2cd, CharCliOnObjective),
                                QU_RECV(kR2ce, CharCliOnObjectivesCleared),
                                QU_RECV(kR2cf, CharCliOnQuestCompleted),
                                QU_RECV(kR2d7, CharCliOnMapCounters),
                                QU_RECV(kR2d8, CharCliOnMissionCompleted)};
#undef QU_RECV

// A string field of the packed message, terminator included (the message
// layer ends every string within its field).
std::u16string pQuField(ByteReader& r, uint32_t chars) {
    // All units of the field are read, also those after the terminator, so that the reader stands
    // at the next field. Then the string is cut at its first zero: a field of 8 units holding 'A',
    // 'B', 0 and five more gives "AB".
    std::u16string out(chars, u'\0');
    for (char16_t& c : out) c = char16_t(r.U16());
    out.resize(std::u16string(out.c_str()).size());
    return out;
}

float pQuFloat(ByteReader& r) {
    // The word carries the bits of the float, so they are copied; a cast would convert the
    // integer's value instead.
    const uint32_t bits = r.U32();
    float f;
    MemCopy(&f, &bits, 4);
    return f;
}

// A bad field is the server's fault: logged, the message dropped, the
// connection kept.
uint32_t pQuIgnored(uint32_t code, const char* what, uint32_t id) {
    LogPrintfA(kLogError, "CharCli: message 0x%x for %u ignored: %s", code, id, what);
    return 1;
}

// CHAR_QUEST_NO_MAP itself passes, since a quest's location may have no map. The marker handler is
// stricter and refuses it.
bool pQuMapOk(uint32_t map) { return map <= CHAR_QUEST_NO_MAP; }

}  // namespace

void CharCliQuestRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kQuRecv, uint32_t(std::size(kQuRecv)));
}

// Builds a temporary record from the message and from what is already known of the quest, then
// lets CharCliQuestSet copy it.
uint32_t CharCliOnQuest(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2c8);
    CharCliQuest q{};
    q.id = in.U32();
    q.flags = in.U32();
    q.locationMap = in.U32();
    const std::u16string group = pQuField(in, CHAR_QUEST_NAME_CHARS);
    const std::u16string name = pQuField(in, CHAR_QUEST_NAME_CHARS);
    const std::u16string location = pQuField(in, CHAR_QUEST_NAME_CHARS);
    // One check after the last read covers all fields; nothing has been stored up to here.
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST, "shorter than its fields", q.id);
    if (q.id == CHAR_QUEST_NONE) return pQuIgnored(GAME_MSG_QUEST, "quest id out of range", q.id);
    if (q.flags & ~CHAR_QUEST_SERVER_FLAGS)
        return pQuIgnored(GAME_MSG_QUEST, "unknown flag bits", q.id);
    if (!pQuMapOk(q.locationMap)) return pQuIgnored(GAME_MSG_QUEST, "map out of range", q.id);
    if (name.empty()) return pQuIgnored(GAME_MSG_QUEST, "a quest without a name", q.id);
    // A quest sent again keeps its details and its marker.
    if (const CharCliQuest* old = CharCliQuestGet(q.id)) {
        // The replacement in CharCliQuestSet is complete, so what this message does not carry must
        // be brought over from the old quest: the two flag bits here, the marker and its map
        // below.
        q.flags |= old->flags & (CHAR_QUEST_DETAILS | CHAR_QUEST_MARKER);
        MemCopy(q.marker, old->marker, sizeof(q.marker));
        q.markerMap = old->markerMap;
    } else {
        // A new quest starts without a marker: infinite x and y, the other two marker words zero
        // from the initialisation, and no map.
        q.marker[0] = q.marker[1] = kInf;
        q.markerMap = CHAR_QUEST_NO_MAP;
    }
    std::u16string description, task;
    // The description and the task are carried over too, while the location is always the one from
    // this message.
    if (const CharCliQuest* old = CharCliQuestGet(q.id)) {
        description = old->description ? old->description : u"";
        task = old->task ? old->task : u"";
    }
    // These pointers refer to local strings and must stay good until CharCliQuestSet has made its
    // copies.
    q.group = group.c_str();
    q.name = name.c_str();
    q.location = location.c_str();
    q.description = description.c_str();
    q.task = task.c_str();
    CharCliQuestSet(&q);
    return 1;
}

uint32_t CharCliOnQuestDetails(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2c9);
    const uint32_t id = in.U32();
    const uint32_t map = in.U32();
    const std::u16string description = pQuField(in, CHAR_QUEST_DESC_CHARS);
    const std::u16string task = pQuField(in, CHAR_QUEST_TASK_CHARS);
    const std::u16string location = pQuField(in, CHAR_QUEST_NAME_CHARS);
    // Tested before the map, because after a short message the fields read are not to be relied
    // on.
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST_DETAILS, "shorter than its fields", id);
    if (!pQuMapOk(map)) return pQuIgnored(GAME_MSG_QUEST_DETAILS, "map out of range", id);
    // CharCliQuestSetDetails logs a quest it does not know.
    CharCliQuestSetDetails(id, description.c_str(), task.c_str(), location.c_str(), map);
    return 1;
}

uint32_t CharCliOnQuestMarker(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2ca);
    const uint32_t id = in.U32();
    float marker[4];
    for (float& f : marker) f = pQuFloat(in);
    const uint32_t map = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST_MARKER, "shorter than its fields", id);
    // Infinity is the sign for an unset position, so it may not come in as a real one; a NaN is
    // refused by the same test.
    for (float f : marker)
        if (!std::isfinite(f)) return pQuIgnored(GAME_MSG_QUEST_MARKER, "a number not finite", id);
    // Here CHAR_QUEST_NO_MAP is out of range as well: a marker must lie on a map.
    if (map >= CHAR_QUEST_NO_MAP) return pQuIgnored(GAME_MSG_QUEST_MARKER, "map out of range", id);
    CharCliQuestSetMarker(id, marker, map);
    return 1;
}

uint32_t CharCliOnQuestActive(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2cb);
    const uint32_t id = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST_ACTIVE, "shorter than its fields", id);
    // An id that is not in the list is logged there and changes nothing; the answer is still 1.
    CharCliQuestOnActive(id);
    return 1;
}

uint32_t CharCliOnQuestRemoved(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2cc);
    const uint32_t id = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST_REMOVED, "shorter than its fields", id);
    // The removal ends pointers taken from this quest earlier, so receivers must not keep them
    // past the event.
    CharCliQuestOnRemoved(id);
    return 1;
}

uint32_t CharCliOnQuestCompleted(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2cf);
    const std::u16string title = pQuField(in, CHAR_QUEST_NAME_CHARS);
    const uint32_t experience = in.U32();
    const uint32_t gold = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_QUEST_COMPLETED, "shorter than its fields", 0);
    // Refused here because the completion code asserts a title that is not empty: a bad message
    // should cost a log line, not an assertion.
    if (title.empty())
        return pQuIgnored(GAME_MSG_QUEST_COMPLETED, "a completion without a title", 0);
    CharCliQuestOnCompleted(title.c_str(), experience, gold);
    return 1;
}

uint32_t CharCliOnObjective(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2cd);
    const uint32_t id = in.U32();
    const uint32_t flags = in.U32();
    const std::u16string text = pQuField(in, CHAR_QUEST_TASK_CHARS);
    if (!in.Ok()) return pQuIgnored(GAME_MSG_OBJECTIVE, "shorter than its fields", id);
    // CharCliObjectiveSet makes the same test; made here, it puts the message code into the log.
    if (id == 0xFFFFFFFFu) return pQuIgnored(GAME_MSG_OBJECTIVE, "objective id out of range", id);
    // Only the bullet and done bits are known; any other bit drops the whole message, and an
    // objective already held keeps its text and flags.
    if (flags & ~(CHAR_OBJECTIVE_BULLET | CHAR_OBJECTIVE_DONE))
        return pQuIgnored(GAME_MSG_OBJECTIVE, "unknown flag bits", id);
    if (text.empty()) return pQuIgnored(GAME_MSG_OBJECTIVE, "an objective without a text", id);
    CharCliObjectiveSet(id, text.c_str(), flags);
    return 1;
}

uint32_t CharCliOnObjectivesCleared(const uint32_t*, void*) {
    // The message has no fields after its code, so there is nothing to read or check.
    CharCliObjectiveClear();
    return 1;
}

uint32_t CharCliOnMapCounters(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d7);
    const uint32_t reached = in.U32();
    const uint32_t remaining = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_MAP_COUNTERS, "shorter than its fields", 0);
    // The progress bar's maximum is their sum: it must fit its word.
    if (uint64_t(reached) + remaining > 0xFFFFFFFFu)
        return pQuIgnored(GAME_MSG_MAP_COUNTERS, "counters past their sum's word", reached);
    CharCliMapSetCounters(reached, remaining);
    return 1;
}

uint32_t CharCliOnMissionCompleted(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d8);
    const std::u16string title = pQuField(in, CHAR_QUEST_NAME_CHARS);
    const uint32_t experience = in.U32();
    const uint32_t gold = in.U32();
    if (!in.Ok()) return pQuIgnored(GAME_MSG_MISSION_COMPLETED, "shorter than its fields", 0);
    // The same rule as for a completed quest, since both end in the same asserting function; only
    // the event differs.
    if (title.empty())
        return pQuIgnored(GAME_MSG_MISSION_COMPLETED, "a completion without a title", 0);
    CharCliMissionOnCompleted(title.c_str(), experience, gold);
    return 1;
}
