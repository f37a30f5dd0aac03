/*
 * Shows a help window with a search row and six groups of links to pages about the player's
 * quests, skills, places, guilds and professions. Creation runs downwards: the window makes a
 * view, its content makes two lists, and the groups in them fill themselves from game data.
 * Notifications run upwards: a link reports whether it has a target, the group counts such links,
 * and the content hears when that count leaves or reaches 0. Game events make a group drop its
 * links and build them again.
 */
#include "Products/Zv/Win/GmHelpGuide.h"

#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiCtlWebLink.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/WebPage.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kHgTextSearch = 70138, kHgTextUpper = 69096, kHgTextLower = 70163,
                   kHgTextLocation = 70139, kHgTextProfession = 70157, kHgTextLiteral = 8,
                   kHgTextNone = 3;
// Indexed by group type. Type 5 has no heading text because its group is created without a header.
constexpr uint32_t kHgHeaderTexts[GM_HELP_GROUP_TYPES] = {69095, 70159, 70160, 70161, 70162, 0};
constexpr uint32_t kHgGroupStyle = 0x400, kHgEntryStyle = 0x400;
constexpr uint32_t kHgSkillLinks = 10, kHgBarSlots = 8;
constexpr uint32_t kHgMapTypeWord = 3, kHgMapNameWord = 29;
constexpr uint32_t kHgFirstGroupChild = 4;
constexpr float kHgGap = 12, kHgIndent = 18, kHgButtonMin = 100, kHgRowGap = 3;

// The site links of group 5: {link number, title}.
constexpr uint32_t kHgSites[4][2] = {{4, 69093}, {5, 69091}, {19, 70158}, {3, 69090}};

// The events that rebuild groups, with the group types they rebuild (a bit each).
struct HgEvent {
    uint32_t code;
    // One bit per group type: (1u << 3) | (1u << 4) is 0x18 and rebuilds groups 3 and 4.
    uint32_t types;
    // The event's first word is then an agent id, and only the controlled character's events
    // count.
    bool controlledOnly;
};
// A change of the skill bar also rebuilds group 3, which leaves out skills that are on the bar. No
// entry has bit 5, as that group's links are fixed.
constexpr HgEvent kHgEvents[] = {
    {CHAR_EVENT_PROFESSION, 1u << 4, true},
    {CHAR_EVENT_SKILLBAR, (1u << 3) | (1u << 4), true},
    {GU_EVENT_ALLIANCE_ENTRY, 1u << 1, false},
    {GU_EVENT_ALLIANCE_REMOVED, 1u << 1, false},
    {GU_EVENT_ALLIANCE_CLEARED, 1u << 1, false},
    {GU_EVENT_JOINED, 1u << 1, false},
    {GU_EVENT_LEFT, 1u << 1, false},
    {GU_EVENT_READY, 1u << 1, false},
    {GU_EVENT_INVITATION, 1u << 1, false},
    {GU_EVENT_INVITATION_GONE, 1u << 1, false},
    {CHAR_EVENT_QUEST, 1u << 0, false},
    {CHAR_EVENT_QUEST_REMOVED, 1u << 0, false},
    {CHAR_EVENT_OBJECTIVE, 1u << 0, false},
    {HELP_GUIDE_EVENT_MAPS, 1u << 2, false},
    {HELP_GUIDE_EVENT_SKILLS, 1u << 3, false},
};

// The expanded flag of each group type, shared by all groups while the class lives.
uint32_t& pHgExpanded() {
    static uint32_t bits = 0;
    return bits;
}

// The location kind texts: {instance type 1, instance type 0}; 0 = none.
struct HgKind {
    uint32_t explorable, outpost;
};
// The row is the map type. Row 2 is {70145, 0}: instance type 1 has a text, while instance type 0
// has none and is logged by AddLocation.
constexpr HgKind kHgKinds[] = {
    {70143, 70144}, {70150, 70151}, {70145, 0},     {70146, 0},     {0, 70147},
    {70148, 70149}, {70148, 70149}, {70148, 70149}, {70148, 70149}, {70148, 70149},
    {0, 70152},     {70153, 70154}, {70150, 70151}, {0, 70155},     {0, 0},
    {0, 70142},     {70140, 70141}, {0, 0},         {71286, 0},     {0, 77604},
};
constexpr uint32_t kHgKindRows = sizeof(kHgKinds) / sizeof(kHgKinds[0]);

