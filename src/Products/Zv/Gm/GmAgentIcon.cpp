// The agent label: profession line and name line.
#include "Products/Zv/Gm/GmAgentIcon.h"

#include <map>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvStatus.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliNames.h"
#include "client/game/ConstChar.h"
#include "client/game/GdCli.h"
#include "client/game/ItemName.h"

namespace {

// Shows an agent or player as a label with a profession line and a name line. Each label frame has
// a record in a shared map, made on creation and erased on destruction. A show message clears the
// label, stores the new subject and refreshes both lines; later events refresh a line only when
// they name the stored agent. Messages can also write a line's text directly, without changing the
// stored subject. GmAgentIconTag gives the profession text to callers that have no label, through
// the same formatter.
constexpr uint32_t kLineStyle = 0x0B00;
constexpr uint32_t kTextEmpty = 1, kTextLevel = 705, kTextOne = 825, kTextTwo = 826;
// The plain-text format: its one string parameter as it stands.
constexpr uint32_t kTextPlain = 8;
constexpr uint32_t kTypeCharacter = 219, kTypeGadget = 512, kTypeItem = 1024;
// Set by GM_ICON_ENABLE with 0. Both refresh functions return early while it is set, and pReset
// clears it, so showing a new subject also ends the freeze.
constexpr uint32_t kFrozen = 1;

// The player is 0 when the label was given an agent directly. The style is read once, on creation,
// and outlives pReset.
struct Icon {
    uint32_t agent = 0, player = 0, flags = 0, style = 0;
};
// Map entries keep their address when others are added or erased, so a pointer to one label's
// record survives changes to other labels.
std::map<FrameId, Icon>& pIcons() {
    static std::map<FrameId, Icon> m;
    return m;
}

// A player or the style flag settles it without asking for the agent's type.
bool pIsCharacter(const Icon& c) {
    return c.player || (c.style & GM_ICON_CHARACTER) || AvGetType(c.agent) == kTypeCharacter;
}

// A label created without a name line has no such child, and the text is then dropped.
void pSetLine(FrameId f, uint32_t child, EncodedText text) {
    if (const FrameId line = FrGetChild(f, child)) CtlTextMlSetText(line, text);
}

// The profession line into `out`: short names and level, or the empty text.
const char16_t* pFormatProfession(Array<char16_t>& out, uint32_t primary, uint32_t secondary,
                                  int32_t level) {
    // The nested names need buffers of their own: the encoder's is shared.
    Array<char16_t> first, second;
    const uint32_t id = GmAgentIconProfessionText(primary, secondary, level);
    // Only -1 stands for no level; a level of 0 is still shown. The one-name and two-name formats
    // are used with and without a level, and the number parameter is simply left out in the second
    // case.
    const bool withLevel = level != -1;
    if (id == kTextTwo) {
        const char16_t* a = TextBufSetId(first, ConstCharGetProfessionShortName(primary));
        const char16_t* b = TextBufSetId(second, ConstCharGetProfessionShortName(secondary));
        return withLevel ? TextBufSetFmt(out, id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_TEXT2, b,
                                         TEXT_PARAM_NUM1, uint32_t(level), TEXT_PARAM_END)
                         : TextBufSetFmt(out, id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_TEXT2, b,
                                         TEXT_PARAM_END);
    }
    if (id == kTextOne) {
        const char16_t* a = TextBufSetId(first, ConstCharGetProfessionShortName(primary));
        return withLevel ? TextBufSetFmt(out, id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_NUM1,
                                         uint32_t(level), TEXT_PARAM_END)
                         : TextBufSetFmt(out, id, TEXT_PARAM_TEXT1, a, TEXT_PARAM_END);
    }
    if (id == kTextLevel)
        return TextBufSetFmt(out, id, TEXT_PARAM_NUM1, uint32_t(level), TEXT_PARAM_END);
    // Reached for kTextEmpty alone, as the other three ids have returned above.
    return TextBufSetId(out, kTextEmpty);
}

void pSetProfession(FrameId f, uint32_t primary, uint32_t secondary, int32_t level) {
    Array<char16_t> text;
    pSetLine(f, GM_ICON_CHILD_PROFESSION, pFormatProfession(text, primary, secondary, level));
}

// Subjects that are not characters get a blank line, so nothing stays behind from earlier text.
void pRefreshProfession(FrameId f, const Icon& c) {
    if (c.flags & kFrozen) return;
    if (!c.agent || !pIsCharacter(c)) {
        pSetLine(f, GM_ICON_CHILD_PROFESSION, TextEncodeId(kTextEmpty));
        return;
    }
    // The -1 travels through pSetProfession to the formatter, which then omits the number.
    const int32_t level = (c.style & GM_ICON_NO_LEVEL) ? -1 : int32_t(AvGetLevel(c.agent));
    uint32_t primary = 0, secondary = 0;
    AvGetProfessions(c.agent, &primary, &secondary);
    pSetProfession(f, primary, secondary, level);
}

// A player id takes precedence over the agent, so a player's name can be shown even when its agent
// id is 0. Without a player, characters, gadgets and items each have their own source, and other
// types get no name.
void pRefreshName(FrameId f, const Icon& c) {
    if ((c.flags & kFrozen) || !FrGetChild(f, GM_ICON_CHILD_NAME)) return;
    EncodedText name = nullptr;
    // Player and character names are plain strings: the label shows them in
    // the plain-text format, not as encoded texts of their own.
    const char16_t* plain = nullptr;
    if (c.player) {
        plain = CharCliPlayerGetNameString(c.player);
    } else if (!c.agent) {
        return;
    } else if (pIsCharacter(c)) {
        plain = CharCliAgentGetName(c.agent);
    } else {
        const uint32_t type = AvGetType(c.agent);
        if (type == kTypeGadget)
            name = GdCliGadgetGetName(c.agent);
        else if (type == kTypeItem)
            name = ItCliItemGetName(AvGetItemId(c.agent), 255, 0);
    }
    if (plain && plain[0]) name = TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, plain, TEXT_PARAM_END);
    // A missing or empty name leaves the line as it is: blank right after pReset, otherwise the
    // name shown before.
    if (name && name[0]) pSetLine(f, GM_ICON_CHILD_NAME, name);
}

