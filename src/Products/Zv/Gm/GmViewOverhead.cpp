// The game view's overhead texts: the agent views' and the chat's events
// create, update and destroy name plates, speech bubbles and floats as the
// view's children (kind base + agent id), and once a frame the overlap pass
// places them through the camera. The friend and guild reports feed the
// timed person notices, which the same frame step advances. The build
// template events open and close the template rows of the window table.
#include <cstring>

#include "Base/rtl/Log.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmAnim.h"
#include "Products/Zv/Gm/GmPerson.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Av/AvApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstMission.h"
#include "client/game/CommCli.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"

namespace {

// Answers events about agents by creating, updating and destroying child frames of the view, and
// turns world points into projected ones. GmViewOverheadEvents lists the subscribed events and
// GmViewOverheadEvent dispatches them. Most overhead records arrive as an array of words with its
// length in the second parameter, which pWords checks before they are read. A child's id is made
// from a kind (1 floats, 2 bubbles, 3 name plates, 4 party markers) and the agent, so frames are
// found again by id and no list is kept here. Descriptors are locals passed by address.
constexpr float kFarPlane = 48000.0f;
// Given to floats, bubbles and party markers; name plates are created without it.
constexpr int32_t kSortKey = -7;
constexpr uint32_t kNameStyle = 256;
constexpr uint32_t kSpeechMs = 3000;
constexpr uint32_t kMapFlagNoSpeech = 0x40000;

// An overhead event's record: words of pointer size, its texts are addresses.
struct OverheadWords {
    // The array belongs to the sender; this struct just points at it.
    const FrWord* w;
    explicit operator bool() const { return w != nullptr; }
    // Cuts a word to 32 bits, which suits ids and numbers. A text is an address and has to be read
    // through Text, or its upper half would be lost on a 64-bit build.
    uint32_t operator[](size_t i) const { return static_cast<uint32_t>(w[i]); }
    EncodedText Text(size_t i) const { return reinterpret_cast<EncodedText>(w[i]); }
};

void pDestroyAll(FrameId view, uint32_t childId) {
    // The id is 0 when the kind and agent give no valid child, and then there is nothing to look
    // for. The loop is needed because several floats can share one id; it ends because each
    // destroyed child drops out of the lookup.
    if (!childId) return;
    while (const FrameId c = FrGetChild(view, childId)) FrDestroy(c);
}

FrameId pCreate(FrameId view, uint32_t kind, uint32_t agent, FrameProc proc, const void* desc,
                uint32_t style, bool sorted) {
    const uint32_t id = GmViewOverheadChildId(kind, agent);
    if (!id) return 0;
    // The descriptor is the caller's local, so its address holds just until the creating call
    // returns.
    const FrameId f = FrCreate(view, style, id, proc, reinterpret_cast<FrWord>(desc), nullptr);
    if (f && sorted && FrIsValid(f)) FrSetZOrder(f, kSortKey);
    return f;
}

// Speech shows as a bubble except on maps of instance type 1 that hide it.
bool pSpeechShown() {
    return !(MsCliGetInstanceType() == 1 && (MsCliGetMapFlags() & kMapFlagNoSpeech));
}

void pBubble(FrameId view, uint32_t agent, EncodedText text, uint32_t lifetime, uint32_t shorten) {
    // Without a text the function leaves before the destroy below, so a bubble already showing
    // stays.
    if (!text || !GmViewOverheadChildId(2, agent)) return;
    // An agent has one bubble at a time: the new line replaces the old one instead of stacking on
    // it.
    pDestroyAll(view, GmViewOverheadChildId(2, agent));
    const AtMonologDesc d{agent, text, lifetime, shorten};
    pCreate(view, 2, agent, AtMonologProc, &d, 0, true);
}

// The template rows: 46 + command, 46 equipment code, 47 skills code, 48 and
// 49 load, 50 manager, 51 and 52 save.
constexpr uint32_t kRowTemplateFirst = 46, kTemplateCommands = 7;

bool pTemplateOpen(FrameId view, uint32_t row) {
    return FrGetChild(view, row + GM_VIEW_WINDOW_FIRST) != 0;
}

void pTemplateEvent(FrameId view, uint32_t event, FrWord w, FrWord l) {
    const uint32_t command = static_cast<uint32_t>(w);
    // Load and save hand this pair to the window they open: which of the two windows was asked
    // for, and the agent. It lives on the stack, so its address is good for the length of the
    // call.
    const uint32_t record[2] = {static_cast<uint32_t>(w), static_cast<uint32_t>(l)};
    const FrWord param = reinterpret_cast<FrWord>(record);
    switch (event) {
        case GM_EVENT_TEMPLATE_CLOSE:
        case GM_EVENT_TEMPLATE_IS_OPEN: {
            // Seven commands exist, 0 to 6, for rows 46 to 52. A larger one would reach rows that
            // are not template windows.
            if (command >= kTemplateCommands) {
                LogPrintfA(kLogError, "GmView: no template window of command %u", command);
                return;
            }
            const uint32_t row = kRowTemplateFirst + command;
            if (event == GM_EVENT_TEMPLATE_CLOSE)
                GmViewWindowSet(view, row, false, 0);
            else if (l)
                *reinterpret_cast<uint32_t*>(l) = pTemplateOpen(view, row) ? 1u : 0u;
            return;
        }
        case GM_EVENT_TEMPLATE_LOAD:
        case GM_EVENT_TEMPLATE_SAVE: {
            // Templates are not loaded in instance type 1; saving is still possible there.
            if (event == GM_EVENT_TEMPLATE_LOAD && MsCliGetInstanceType() == 1) return;
            const uint32_t first = event == GM_EVENT_TEMPLATE_LOAD ? 48 : 51;
            // A non-zero first parameter picks the first window of the pair. A save request with 1
            // gives row 51, one with 0 gives row 52.
            const uint32_t row = w ? first : first + 1;
            // A window that is already open is left as it is and does not get the new record.
            if (!pTemplateOpen(view, row)) GmViewWindowSet(view, row, true, param);
            return;
        }
        case GM_EVENT_TEMPLATE_MANAGE:
            if (!pTemplateOpen(view, 50)) GmViewWindowSet(view, 50, true, w);
            return;
        case GM_EVENT_TEMPLATE_CODE: {
            // The record {agent, skills flag, ...}: the skills code window (row
            // 47) for 0, the equipment one (row 46) for 1, opened afresh.
            const auto* words = reinterpret_cast<const uint32_t*>(w);
            if (!words) return;
            const uint32_t row = words[1] ? 46 : 47;
            // Unlike the load and save rows, an open code window is closed first, so the new one
            // starts from the new record.
            GmViewWindowSet(view, row, false, 0);
            GmViewWindowSet(view, row, true, w);
            return;
        }
        default:
            return;
    }
}

// Party markers show in outposts whose map allows them.
bool pMarkersApply() {
    if (MsCliGetInstanceType() != 0) return false;
    const uint32_t type = MsCliGetMapType();
    // Either of the two flag bits is enough to rule the markers out.
    if (type == 19 || type == 13 || (MsCliGetMapFlags() & 0x80010)) return false;
    const uint32_t map = MsCliGetMapId();
    // The map id is checked against the table size before the lookup. A map with no row is allowed
    // its markers.
    const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    return !row || row[1] != 1;
}

bool pWords(OverheadWords w, FrWord count, uint32_t need, uint32_t event) {
    // A record longer than needed is accepted. A null or short one is logged, and the caller then
    // reads none of its words.
    if (w && count >= need) return true;
    LogPrintfA(kLogError, "GmView: overhead event 0x%x with %u of %u words is ignored", event,
               static_cast<uint32_t>(count), need);
    return false;
}

}  // namespace