// The link fills the array and this function frees it, so the text has to be copied into the
// string first. A link without text gives an empty title.
std::u16string pHgLinkTitle(FrameId item) {
    Array<char16_t> text;
    FrSendMsg(item, UI_WEBLINK_GET_TEXT, 0, reinterpret_cast<FrWord>(&text));
    std::u16string s = text.Count() ? text.Data() : u"";
    text.Free();
    return s;
}

// 1 when the first link's title sorts after the second's.
uint32_t pHgCompare(FrameId a, FrameId b) {
    // Equal titles give 0. Both temporary strings live until the comparison is done, so their
    // pointers stay valid for it.
    return CtlTextNaturalCompare(pHgLinkTitle(a).c_str(), pHgLinkTitle(b).c_str()) > 0 ? 1 : 0;
}

// The frame's own area with its origin at the bottom left: a frame of 200 by 100 gives right = 200
// and top = 100.
FrameRect pHgClient(FrameId frame) {
    FrSize size{};
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    return FrameRect{0, 0, size.width, size.height};
}

// ---- Group ----------------------------------------------------------------------------------

struct CHgGroup {
    FrameId frame;
    uint32_t type = 0;
    // Entry ids go on rising through rebuilds, so a new link does not get the id of a removed one.
    uint32_t nextEntry = 0;
    // Counts only the links that have a target, not all links in the list.
    uint32_t entryCount = 0;

    // Sets one bit per group type, so every group starts expanded.
    static void ClassStart() { pHgExpanded() = (1u << GM_HELP_GROUP_TYPES) - 1; }
    static void ClassStop() { pHgExpanded() = 0; }

    FrameId Header() const { return FrGetChild(frame, GM_HELP_GROUP_HEADER); }
    FrameId Entries() const { return FrGetChild(frame, GM_HELP_GROUP_ENTRIES); }

