/*
 * Keeps one link description per frame and turns it into an address on demand. A set message
 * checks its argument, switches the kind, stores the arguments and refreshes the tip; a click on
 * child 0, the text button, builds the address again and hands it to UiUrlOpenString. Tip and
 * click both go through UiWebLinkBuildAddress, so they describe the same page. The description is
 * allocated at creation and freed at destruction, and messages that use it in between assert that
 * it exists.
 */
#include "Products/Zv/Ui/UiCtlWebLink.h"

#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/core/WebPage.h"
#include "client/game/ConstMission.h"

namespace {

constexpr uint32_t kStyleText = 0x300;
constexpr uint32_t kFirstText = 3;
constexpr uint32_t kFirstKey = 4;
constexpr uint32_t kStyleTall = 0x400;
constexpr uint32_t kQuestLimit = 1440;
constexpr uint32_t kMapLimit = 877;
constexpr uint32_t kSkillLimit = 3410;
constexpr uint32_t kProfessionLimit = 11;
constexpr uint32_t kAddressBase = 256;  // room for the site and path beside the query
constexpr uint32_t kMapTypeExplorable = 2;
constexpr uint32_t kMapTypeWord = 3;

// An array of n zeroed elements.
template <class T>
void pResize(Array<T>* a, uint32_t n) {
    // Cleared first, so the growth starts from no elements and none of the n keeps an old value.
    a->Clear();
    a->GrowCount(n, true);
}

struct CWebLink {
    FrameId frame;
    uint32_t linkSet;
    UiWebLink link;
};

CWebLink* pGet(const FrameMsg* msg) {
    // Reached by handlers that need the link: one that runs before creation, or after destruction
    // has zeroed the word, stops here.
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlWebLink: no instance");
    return reinterpret_cast<CWebLink*>(*msg->instance);
}

// A change of kind drops the old kind's name and arguments: going from map 50 with arg2 1 to a
// quest leaves both arguments 0 until the caller stores the quest id. The same kind returns early
// and keeps them, so callers must overwrite what they use.
void pSetKind(UiWebLink* link, uint32_t kind) {
    if (link->kind == kind) return;
    link->kind = kind;
    link->guildName.Free();
    link->arg1 = 0;
    link->arg2 = 0;
}

// The tip of the link's text: its address without the scheme, a wiki's only up to the host.
void pUpdateTip(CWebLink* c) {
    const FrameId text = FrGetChild(c->frame, 0);
    Array<char> address;
    // A link without an address loses its tip, or the tip of the former link would stay on the
    // text.
    if (!UiWebLinkBuildAddress(&c->link, &address)) {
        FrClearTip(text);
        return;
    }
    Array<char> shown;
    UiWebLinkTipText(address.Data(), &shown);
    Array<char16_t> wide;
    // The count includes the terminator. UTF-8 never has fewer bytes than the same text has UTF-16
    // units, so one wide element per byte is enough.
    pResize(&wide, shown.Count());
    StrUtf8ToUtf16(wide.Data(), shown.Data(), shown.Count(), wide.Count());
    const EncodedText tip = TextEncodeFmt(8, TEXT_PARAM_STR1, wide.Data(), TEXT_PARAM_END);
    // The size is in bytes and includes the terminator: an encoded text of 20 units gives 42.
    FrSetTip(text, UI_TIP_STYLE_WIDE, UiTipText, tip,
             static_cast<uint32_t>((StrLenW(tip) + 1) * sizeof(char16_t)));
}

void pOpen(CWebLink* c) {
    // Without a kind (a guild link refused for its empty name) there is nothing to open.
    Array<char> address;
    if (!UiWebLinkBuildAddress(&c->link, &address)) {
        LogPrintfA(2, "UiCtlWebLink: the link has no address");
        return;
    }
    UiUrlOpenString(address.Data());
}

void pCopyText(FrameId frame, Array<char16_t>* out) {
    ASSERTMSG(out != nullptr, "UiCtlWebLink: no text array");
    const FrameId text = FrGetChild(frame, 0);
    // The length leaves out the terminator, hence the extra element. For an empty text the button
    // is not asked and the terminator is written here, so the caller gets a terminated string
    // either way.
    const uint32_t n = CtlTextBtnGetTextLength(text);
    pResize(out, n + 1);
    if (n)
        CtlTextBtnGetText(text, out->Data(), n + 1);
    else
        (*out)[0] = 0;
}

}  // namespace