void GmViewPartyMarker(FrameId view, uint32_t player) {
    // On a map without markers this returns before the destroy, so the call does not clear
    // existing ones there.
    if (!pMarkersApply()) return;
    const uint32_t agent = CharCliPlayerGetAgentId(player);
    if (!agent || !GmViewOverheadChildId(4, agent)) return;
    // The old marker goes before the new one is judged, so a player who no longer qualifies ends
    // up without a marker.
    pDestroyAll(view, GmViewOverheadChildId(4, agent));
    const CharCliPlayerRow* row = CharCliPlayerGetRow(player);
    // The row must still name the same agent. The controlled player gets no marker over their own
    // character.
    if (!AvIsAgentValid(agent) || !row || row->agentId != agent ||
        player == CharCliGetControlledPlayerId())
        return;
    // The row's second word selects the colour here and is also passed on in the descriptor.
    const uint32_t colour = row->words[1] == 1 ? 0xFFFFFFFFu : 0xFF00FFFFu;
    AtPartyDesc d{player, row->words[1], {}};
    std::memcpy(d.color, &colour, 4);
    pCreate(view, 4, agent, AtPartyProc, &d, kNameStyle, true);
}

void GmViewPartyMarkersAll(FrameId view) {
    // Each call below tests this again; asking first saves the walk over all players where no
    // marker could result.
    if (!pMarkersApply()) return;
    uint32_t cursor = 0, player = 0;
    while (CharCliPlayerNextRow(&cursor, &player)) GmViewPartyMarker(view, player);
}