    void OnCreate(FrWord w) {
        type = w ? *reinterpret_cast<const uint32_t*>(w) : GM_HELP_GROUP_TYPES;
        ASSERTMSG(type < GM_HELP_GROUP_TYPES, "GmHelpGuide: group type out of range");
        const bool expanded = (pHgExpanded() >> type) & 1;
        // Only groups created with this style have a header. For group 5 Header() finds none,
        // which is why the code below tests it before use.
        if (FrTestStyle(frame, kHgGroupStyle)) {
            const FrameId header = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_HELP_GROUP_HEADER,
                                            UiCtlGroupHeader, 0, nullptr);
            FrSendMsg(header, UI_GROUP_SET_OPEN, expanded ? 1 : 0, 0);
            FrSendMsg(header, UI_GROUP_SET_NAME,
                      reinterpret_cast<FrWord>(TextEncodeId(kHgTextNone)), 0);
        }
        const FrameId list = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_HELP_GROUP_ENTRIES,
                                      CtlFrameListProc, 0, nullptr);
        FrShow(list, expanded ? 1 : 0);
        // Only groups 0 and 1 are sorted by title; the others keep the order in which Rebuild adds
        // their links. The compare function is set before the first links go in.
        if (type == 0 || type == 1) CtlSend78W(list, reinterpret_cast<FrWord>(pHgCompare));
        Rebuild();
        // The header showed text 3 until here; now it gets the heading of its type.
        if (const FrameId header = Header())
            FrSendMsg(header, UI_GROUP_SET_NAME,
                      reinterpret_cast<FrWord>(TextEncodeId(kHgHeaderTexts[type])), 0);
        // Each group subscribes to every event in the table, whatever its type. OnClassMsg picks
        // out those that concern it.
        for (const HgEvent& e : kHgEvents) FrSubscribe(frame, e.code);
    }

    // Tells the parent only when the count goes from 0 to 1 or back to 0. Three links gaining
    // targets one after another cause a single notification.
    void Count(bool up) {
        if (up) {
            if (++entryCount == 1) FrNotifyParent(frame, 6, 1, 0);
            return;
        }
        ASSERTMSG(entryCount > 0, "GmHelpGuide: entry count below 0");
        if (--entryCount == 0) FrNotifyParent(frame, 6, 0, 0);
    }

    // The result starts at 0, so a link that writes no answer counts as having no target.
    static uint32_t HasTarget(FrameId link) {
        uint32_t set = 0;
        FrSendMsg(link, UI_WEBLINK_GET_SET, 0, reinterpret_cast<FrWord>(&set));
        return set;
    }

    // A new link entry with its title and its target.
    void Add(EncodedText title, uint32_t kindMsg, FrWord arg) {
        const FrameId list = Entries();
        const uint32_t id = nextEntry++;
        const FrameId link = CtlQuery65Args4(list, kHgEntryStyle, id, UiCtlWebLink, 0);
        // Read before the target is set below. A link that has one from the start is counted here,
        // while one that gains it later reports code 6 and is counted in OnEntryNotify.
        const uint32_t has = HasTarget(link);
        if (has) Count(true);
        CtlSend79Args2(list, id, has);
        FrSendMsg(link, UI_WEBLINK_SET_TEXT, reinterpret_cast<FrWord>(title), 0);
        FrSendMsg(link, kindMsg, arg, 0);
    }

    // Empties the list and brings the count down with it, so the parent hears 0 if any link had a
    // target, and hears 1 again when Rebuild adds one.
    void RemoveAll() {
        const FrameId list = Entries();
        FrameId item = 0;
        uint32_t id = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            // The link has to be asked before it is removed, as it cannot answer afterwards.
            if (HasTarget(item)) Count(false);
            FrSendMsg(list, CTLFRAMELIST_REMOVEITEM, id, 0);
            // Starts again from the first entry, since the one just removed is no longer a place
            // to walk on from.
            CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        }
        ASSERTMSG(entryCount == 0, "GmHelpGuide: entries left after removal");
    }

    void AddLocation(uint32_t map, uint32_t instanceType) {
        if (map >= CONST_MAP_COUNT || instanceType > 1) return;  // no place yet
        const ConstMapRow* row = ConstMissionGetMap(map);
        uint32_t kind = GmHelpGuideLocationKindText(row[kHgMapTypeWord], instanceType);
        // A missing kind does not cost the link: it is logged and the link is made with text 3.
        // Map type 20 gets text 3 directly and is not logged.
        if (kind == 0) {
            LogPrintfA(kLogError,
                       "CHelpEntryGroupFrame::CreateEntryForWikiMission() ERROR: There's no type "
                       "string for missionId %u and missionMap (%u)",
                       map, instanceType);
            kind = kHgTextNone;
        }
        // Both texts are kept in strings of their own, so the pointers given to TextEncodeFmt stay
        // valid while it joins them.
        const std::u16string name = TextEncodeId(row[kHgMapNameWord]);
        const std::u16string kindText = TextEncodeId(kind);
        // Lives only until this method returns, so its address is good only while Add sends the
        // message.
        const UiWebLinkMap target{map, instanceType};
        Add(TextEncodeFmt(kHgTextLocation, TEXT_PARAM_TEXT1, name.c_str(), TEXT_PARAM_TEXT2,
                          kindText.c_str(), TEXT_PARAM_END),
            UI_WEBLINK_SET_MAP, reinterpret_cast<FrWord>(&target));
    }

    void AddSkill(uint32_t skill) {
        // Keeps the index into the skill table within bounds.
        if (skill >= CONST_SKILL_COUNT) {
            LogPrintfA(kLogError, "GmHelpGuide: skill %u has no page", skill);
            return;
        }
        Add(TextEncodeId(ConstSkillGet(skill)[CONST_SKILL_WORD_NAME]), UI_WEBLINK_SET_SKILL, skill);
    }

    void AddGuild(const char16_t* name) {
        // The name is used twice: as literal text for the title and as the link's target.
        Add(TextEncodeFmt(kHgTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END),
            UI_WEBLINK_SET_GUILD, reinterpret_cast<FrWord>(name));
    }

    static uint32_t BarSkill(uint32_t agent, uint32_t slot) {
        const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agent, slot);
        // A missing slot reads as skill 0, the value group 4 skips as empty.
        return s ? s->skillId : 0;
    }

    // Rebuilds the links of this group's type from the present game data. Old links go first, as
    // RemoveAll expects the count to end at 0.
    void Rebuild() {
        RemoveAll();
        const uint32_t agent = CharCliGetControlledAgentId();
        switch (type) {
            case 0: {
                uint32_t cursor = 0;
                // The cursor carries the position between calls, and 0xFFFFFFFF marks the end. As
                // the next quest is fetched in the loop header, continue still moves on.
                for (uint32_t q = CharCliQuestEnum(&cursor); q != 0xFFFFFFFFu;
                     q = CharCliQuestEnum(&cursor)) {
                    if (q >= 1440) {
                        LogPrintfA(kLogError, "GmHelpGuide: quest %u has no page", q);
                        continue;
                    }
                    const CharCliQuest* record = CharCliQuestGet(q);
                    // The name is an encoded text from the game server.
                    if (record && record->name && record->name[0]) {
                        Add(record->name, UI_WEBLINK_SET_QUEST, q);
                    } else {
                        // Without a name from the server the quest's own name text is used
                        // instead.
                        CharCliQuestInfo info{};
                        CharCliQuestGetInfo(q, &info);
                        Add(TextEncodeId(info.name), UI_WEBLINK_SET_QUEST, q);
                    }
                }
                uint32_t objectives = 0;
                // One objective is enough: the link leads to the current map, not to the
                // objective, so the rest need not be enumerated.
                if (CharCliObjectiveEnum(&objectives) != 0xFFFFFFFFu)
                    AddLocation(MsCliGetMapId(), MsCliGetInstanceType());
                break;
            }
            case 1: {
                std::vector<std::u16string> names;
                // Adds a guild once even when it is both in the alliance and among the
                // invitations. Names are compared as a whole, in the order they arrive.
                auto add = [&](const char16_t* name) {
                    // A guild the server names with nothing gets no link.
                    if (!name || !name[0]) return;
                    for (const std::u16string& n : names)
                        if (n == name) return;
                    names.emplace_back(name);
                    AddGuild(name);
                };
                for (const GuCliAllianceEntry* e = GuCliNextAllianceEntry(nullptr); e;
                     e = GuCliNextAllianceEntry(e))
                    if (e->guild != 0) add(GuCliGetGuildName(e->guild));
                uint32_t cursor = 0;
                for (const GuCliInvitation* i = GuCliNextInvitation(&cursor); i;
                     i = GuCliNextInvitation(&cursor)) {
                    // One character longer than the field and zeroed, so a name that fills all
                    // GU_NAME_CHARS characters still ends with a 0.
                    char16_t name[GU_NAME_CHARS + 1] = {};
                    for (uint32_t k = 0; k < GU_NAME_CHARS && i->guildName[k]; ++k)
                        name[k] = i->guildName[k];
                    add(name);
                }
                break;
            }
            case 2:
                // The history is tested before each read of the count, so without a history the
                // loop does not run at all.
                for (uint32_t i = 0; HelpGuideHistoryExists() && i < HelpGuideMapCount(); ++i) {
                    const HelpGuideMapRecord r = HelpGuideMapAt(i);
                    AddLocation(r.mapId, r.instanceType);
                }
                break;
            case 3: {
                // The limit applies to links, not to skills looked at: skills skipped because they
                // are on the bar do not use up any of the ten.
                uint32_t added = 0;
                const uint32_t n = HelpGuideHistoryExists() ? HelpGuideSkillCount() : 0;
                for (uint32_t i = 0; i < n && added < kHgSkillLinks; ++i) {
                    const uint32_t skill = HelpGuideSkillAt(i);
                    bool onBar = false;
                    // Goes through slots 7 down to 0. Without a controlled character the loop does
                    // not run and no skill counts as being on the bar.
                    for (uint32_t s = kHgBarSlots; agent && s-- > 0;)
                        if (BarSkill(agent, s) == skill) onBar = true;
                    if (onBar) continue;
                    AddSkill(skill);
                    ++added;
                }
                break;
            }
            case 4: {
                if (!agent) break;
                // The primary profession comes first. A value of 0 means there is none and is
                // skipped silently, while a value above 10 is logged.
                for (const uint32_t p : {CharCliAgentGetPrimaryProfession(agent),
                                         CharCliAgentGetSecondaryProfession(agent)}) {
                    if (p == 0) continue;
                    if (p > 10) {
                        LogPrintfA(kLogError, "GmHelpGuide: profession %u has no page", p);
                        continue;
                    }
                    const std::u16string name = TextEncodeId(ConstCharGetProfessionName(p));
                    Add(TextEncodeFmt(kHgTextProfession, TEXT_PARAM_TEXT1, name.c_str(),
                                      TEXT_PARAM_END),
                        UI_WEBLINK_SET_PROFESSION, p);
                }
                for (uint32_t s = 0; s < kHgBarSlots; ++s)
                    if (const uint32_t skill = BarSkill(agent, s)) AddSkill(skill);
                break;
            }
            default:
                for (const auto& site : kHgSites)
                    Add(TextEncodeId(site[1]), UI_WEBLINK_SET_PAGE, site[0]);
                break;
        }
    }

    // Handles what a link reports through the list. Code 6 says whether it has a target now, and
    // both the count and the list entry follow it.
    void OnEntryNotify(const CtlFrameListItemNotify* item) {
        if (item->code == 6) {
            Count(item->word1 != 0);
            CtlSend79Args2(Entries(), item->childId, item->word1 != 0);
        } else if (item->code == UI_WEBLINK_NOTIFY_TEXT && (type == 0 || type == 1)) {
            // The sort goes by title, so a title that changes or arrives later can put the link in
            // a different place.
            FrSendMsg(Entries(), CTLFRAMELIST_RESORTITEM, item->childId, 0);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == GM_HELP_GROUP_HEADER && n->code == 6) {
                    const bool open = n->word1 != 0;
                    FrShow(Entries(), open ? 1 : 0);
                    // The new state is kept by group type, so a group of this type created later
                    // opens the same way.
                    if (open)
                        pHgExpanded() |= 1u << type;
                    else
                        pHgExpanded() &= ~(1u << type);
                    // Showing or hiding the entries changes the group's height, so its layout has
                    // to be worked out again.
                    FrInvalidateLayout(frame);
                } else if (n->childId == GM_HELP_GROUP_ENTRIES &&
                           n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    OnEntryNotify(reinterpret_cast<const CtlFrameListItemNotify*>(n->word1));
                }
                return;
            }
            case FR_MSG_LAYOUT: {
                FrameRect r = pHgClient(frame);
                if (const FrameId header = Header()) {
                    MarginsPlace(header, 276, &r, nullptr);
                    // Entries are indented by 18 only below a header; group 5 uses the full width.
                    MarginsInset(MARGINS_LEFT, &r, kHgIndent);
                }
                // A collapsed list gets no place. The measuring below makes the same test, or a
                // closed group would keep the height of its links.
                if (!(FrGetState(Entries()) & FRAME_STATE_HIDDEN))
                    MarginsPlace(Entries(), 304, &r, nullptr);
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (!m || !m->size) return;
                // The height of 100000 stands for "as much as needed"; only the width limits the
                // contents. The steps mirror those of the layout, with the same flags and indent.
                FrameRect r{0, 0, m->maxWidth, 100000};
                FrSize extent{};
                if (const FrameId header = Header()) {
                    MarginsMeasure(header, 276, &r, &extent, nullptr);
                    MarginsInsetAccumulate(MARGINS_LEFT, &r, kHgIndent, &extent);
                }
                if (!(FrGetState(Entries()) & FRAME_STATE_HIDDEN))
                    MarginsMeasure(Entries(), 304, &r, &extent, nullptr);
                // Takes the whole width offered and only the height its parts add up to.
                m->size[0] = m->maxWidth;
                m->size[1] = extent.height;
                return;
            }
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_HELP_GROUP_HAS_ENTRIES) {
            // Asked by AddGroup after creation, when the group has already filled itself.
            if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = entryCount > 0 ? 1 : 0;
            return;
        }
        for (const HgEvent& e : kHgEvents) {
            if (e.code != msg->msgId || !((e.types >> type) & 1)) continue;
            // For these events w holds the agent, and a change to some other character is passed
            // over.
            if (e.controlledOnly && static_cast<uint32_t>(w) != CharCliGetControlledAgentId())
                continue;
            Rebuild();
        }
    }
};