void pRefresh(FrameId f, const Icon& c) {
    pRefreshProfession(f, c);
    pRefreshName(f, c);
}

// Blanks both lines at once, because pRefreshName writes nothing when the new subject has no name
// yet, and the old name would stay.
void pReset(FrameId f, Icon& c) {
    c.agent = c.player = c.flags = 0;
    pSetLine(f, GM_ICON_CHILD_NAME, TextEncodeId(kTextEmpty));
    pSetLine(f, GM_ICON_CHILD_PROFESSION, TextEncodeId(kTextEmpty));
}

void pBoth(FrameId f, uint32_t msg, FrWord w) {
    for (uint32_t child : {GM_ICON_CHILD_NAME, GM_ICON_CHILD_PROFESSION})
        if (const FrameId line = FrGetChild(f, child)) FrSendMsg(line, msg, w, 0);
}

}  // namespace

// The secondary profession is tested first, so it selects the two-name format whatever the primary
// is. With neither, level 20 gives kTextLevel and -1 gives kTextEmpty.
uint32_t GmAgentIconProfessionText(uint32_t primary, uint32_t secondary, int32_t level) {
    if (secondary) return kTextTwo;
    if (primary) return kTextOne;
    return level != -1 ? kTextLevel : kTextEmpty;
}

// There is no label style to consult here, so the level is always included. The caller supplies
// the buffer for the text.
const char16_t* GmAgentIconTag(uint32_t agentId, Array<char16_t>& buffer) {
    uint32_t primary = 0, secondary = 0;
    AvGetProfessions(agentId, &primary, &secondary);
    return pFormatProfession(buffer, primary, secondary, int32_t(AvGetLevel(agentId)));
}