// Page links go to OsUrlBuild by key; the other kinds first form a wiki query, which
// OsUrlBuildQuery then completes. The output array is resized only once there is something to
// build, so an early false leaves it as it was.
bool UiWebLinkBuildAddress(const UiWebLink* link, Array<char>* out) {
    ASSERT(link != nullptr && out != nullptr);
    if (link->kind == UI_WEBLINK_KIND_NONE) return false;
    if (link->kind == UI_WEBLINK_KIND_PAGE) {
        pResize(out, kAddressBase);
        (*out)[0] = 0;
        OsUrlBuild(link->arg1, kAddressBase, out->Data());
        // The string was started empty, so a key for which nothing is written counts as having no
        // address.
        return (*out)[0] != 0;
    }
    Array<char> query;
    switch (link->kind) {
        case UI_WEBLINK_KIND_GUILD: {
            // Covers an array without elements and one holding just the terminator. The count
            // comes first, since element 0 exists only when it is above zero.
            if (link->guildName.Count() == 0 || link->guildName[0] == 0) return false;
            // Spaces become underscores; the name goes as escaped UTF-8, every
            // buffer sized for the worst case (3 bytes per character, 3 per byte).
            Array<char16_t> name(link->guildName.Data(), link->guildName.Count());
            // Done on a copy: the link is const, and its stored name keeps the spaces.
            for (uint32_t i = 0; i < name.Count(); ++i)
                if (name[i] == u' ') name[i] = u'_';
            Array<char> utf8;
            pResize(&utf8, StrUtf8SizeBound(name.Data()));
            StrUtf16ToUtf8(utf8.Data(), name.Data(), utf8.Count());
            Array<char> escaped;
            pResize(&escaped, OsUrlEscapedSize(utf8.Data()));
            OsUrlEscape(escaped.Data(), utf8.Data(), escaped.Count());
            // Six characters for "Guild:" and one for the terminator: an escaped name of 7
            // characters needs 14.
            const uint32_t n = StrLenA(escaped.Data()) + 7;
            pResize(&query, n);
            StrPrintfA(query.Data(), n, "Guild:%s", escaped.Data());
            break;
        }
        // The kinds identified by a number share this path and differ only in the format; the
        // inner default is the map.
        default: {
            const char* format = nullptr;
            switch (link->kind) {
                case UI_WEBLINK_KIND_QUEST:
                    format = "Game_link:Quest_%u";
                    break;
                case UI_WEBLINK_KIND_SKILL:
                    format = "Game_link:Skill_%u";
                    break;
                case UI_WEBLINK_KIND_PROFESSION:
                    format = "Game_link:Skills_for_profession_%u";
                    break;
                default: {
                    // The row is looked up only when arg2 is set, and a map without a row counts
                    // as a mission. Map 50 gives Outpost_50 with arg2 0; with arg2 1 it gives
                    // Explorable_50 if its type word is 2, and Mission_50 otherwise.
                    const ConstMapRow* row = link->arg2 ? ConstMissionGetMap(link->arg1) : nullptr;
                    if (!link->arg2)
                        format = "Game_link:Outpost_%u";
                    else if (row && row[kMapTypeWord] == kMapTypeExplorable)
                        format = "Game_link:Explorable_%u";
                    else
                        format = "Game_link:Mission_%u";
                    break;
                }
            }
            // The longest form, the profession's, takes 32 characters, at most 10 digits and the
            // terminator, well within 256.
            pResize(&query, kAddressBase);
            StrPrintfA(query.Data(), kAddressBase, format, link->arg1);
            break;
        }
    }
    // Grows with the query, so a long guild name does not eat into the room for the site:
    // "Game_link:Quest_812" has 19 characters and gives 275.
    const uint32_t size = kAddressBase + StrLenA(query.Data());
    pResize(out, size);
    (*out)[0] = 0;
    OsUrlBuildQuery(OS_URL_KEY_WIKI, query.Data(), size, out->Data());
    return (*out)[0] != 0;
}