// ---- Content --------------------------------------------------------------------------------

struct CHgContent {
    FrameId frame;
    // Ids run on across both lists: the upper list's group gets 4 and the lower list's groups get
    // 5 to 9.
    uint32_t nextGroup = kHgFirstGroupChild;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_HELP_CONTENT_UPPER, CtlFrameListProc, 0,
                 nullptr);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_HELP_CONTENT_LOWER, CtlFrameListProc, 0,
                 nullptr);
        for (const auto& [id, text] :
             {std::pair<uint32_t, uint32_t>{GM_HELP_CONTENT_HEADING_UPPER, kHgTextUpper},
              {GM_HELP_CONTENT_HEADING_LOWER, kHgTextLower}}) {
            const FrameId h = FrCreate(frame, 0x20300, id, CtlTextProc, 0, nullptr);
            FrSetFont(h, 8);
            CtlTextSetText(h, TextEncodeId(text));
        }
        // Both lists have to exist by now, as AddGroup finds them by child id. The order of the
        // types here is the order in which the groups are added.
        AddGroup(GM_HELP_CONTENT_UPPER, 5);
        for (const uint32_t type : {0u, 4u, 3u, 2u, 1u}) AddGroup(GM_HELP_CONTENT_LOWER, type);
    }

    void AddGroup(uint32_t listId, uint32_t type) {
        const FrameId list = Child(listId);
        const uint32_t id = nextGroup++;
        // Type 5 gets no style and thus no header, so its links cannot be collapsed. The type
        // itself is the create parameter that the group's OnCreate reads.
        const FrameId group =
            CtlQuery65Args4(list, type == 5 ? 0 : kHgGroupStyle, id, GmHelpGuideGroup, type);
        uint32_t has = 0;
        // The list is given the group's state explicitly here; later changes arrive as code 6 in
        // OnSystem.
        FrSendMsg(group, GM_HELP_GROUP_HAS_ENTRIES, reinterpret_cast<FrWord>(&has), 0);
        CtlSend79Args2(list, id, has);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // n->childId names the list and item->childId the group in it, so one branch
                // serves both the upper and the lower list.
                if (n->code != CTLFRAMELIST_NOTIFY_ITEM || !n->word1) return;
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (item->code == 6)
                    CtlSend79Args2(Child(n->childId), item->childId, item->word1 != 0);
                return;
            }
            case FR_MSG_LAYOUT: {
                FrameRect r = pHgClient(frame);
                MarginsPlace(Child(GM_HELP_CONTENT_HEADING_UPPER), 304, &r, nullptr);
                MarginsPlace(Child(GM_HELP_CONTENT_UPPER), 304, &r, nullptr);
                // Leaves 12 between the upper list and the lower heading. The measuring below
                // needs the same order and gap, or the height would not fit what is placed.
                MarginsInset(MARGINS_TOP, &r, kHgGap);
                MarginsPlace(Child(GM_HELP_CONTENT_HEADING_LOWER), 304, &r, nullptr);
                MarginsPlace(Child(GM_HELP_CONTENT_LOWER), 304, &r, nullptr);
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (!m || !m->size) return;
                FrameRect r{0, 0, m->maxWidth, 100000};
                FrSize extent{};
                MarginsMeasure(Child(GM_HELP_CONTENT_HEADING_UPPER), 304, &r, &extent, nullptr);
                MarginsMeasure(Child(GM_HELP_CONTENT_UPPER), 304, &r, &extent, nullptr);
                MarginsInsetAccumulate(MARGINS_TOP, &r, kHgGap, &extent);
                MarginsMeasure(Child(GM_HELP_CONTENT_HEADING_LOWER), 304, &r, &extent, nullptr);
                MarginsMeasure(Child(GM_HELP_CONTENT_LOWER), 304, &r, &extent, nullptr);
                m->size[0] = m->maxWidth;
                m->size[1] = extent.height;
                return;
            }
        }
    }
};