uint32_t GmAgentIconCtl(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    // Looked up before the switch, so c is null while the frame is being created; that case works
    // on its own reference to the new entry.
    auto it = pIcons().find(f);
    Icon* c = it == pIcons().end() ? nullptr : &it->second;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            Icon& n = pIcons()[f];
            n = Icon{};
            n.style = FrTestStyle(
                f, GM_ICON_NO_LEVEL | GM_ICON_NO_NAME | GM_ICON_FAINT | GM_ICON_CHARACTER);
            for (uint32_t child : {GM_ICON_CHILD_PROFESSION, GM_ICON_CHILD_NAME}) {
                // A label without a name line also skips the name event below, as it would have
                // nothing to update.
                if (child == GM_ICON_CHILD_NAME && (n.style & GM_ICON_NO_NAME)) continue;
                const FrameId line = FrCreate(f, kLineStyle, child, CtlTextMlProc, 0, nullptr);
                FrSendMsg(line, CTLTEXTML_SETRUNFLAGS, 16, 0);
                FrSetMouseFlags(line, 0, ~0u);
            }
            if (n.style & GM_ICON_FAINT) FrSetAlpha(f, 0.5f);
            FrSubscribe(f, AV_EVENT_CHAR_VIEW_CREATED);
            FrSubscribe(f, AV_EVENT_LEVEL);
            FrSubscribe(f, AV_EVENT_PROFESSIONS);
            if (!(n.style & GM_ICON_NO_NAME)) FrSubscribe(f, GM_EVENT_AGENT_NAME);
            FrSetMouseFlags(f, 0, ~0u);
            return 0;
        }
        case FR_MSG_DESTROY:
            // This ends the record c points to, so nothing after it may use c.
            pIcons().erase(f);
            return FrDefProc(msg, w, l);
        case GM_ICON_SHOW_AGENT:
        case GM_ICON_SHOW_PLAYER:
            if (!c) return 0;
            // Runs even when w is 0, which makes a show message with 0 the way to empty a label.
            pReset(f, *c);
            if (w) {
                if (msg->msgId == GM_ICON_SHOW_PLAYER) {
                    c->player = uint32_t(w);
                    c->agent = CharCliPlayerGetAgentId(c->player);
                } else {
                    c->agent = uint32_t(w);
                }
                pRefresh(f, *c);
            }
            return 0;
        case GM_ICON_SET_COLOUR:
            pBoth(f, CTLTEXTML_SETTEXTCOLOR, w);
            return 0;
        case GM_ICON_SET_RUN_FLAGS:
            pBoth(f, CTLTEXTML_SETRUNFLAGS, w);
            return 0;
        case GM_ICON_ENABLE:
            if (!c) return 0;
            if (!w) {
                c->flags |= kFrozen;
            } else if (c->flags & kFrozen) {
                // The flag must be cleared before the refresh, which would otherwise return at
                // once. The refresh catches up on events ignored during the freeze; enabling a
                // label that is not frozen does nothing.
                c->flags &= ~kFrozen;
                pRefresh(f, *c);
            }
            return 0;
        case GM_ICON_SET_NAME:
            // Written even while the label is frozen. On one that is not, the next refresh that
            // finds a name replaces it.
            pSetLine(f, GM_ICON_CHILD_NAME, reinterpret_cast<EncodedText>(w));
            return 0;
        case GM_ICON_SET_PROFESSION:
            if (const auto* p = reinterpret_cast<const GmIconProfession*>(w))
                pSetProfession(f, p->primary, p->secondary, p->level);
            return 0;
        case AV_EVENT_CHAR_VIEW_CREATED:
            // Here the word is the agent id itself, whereas the events below pass a pointer to
            // words that start with the id.
            if (c && c->agent && uint32_t(w) == c->agent) pRefresh(f, *c);
            return 0;
        case AV_EVENT_LEVEL:
        case AV_EVENT_PROFESSIONS:
        case GM_EVENT_AGENT_NAME: {
            const auto* words = reinterpret_cast<const uint32_t*>(w);
            if (!c || !c->agent || !words || words[0] != c->agent) return 0;
            if (msg->msgId == GM_EVENT_AGENT_NAME)
                pRefreshName(f, *c);
            else
                pRefreshProfession(f, *c);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            // The same rectangle serves both lines, so the profession must be placed first: the
            // name gets what is left after it and a gap of 6.
            FrameRect r{0, -1, m->clientWidth, m->clientHeight - 1};
            const uint32_t flags = MARGINS_LEFT | MARGINS_CENTRE | MARGINS_CONSUME_WIDTH;
            const FrameId prof = FrGetChild(f, GM_ICON_CHILD_PROFESSION);
            if (prof && FrIsVisible(prof)) {
                MarginsPlace(prof, flags, &r, nullptr);
                r.left += 6;
            }
            const FrameId name = FrGetChild(f, GM_ICON_CHILD_NAME);
            if (name && FrIsVisible(name)) MarginsPlace(name, flags, &r, nullptr);
            return 0;
        }
        // Widths add up and the taller line sets the height: a 30 x 12 profession and a 50 x 14
        // name give 86 x 14. The gap of 6 belongs to the profession, so it counts even without a
        // visible name, and a hidden line adds nothing.
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            float width = 0, height = 0;
            const FrameId prof = FrGetChild(f, GM_ICON_CHILD_PROFESSION);
            if (prof && FrIsVisible(prof)) {
                const FrSize s = FrMeasure(prof, FrSize{m->maxWidth, m->maxHeight});
                width += s.width + 6;
                height = s.height;
            }
            const FrameId name = FrGetChild(f, GM_ICON_CHILD_NAME);
            if (name && FrIsVisible(name)) {
                const FrSize s = FrMeasure(name, FrSize{m->maxWidth, m->maxHeight});
                width += s.width;
                if (s.height > height) height = s.height;
            }
            m->size[0] = width;
            m->size[1] = height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