void UiWebLinkTipText(const char* address, Array<char>* out) {
    ASSERT(address != nullptr && out != nullptr);
    static const char kScheme[] = "http://";
    // Less the terminator that sizeof counts, which leaves 7.
    const uint32_t schemeLength = sizeof(kScheme) - 1;
    const char* rest = address;
    if (StrLenA(address) >= schemeLength && StrCmpIA(address, kScheme, schemeLength) == 0)
        rest += schemeLength;
    uint32_t n = StrLenA(rest);
    if (UiUrlIsWiki(rest))
        if (const char* slash = std::strchr(rest, '/')) n = static_cast<uint32_t>(slash - rest);
    out->Clear();
    for (uint32_t i = 0; i < n; ++i) out->Append(rest[i]);
    // The terminator is counted as an element, which pUpdateTip relies on when it sizes the wide
    // copy.
    out->Append(0);
}

uint32_t UiCtlWebLink(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "UiCtlWebLink: instance present");
            // Built in place in MemAlloc memory, so destruction has to call the destructor itself
            // and then MemFree; a plain delete would not match.
            auto* c = new (MemAlloc(sizeof(CWebLink), 0, __FILE__, __LINE__)) CWebLink{};
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            c->frame = frame;
            c->linkSet = 1;
            c->link.guildName.SetStep(128);
            const FrameId text = FrCreate(frame, kStyleText, 0, CtlTextBtnProc, 0, nullptr);
            CtlTextBtnMsg73(text, TextEncodeId(kFirstText));
            // The new description starts without a kind, so this counts as a change. A fresh
            // control is thus a working link to page key 4 under text 3 before any set message
            // arrives.
            pSetKind(&c->link, UI_WEBLINK_KIND_PAGE);
            c->link.arg1 = kFirstKey;
            pUpdateTip(c);
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            break;
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CWebLink* c = pGet(msg);
                // The destructor runs first, as it releases the guild name array held inside the
                // block.
                c->~CWebLink();
                MemFree(c);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 0) break;
            if (n->code == CTLTEXTBTN_NOTIFY_CLICKED) pOpen(pGet(msg));
            // Passed on with the button's own word, since the owner of this control is not the
            // button's parent and would not hear it.
            if (n->code == CTLTEXTBTN_NOTIFY_TEXTREADY)
                FrNotifyParent(frame, UI_WEBLINK_NOTIFY_TEXT, n->word1, 0);
            // Notifications of child 0 end here, handled or not; those of other children take the
            // default path above.
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect r{0, 0, m->clientWidth, m->clientHeight};
            MarginsPlace(FrGetChild(frame, 0),
                         MARGINS_LEFT | MARGINS_FILL_HEIGHT | MARGINS_CONSUME_WIDTH, &r, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize s = FrMeasure(FrGetChild(frame, 0), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            // The tall style adds 8 to the height alone: a text measured 16 high reports 24.
            m->size[1] = s.height + (FrTestStyle(frame, kStyleTall) ? 8.0f : 0.0f);
            return 0;
        }
        case FR_MSG_LOCALE_CHANGED:
            // The tip holds a finished address, so it is rebuilt for the new language. A click
            // needs no such care, as it builds its own.
            pUpdateTip(pGet(msg));
            break;
        case UI_WEBLINK_SET_PAGE:
        case UI_WEBLINK_SET_QUEST:
        case UI_WEBLINK_SET_GUILD:
        case UI_WEBLINK_SET_MAP:
        case UI_WEBLINK_SET_SKILL:
        case UI_WEBLINK_SET_PROFESSION: {
            CWebLink* c = pGet(msg);
            const uint32_t v = static_cast<uint32_t>(w);
            // Each case leaves the description complete for its kind, because the shared tip
            // update after the switch builds an address from it.
            switch (msg->msgId) {
                case UI_WEBLINK_SET_PAGE:
                    ASSERTMSG(v >= 1 && v < OS_URL_KEY_COUNT, "UiCtlWebLink: link key");
                    pSetKind(&c->link, UI_WEBLINK_KIND_PAGE);
                    c->link.arg1 = v;
                    break;
                case UI_WEBLINK_SET_QUEST:
                    ASSERTMSG(v < kQuestLimit, "UiCtlWebLink: quest id");
                    pSetKind(&c->link, UI_WEBLINK_KIND_QUEST);
                    c->link.arg1 = v;
                    break;
                case UI_WEBLINK_SET_GUILD: {
                    const auto* name = reinterpret_cast<const char16_t*>(w);
                    // A null and an empty name are treated alike. The former link is dropped too,
                    // so a click logs a line instead of opening the page set before.
                    if (!name || !name[0]) {
                        // A guild the server named with nothing gets no link.
                        LogPrintfA(2, "UiCtlWebLink: a guild link without a name");
                        pSetKind(&c->link, UI_WEBLINK_KIND_NONE);
                        break;
                    }
                    pSetKind(&c->link, UI_WEBLINK_KIND_GUILD);
                    // Needed even after pSetKind: a second guild in a row is no change of kind, so
                    // the old name is still there and the new one would be appended to it. The
                    // terminator added below is what the address builder reads up to.
                    c->link.guildName.Clear();
                    for (const char16_t* p = name; *p; ++p) c->link.guildName.Append(*p);
                    c->link.guildName.Append(0);
                    break;
                }
                case UI_WEBLINK_SET_MAP: {
                    const auto* m = reinterpret_cast<const UiWebLinkMap*>(w);
                    ASSERTMSG(m != nullptr && m->mapId < kMapLimit && m->landArea < 2,
                              "UiCtlWebLink: map link");
                    pSetKind(&c->link, UI_WEBLINK_KIND_MAP);
                    c->link.arg1 = m->mapId;
                    c->link.arg2 = m->landArea;
                    break;
                }
                case UI_WEBLINK_SET_SKILL:
                    ASSERTMSG(v < kSkillLimit, "UiCtlWebLink: skill id");
                    pSetKind(&c->link, UI_WEBLINK_KIND_SKILL);
                    c->link.arg1 = v;
                    break;
                default:
                    ASSERTMSG(v < kProfessionLimit, "UiCtlWebLink: profession");
                    pSetKind(&c->link, UI_WEBLINK_KIND_PROFESSION);
                    c->link.arg1 = v;
                    break;
            }
            pUpdateTip(c);
            return 0;
        }
        case UI_WEBLINK_GET_TEXT:
            pCopyText(frame, reinterpret_cast<Array<char16_t>*>(l));
            return 0;
        case UI_WEBLINK_GET_SET: {
            auto* out = reinterpret_cast<uint32_t*>(l);
            ASSERTMSG(out != nullptr, "UiCtlWebLink: no out word");
            *out = pGet(msg)->linkSet;
            return 0;
        }
        case UI_WEBLINK_SET_TEXT:
            // Text and link are independent: the set messages for a link leave the old caption, so
            // an owner that changes the link sends the matching text as well.
            CtlTextBtnMsg73(FrGetChild(frame, 0), reinterpret_cast<EncodedText>(w));
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