// ---- Window ---------------------------------------------------------------------------------

struct CHgWindow {
    FrameId frame;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        FrCreate(frame, 0x8100, GM_HELP_CHILD_SEARCH, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kHgTextSearch)), nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_HELP_CHILD_EDIT, UiCtlEdit, 0, nullptr);
        FrCreate(frame, 0x900, GM_HELP_CHILD_IMAGE, CtlDefProc, 0, nullptr);
        // Static, so that its address stays valid after OnCreate has returned.
        static const CtlViewContent kContent{0, GmHelpGuideContent, 0};
        FrCreate(frame, 0x8100, GM_HELP_CHILD_VIEW, UiCtlView, reinterpret_cast<FrWord>(&kContent),
                 nullptr);
    }

    // Opens the page for the text typed, at most 255 characters and a terminator. With an empty
    // field the address is the one built without a search.
    void Search() {
        char16_t text[256] = {};
        CtlEditGetText(Child(GM_HELP_CHILD_EDIT), 256, text);
        const std::string address = GmHelpGuideSearchAddress(text);
        if (!address.empty()) UiUrlOpenString(address.c_str());
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            Layout();
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == GM_HELP_CHILD_SEARCH && n->code == 6) Search();
        // Enter clicks the button instead of calling Search, so both ways in lead through the
        // button's notification.
        if (n->childId == GM_HELP_CHILD_EDIT && n->code == CTLEDIT_NOTIFY_ENTER)
            FrSendMsg(Child(GM_HELP_CHILD_SEARCH), CTLBTN_CLICK, 0, 0);
    }

    // The search row at the bottom (the button at the right), the image
    // frame and the view above it.
    void Layout() {
        FrameRect r = pHgClient(frame);
        const FrameId button = Child(GM_HELP_CHILD_SEARCH);
        FrSize b = FrMeasure(button, FrSize{r.right, r.top});
        // The button may grow with its text but is at least 100 wide.
        if (b.width < kHgButtonMin) b.width = kHgButtonMin;
        FrSetPosition(button, FrPoint{r.right - b.width, 0}, b);
        const FrameId edit = Child(GM_HELP_CHILD_EDIT);
        const FrSize e = FrMeasure(edit, FrSize{r.right, b.height});
        // The edit field gets what the button and the gap leave: 400 wide with a button of 100
        // gives 297. In a very narrow window the width stops at 0 and does not turn negative.
        float width = r.right - b.width - kHgRowGap;
        if (width < 0) width = 0;
        // Centres the field on the button's height: a field of 24 beside a button of 30 starts at
        // 3.
        FrSetPosition(edit, FrPoint{0, (b.height - e.height) / 2}, FrSize{width, e.height});
        // Takes the search row off the area first, so the image frame and the view cannot cover
        // it.
        MarginsInset(MARGINS_BOTTOM, &r, b.height);
        MarginsPlace(Child(GM_HELP_CHILD_IMAGE), 289, &r, nullptr);
        MarginsPlace(Child(GM_HELP_CHILD_VIEW), 352, &r, nullptr);
    }
};

}  // namespace