const uint32_t* GmViewOverheadEvents(uint32_t* count) {
    // The array is static, so the returned pointer stays valid. An event handled in
    // GmViewOverheadEvent but absent from this list has to be sent to the view directly, as the
    // animation report is.
    static const uint32_t kEvents[] = {
        GM_EVENT_FLOAT_TEXT,       GM_EVENT_FLOAT_TEXT_END,
        GM_EVENT_FLOAT_NUMBER,     GM_EVENT_FLOAT_NUMBER_END,
        GM_EVENT_MODEL_TEXT,       GM_EVENT_MODEL_TEXT_END,
        GM_EVENT_SPEECH,           GM_EVENT_SPEECH_END,
        GM_EVENT_NAME_SHOW,        GM_EVENT_NAME_HIDE,
        GM_EVENT_NAME_CHANGE,      GM_EVENT_SPEECH_LINE,
        COMM_EVENT_PLAYER_LINE,    FRIEND_EVENT_CHANGED,
        GU_EVENT_MEMBER_CHANGED,   GM_EVENT_TEMPLATE_CLOSE,
        GM_EVENT_TEMPLATE_IS_OPEN, GM_EVENT_TEMPLATE_LOAD,
        GM_EVENT_TEMPLATE_MANAGE,  GM_EVENT_TEMPLATE_SAVE,
        GM_EVENT_TEMPLATE_CODE,    AV_EVENT_CHAR_VIEW_CREATED,
        GM_EVENT_PARTY_MARKER,
    };
    *count = sizeof kEvents / sizeof kEvents[0];
    return kEvents;
}

