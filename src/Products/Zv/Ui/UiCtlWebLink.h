#pragma once
// A clickable text that opens a web page in the player's browser: one of the
// program's fixed pages by link key, or the game wiki's page of a quest, a
// guild, a map, a skill or a profession's skill list. The address is built
// when needed and shown as the text's tip (the host only for wiki pages);
// the root frame confirms and opens it.
//
//   FrameId l = FrCreate(guide, 0, 3, UiCtlWebLink, 0, nullptr);   // web page key 4
//   FrSendMsg(l, UI_WEBLINK_SET_QUEST, 812, 0);
//   FrSendMsg(l, UI_WEBLINK_SET_TEXT, reinterpret_cast<FrWord>(TextEncodeId(5120)), 0);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_WEBLINK_KIND_PAGE = 0,
    UI_WEBLINK_KIND_QUEST = 1,
    UI_WEBLINK_KIND_GUILD = 2,
    UI_WEBLINK_KIND_MAP = 3,
    UI_WEBLINK_KIND_SKILL = 4,
    UI_WEBLINK_KIND_PROFESSION = 5,
    UI_WEBLINK_KIND_NONE = 6,
};

// Class messages (word 1 unless said otherwise).
enum : uint32_t {
    UI_WEBLINK_SET_PAGE = 64,        // link key 1-51
    UI_WEBLINK_SET_QUEST = 65,       // quest id below 1440
    UI_WEBLINK_SET_GUILD = 66,       // the guild's name (wide string, copied)
    UI_WEBLINK_SET_MAP = 67,         // address of UiWebLinkMap
    UI_WEBLINK_SET_SKILL = 68,       // skill id below 3410
    UI_WEBLINK_SET_PROFESSION = 69,  // profession below 11
    UI_WEBLINK_GET_TEXT = 70,        // word 2: Array<char16_t>* receiving the link's text
    UI_WEBLINK_GET_SET = 71,         // word 2: uint32_t* receiving whether a link is set
    UI_WEBLINK_SET_TEXT = 72,        // the link's EncodedText
    UI_WEBLINK_NOTIFY_TEXT = 7,      // to the owner: the text is ready (the text button's word)
};

struct UiWebLinkMap {
    uint32_t mapId;     // below 877
    uint32_t landArea;  // 0 outpost, 1 explorable area or mission
};

// The link description.
struct UiWebLink {
    uint32_t kind = UI_WEBLINK_KIND_NONE;
    Array<char16_t> guildName;
    uint32_t arg1 = 0;
    uint32_t arg2 = 0;
};

// The page address of a link into out (terminated); false when the link has
// no address (no kind, or an empty guild name).
bool UiWebLinkBuildAddress(const UiWebLink* link, Array<char>* out);
// What the tip shows of an address: without "http://", a wiki address cut at
// its first '/'.
void UiWebLinkTipText(const char* address, Array<char>* out);

uint32_t UiCtlWebLink(FrameMsg* msg, FrWord w, FrWord l);