uint32_t GmHelpGuideLocationKindText(uint32_t mapType, uint32_t instanceType) {
    // Type 20 lies just past the table's last row, 19. Higher types give 0, which AddLocation
    // logs.
    if (mapType == 20) return kHgTextNone;  // no kind, and nothing to report
    // Any instance type other than 1 reads the second column.
    const uint32_t text = mapType < kHgKindRows ? (instanceType == 1 ? kHgKinds[mapType].explorable
                                                                     : kHgKinds[mapType].outpost)
                                                : 0;
    return text;
}

std::string GmHelpGuideSearchAddress(const char16_t* text) {
    if (!text || !text[0]) {
        std::vector<char> url(512, 0);
        OsUrlBuild(OS_URL_KEY_WIKI, static_cast<uint32_t>(url.size()), url.data());
        return url.data();
    }
    // The buffer is sized by the query: a typed character takes up to 9 bytes.
    const uint32_t need = OsUrlBuildWikiSearch(text, 0, nullptr);
    // One byte more than the size passed on, and all zero, so the text is terminated even if every
    // counted byte is written.
    std::vector<char> url(need + 1, 0);
    OsUrlBuildWikiSearch(text, need, url.data());
    return url.data();
}

uint32_t GmHelpGuide(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHgWindow>::Proc(msg, w, l);
}

uint32_t GmHelpGuideContent(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHgContent>::Proc(msg, w, l);
}

uint32_t GmHelpGuideGroup(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CHgGroup>::Proc(msg, w, l);
}
