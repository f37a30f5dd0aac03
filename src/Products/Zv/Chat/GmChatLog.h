#pragma once
// The chat window's three controls. The chat log (GmChatLogProc, child 4
// "Log") is a scroll view of up to 256 line frames (GmChatLineProc), fed by
// the comm client's line events and by the chat module's history; a line
// stays fully visible for 18.5 seconds, then fades out over 2.5 seconds
// unless the log is active (class message 64). Each line's body is quoted
// so that no peer's text is taken as markup, and build template codes
// written as "[name;code]" become links that open the template code window
// (event GM_CHAT_EVENT_TEMPLATE_CODE). The tab strip (GmChatPageProc, child 5
// "Tabs") is the shell's tab pages with the chat's own page face; the mode
// button (GmChatBtnProc, "BtnStateSwitch") shows the window's state.
//
//   FrameId log = FrCreate(chat, 0, 4, GmChatLogProc, 0, u"Log");
//   FrSendMsg(log, GM_CHATLOG_SET_ACTIVE, 1, 0);   // the window is open

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_CHATLOG_SET_ACTIVE = 64,  // word 1: 0 or 1
    GM_CHATLOG_NOTIFY_NAME = 6,  // word 1: the 16-bit name of a clicked sender
    GM_CHATLOG_LINES_MAX = 256,
};
constexpr float GM_CHATLOG_FADE_DELAY = 18.5f;  // seconds a new line stays fully visible
constexpr float GM_CHATLOG_FADE_TIME = 2.5f;    // seconds of the fade out

// Class messages of a line frame.
enum : uint32_t {
    GM_CHATLINE_REFORMAT = 64,
    GM_CHATLINE_GET_FADED = 65,  // word 1: uint32_t* result
    GM_CHATLINE_SET_FADED = 66,  // word 1: the flag
    GM_CHATLINE_SET_TEXT = 67,   // word 1: const GmChatLineText*
};

// Notifications of a line to the log (through the list).
enum : uint32_t {
    GM_CHATLINE_NOTIFY_LABEL = 40,   // word 1 the link type, word 2 Array<char16_t>* to fill
    GM_CHATLINE_NOTIFY_SENDER = 41,  // word 1 the sender's 16-bit name
};

enum : uint32_t {
    GM_CHAT_EVENT_FILTER_LEVEL = 0x1000013C,
    GM_CHAT_EVENT_PREF_FLAG = 0x1000013D,      // word 1: the flag preference id
    GM_CHAT_EVENT_TEMPLATE_CODE = 0x100001B7,  // word 1: const GmTemplateCodeRequest*
};

// Texts of the log's lines and labels.
enum : uint32_t {
    GM_CHAT_TEXT_SENDER_LINE = 1643,
    GM_CHAT_TEXT_OBSERVER_LINE = 1644,
    GM_CHAT_TEXT_TWO_NAMES = 2067,
    GM_CHAT_TEXT_CHANNEL1_LINE = 36304,
    GM_CHAT_TEXT_CHANNEL13_PREFIX = 57736,
    GM_CHAT_TEXT_LABEL_EQUIP = 75647,
    GM_CHAT_TEXT_LABEL_SKILLS = 75648,
};

struct GmChatLineText {
    EncodedText text;
    uint32_t channel;
};

// The record of GM_CHAT_EVENT_TEMPLATE_CODE: agent 0 and the kind
// (0 skills, 1 equipment) with the code and the name as the link shows them.
struct GmTemplateCodeRequest {
    uint32_t agent;
    uint32_t kind;
    Array<char16_t> code;  // terminated
    const char16_t* name;
};

// One template link of a line.
struct ChatTemplateLink {
    uint32_t linkId;
    std::u16string code;
    std::u16string name;  // filtered
    uint32_t type;        // 0 skills, 1 equipment
};

uint32_t GmChatLogProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmChatLineProc(FrameMsg* msg, FrWord w, FrWord l);

// The bottom margin of a chat line in a text language: 6 for Korean, both
// Chinese and Japanese (1, 6, 7, 8), else 2.
float GmChatLineSpacing(uint32_t language);

// Rewrites a decoded chat line (the sender part, then "<quote>" and the body)
// into the markup the line shows: every piece of the body quoted, channel
// 11's '<p>' markers dropped, and "[name;code]" template links (not on
// channels 3 and 12) made into link ids 2 and up. Names and body pieces pass
// through the chat filter at filterLevel before they are quoted; label(type)
// gives the link's label. A text without "<quote>" stays as it is.
struct GmChatRewriteArgs {
    uint32_t channel;
    uint32_t nameColor;  // 0xAARRGGBB of the template names
    uint32_t filterLevel;
    std::u16string (*label)(uint32_t type, void* context);
    void* context;
};
std::u16string GmChatLineRewrite(const std::u16string& decoded, const GmChatRewriteArgs& args,
                                 std::vector<ChatTemplateLink>* links);

// ---- Tab strip and mode button (GmChatPage.cpp) ---------------------------------------

enum : uint32_t {
    GM_CHATPAGE_SET_STATE = 73,  // word 1: the window's state 0-2, 3 none
    GM_CHATBTN_SET_STATE = 75,
    GM_CHAT_STATE_NONE = 3,
    GM_CHAT_FILE_TAB_FACE = 134756,   // 32 x 32 nine-part border
    GM_CHAT_FILE_BTN_ICONS = 143014,  // 64 x 64: two 40 x 32 cells
};

uint32_t GmChatPageProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmChatTabFaceProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmChatBtnProc(FrameMsg* msg, FrWord w, FrWord l);