// Returns true for each event handled here, even when its record was bad and ignored, and false
// for an unknown one.
bool GmViewOverheadEvent(FrameId view, uint32_t event, FrWord w, FrWord l) {
    // This just reinterprets the parameter. Some events carry a struct, a plain number or an agent
    // id in it instead, so the words may be read after pWords has passed and not before.
    const OverheadWords words{reinterpret_cast<const FrWord*>(w)};
    switch (event) {
        case GM_EVENT_FLOAT_TEXT: {
            if (!pWords(words, l, 6, event)) return true;
            AtFloatDesc d{words[0], words[1], words.Text(2), {}, words[4], words[5]};
            const uint32_t color = words[3];
            std::memcpy(d.color, &color, 4);
            // Floats are added without destroying earlier ones, so several can hang over one agent
            // under the same id.
            pCreate(view, 1, d.agent, AtFloatProc, &d, 0, true);
            return true;
        }
        case GM_EVENT_FLOAT_NUMBER: {
            if (!pWords(words, l, 10, event)) return true;
            // The last word is signed, so a negative number sent as a large 32-bit value comes
            // back negative.
            const AtModelNumberDesc d{
                words[0], words[1], words.Text(2), words[3], words[4],
                words[5], words[6], words[7],      words[8], static_cast<int32_t>(words[9])};
            pCreate(view, 1, d.agent, AtModelNumberProc, &d, 0, true);
            return true;
        }
        case GM_EVENT_MODEL_TEXT: {
            if (!pWords(words, l, 9, event)) return true;
            const AtModelTextDesc d{words[0], words[1], words.Text(2),
                                    words[3], words[4], {words[5], words[6], words[7]},
                                    words[8]};
            pCreate(view, 1, d.agent, AtModelTextProc, &d, 0, true);
            return true;
        }
        case GM_EVENT_FLOAT_TEXT_END:
        case GM_EVENT_FLOAT_NUMBER_END:
        case GM_EVENT_MODEL_TEXT_END:
            // Float texts, numbers and model texts share kind 1, so any of the three end events
            // removes all floats of the agent.
            if (pWords(words, l, 1, event)) pDestroyAll(view, GmViewOverheadChildId(1, words[0]));
            return true;
        case GM_EVENT_SPEECH:
            // {agent, text, lifetime, shorten}
            if (pWords(words, l, 4, event))
                pBubble(view, words[0], words.Text(1), words[2], words[3]);
            return true;
        case GM_EVENT_SPEECH_END:
            if (pWords(words, l, 1, event)) pDestroyAll(view, GmViewOverheadChildId(2, words[0]));
            return true;
        case GM_EVENT_NAME_SHOW: {
            if (!pWords(words, l, 11, event)) return true;
            const AtNameDesc d = AtNameDescFromWords(words.w);
            // A record without a name is ignored before the old plate is destroyed.
            if (!d.name) return true;
            pDestroyAll(view, GmViewOverheadChildId(3, d.agent));
            pCreate(view, 3, d.agent, AtNameProc, &d, kNameStyle, false);
            return true;
        }
        case GM_EVENT_NAME_HIDE:
            if (pWords(words, l, 1, event)) pDestroyAll(view, GmViewOverheadChildId(3, words[0]));
            return true;
        case GM_EVENT_NAME_CHANGE: {
            if (!pWords(words, l, 11, event)) return true;
            const AtNameDesc d = AtNameDescFromWords(words.w);
            const uint32_t id = GmViewOverheadChildId(3, d.agent);
            if (!d.name || !id) return true;
            // The existing plate is updated in place and keeps its frame. If the agent has no
            // plate, none is created.
            if (const FrameId plate = FrGetChild(view, id))
                FrSendMsg(plate, AT_EVENT_NAME_UPDATE, reinterpret_cast<FrWord>(&d), 0);
            return true;
        }
        case GM_EVENT_SPEECH_LINE:
            // {kind, text, ., agent, silent}
            if (pWords(words, l, 5, event) && words[4] == 0 && (words[0] == 1 || words[0] == 11) &&
                pSpeechShown())
                pBubble(view, words[3], words.Text(1), kSpeechMs, 0);
            return true;
        case COMM_EVENT_PLAYER_LINE: {
            const auto* line = reinterpret_cast<const CommCliPlayerLine*>(w);
            // Lines on other channels get no bubble, nor do lines where the instance and map hide
            // speech.
            if (!line || !(line->channel == 1 || line->channel == 3 || line->channel == 11) ||
                !pSpeechShown())
                return true;
            // A speaker without an agent has nothing to hang a bubble on. These bubbles set the
            // shorten flag, while the speech lines above leave it at 0.
            if (const uint32_t agent = CharCliPlayerGetAgentId(line->playerId))
                pBubble(view, agent, line->text, kSpeechMs, 1);
            return true;
        }
        case FRIEND_EVENT_CHANGED:
            GmPersonFriendChanged(reinterpret_cast<const FriendChange*>(w));
            return true;
        case GU_EVENT_MEMBER_CHANGED:
            GmPersonGuildMemberChanged(reinterpret_cast<const GuCliMemberChange*>(w));
            return true;
        case GM_EVENT_TEMPLATE_CLOSE:
        case GM_EVENT_TEMPLATE_IS_OPEN:
        case GM_EVENT_TEMPLATE_LOAD:
        case GM_EVENT_TEMPLATE_MANAGE:
        case GM_EVENT_TEMPLATE_SAVE:
        case GM_EVENT_TEMPLATE_CODE:
            pTemplateEvent(view, event, w, l);
            return true;
        case AV_EVENT_CHAR_VIEW_CREATED:
            // A new character view: its player's marker is rebuilt.
            if (const uint32_t player = AvGetPlayerNumber(static_cast<uint32_t>(w)))
                GmViewPartyMarker(view, player);
            return true;
        case GM_EVENT_PARTY_MARKER:
            GmViewPartyMarker(view, static_cast<uint32_t>(w));
            return true;
        case GM_EVENT_ANIM_REPORT: {
            // Sent to the view, not subscribed: the monitor is made on its first report.
            FrameId monitor = FrGetChild(view, GM_VIEW_CHILD_ANIM);
            // Later reports find the monitor by its child id, so it is created again just if it
            // has gone.
            if (!monitor) {
                monitor = FrCreate(view, 0, GM_VIEW_CHILD_ANIM, GmAnimProc, 0, u"AnimMonitor");
                FrSetForm(view, u"GmView");
            }
            if (monitor) FrSendMsg(monitor, GM_EVENT_ANIM_REPORT, w, l);
            return true;
        }
        default:
            return false;
    }
}

void GmViewOverheadFrame(FrameId, float elapsed) {
    AtAvoidUpdate(elapsed);
    // The person notices advance while their module exists; the overlap pass runs on each frame
    // step.
    if (GmPersonExists()) GmPersonUpdate(elapsed);
}

// Replaces the world point with its projected position, in place. A missing or invalid view or an
// unusable camera gives the zero point, which a caller cannot tell from a projected point that
// happens to be zero.
void GmViewProjectPoint(FrameId view, Vector3* p) {
    const GmViewCamera& c = GmViewGetCamera();
    // An eye that coincides with the point looked at has no viewing direction, so no view matrix
    // can be built from it.
    const bool placed = c.eye.x != c.lookAt.x || c.eye.y != c.lookAt.y || c.eye.z != c.lookAt.z;
    // Written as a negated comparison so that a NaN field of view is refused along with zero and
    // negative ones.
    if (!view || !FrIsValid(view) || !(c.fov > 0) || !placed) {
        *p = {0, 0, 0};
        return;
    }
    // The up vector has a negative z, so height grows towards smaller z in this world.
    const Vector3 up{0, 0, -1};
    // Both depths are noted before FrSetPerspective and the push, so that whatever they add can be
    // taken off again at the end.
    const uint32_t viewMarks = GrTransGetMarkCount(GR_STACK_VIEW);
    const uint32_t projMarks = GrTransGetMarkCount(GR_STACK_PROJECTION);
    FrSetPerspective(view, c.fov, kFarPlane);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &c.eye, &c.lookAt, &up);
    // The order matters: the view matrix brings the point into camera space, and the projection
    // works on that result.
    GrTransTransformPoints(GR_STACK_VIEW, 0, 1, p);
    GrTransTransformPoints(GR_STACK_PROJECTION, 0, 1, p);
    for (uint32_t stack : {uint32_t{GR_STACK_VIEW}, uint32_t{GR_STACK_PROJECTION}}) {
        const uint32_t marks = stack == GR_STACK_VIEW ? viewMarks : projMarks;
        const uint32_t now = GrTransGetMarkCount(stack);
        // Pops just what was added. If a stack held 3 marks before and 4 now, one is popped; if
        // the count is unchanged, the stack is left alone.
        if (now > marks) GrTransPop(stack, now - marks);
    }
}
