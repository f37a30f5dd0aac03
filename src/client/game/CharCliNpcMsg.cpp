/*
 * Receives the dialogue, speech, announcement and vote messages and passes them on as broadcasts.
 * Each handler reads all its fields first, answers 0 if the reader ran short, logs and ignores bad
 * values with answer 1, and only then changes state and broadcasts. A finished dialogue text sets
 * the speaker, and options are accepted only while a speaker is set, so the text has to come
 * before its options. The shared State owns the strings that dialogue, announcement and vote
 * broadcasts point to; a spoken line instead travels inside a deferred call.
 */
#include "client/game/CharCliNpcMsg.h"

#include <deque>
#include <iterator>
#include <string>

#include "Base/rtl/ByteIo.h"
#include "Engine/Agent/Agent.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMsgRead.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/GameMsgCodes.h"

namespace ICharNpcMsg {

// The handlers read in the order of these definitions, so a field added or moved here must be
// changed in its handler too.
constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgDef kText[] = {GAME_MSG_NPC_DIALOGUE_TEXT, U32, U32,
                            MsgField(MSG_FIELD_STRING, CHAR_DIALOGUE_CHUNK_CHARS, 1)};
constexpr MsgDef kOption[] = {GAME_MSG_NPC_DIALOGUE_OPTION, U32, U32, U32,
                              MsgField(MSG_FIELD_STRING, CHAR_DIALOGUE_OPTION_CHARS, 1)};

constexpr MsgDef kSpeech[] = {GAME_MSG_AGENT_SPEAKS, U32, U32,
                              MsgField(MSG_FIELD_STRING, CHAR_SPEECH_NAME_CHARS, 1),
                              MsgField(MSG_FIELD_STRING, CHAR_SPEECH_TEXT_CHARS, 1)};
constexpr MsgDef kAnnouncement[] = {GAME_MSG_ANNOUNCEMENT,
                                    MsgField(MSG_FIELD_STRING, CHAR_SPEECH_TEXT_CHARS, 1)};
constexpr MsgDef kVote[] = {GAME_MSG_VOTE, U32,
                            MsgField(MSG_FIELD_STRING, CHAR_VOTE_SUBJECT_CHARS, 1)};

// Gathering is kept apart from the shown text, so the open dialogue stays readable while chunks of
// the next one arrive.
struct State {
    // 0 means that no text is in progress; the text handler refuses agent 0, so it cannot be
    // mistaken for a speaker.
    uint32_t collecting = 0;  // the agent whose chunks are gathering
    std::u16string gathering;
    uint32_t speaker = 0;  // the dialogue shown
    std::u16string text;
    // A deque, because adding at its end does not move the strings already there: the text
    // pointers handed out with earlier options stay good. A vector could move them as it grows.
    std::deque<std::u16string> options;  // the option texts stay while it is shown
    std::u16string announcement;         // the one shown
    std::u16string voteSubject;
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

// Adds one chunk to the gathering text and, when no more follow, makes that text the open dialogue
// and broadcasts it.
uint32_t pOnText(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kText);
    const uint32_t agent = in.U32(), more = in.U32();
    std::u16string chunk;
    const bool ended = CharCliMsgReadText(in, CHAR_DIALOGUE_CHUNK_CHARS, &chunk);
    if (!in.Ok()) return 0;
    if (agent == 0 || !AgAgentIsValid(agent)) return CharCliMsgIgnore(m[0], "speaker", agent);
    if (more > 1) return CharCliMsgIgnore(m[0], "more", more);
    if (!ended) return CharCliMsgIgnore(m[0], "a chunk without its terminator of agent", agent);
    State& s = pS();
    // Chunks of another speaker start a new text.
    if (s.collecting != agent) s.gathering.clear();
    s.collecting = agent;
    // Checked before the append. A chunk brings at most 255 characters, so 16 full ones make 4080;
    // a further chunk of 16 just reaches 4096, and one of 17 drops the whole gathered text. The
    // dialogue already shown is not touched.
    if (s.gathering.size() + chunk.size() > CHAR_DIALOGUE_TEXT_MAX) {
        s.collecting = 0;
        s.gathering.clear();
        return CharCliMsgIgnore(m[0], "a text past its length of agent", agent);
    }
    s.gathering += chunk;
    if (more) return 1;
    s.collecting = 0;
    // The old text lands in the gathering buffer and is cleared there. From here on, pointers to
    // the previous text and its options are no longer valid.
    s.text.swap(s.gathering);
    s.gathering.clear();
    s.options.clear();
    // An empty text closes the dialogue: with speaker 0, later options are refused. The broadcast
    // below still names the agent.
    s.speaker = s.text.empty() ? 0 : agent;
    // The record lives only for the broadcast; the text it points to stays until the next finished
    // text or the shutdown.
    const uintptr_t rec[] = {1, agent, reinterpret_cast<uintptr_t>(s.text.c_str())};
    CharCliBroadcast(CHAR_EVENT_DIALOGUE, reinterpret_cast<uintptr_t>(rec));
    return 1;
}

uint32_t pOnOption(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kOption);
    const uint32_t kind = in.U32(), value = in.U32(), extra = in.U32();
    std::u16string text;
    const bool ended = CharCliMsgReadText(in, CHAR_DIALOGUE_OPTION_CHARS, &text);
    if (!in.Ok()) return 0;
    State& s = pS();
    // Options carry no agent of their own, so they belong to whichever dialogue is open.
    if (!s.speaker) return CharCliMsgIgnore(m[0], "no dialogue open for the option", value);
    if (kind >= CHAR_DIALOGUE_OPTION_KINDS) return CharCliMsgIgnore(m[0], "option kind", kind);
    if (!ended)
        return CharCliMsgIgnore(m[0], "an option text without its terminator, value", value);
    // Stored before the record is built, because the record must point to the kept string and not
    // to the local one.
    s.options.push_back(std::move(text));
    const CharCliDialogueOption option{kind, s.options.back().c_str(), value, extra};
    CharCliBroadcast(CHAR_EVENT_DIALOGUE_OPTION, reinterpret_cast<uintptr_t>(&option));
    return 1;
}

uint32_t pOnSpeech(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kSpeech);
    const uint32_t agent = in.U32(), channel = in.U32();
    std::u16string name, text;
    const bool named = CharCliMsgReadText(in, CHAR_SPEECH_NAME_CHARS, &name);
    const bool ended = CharCliMsgReadText(in, CHAR_SPEECH_TEXT_CHARS, &text);
    if (!in.Ok()) return 0;
    // Only a zero agent is refused here; whether the world holds the agent is asked when the
    // deferred call runs.
    if (agent == 0) return CharCliMsgIgnore(m[0], "speaker", agent);
    if (channel >= CHAR_SPEECH_CHANNELS) return CharCliMsgIgnore(m[0], "channel", channel);
    if (!named || !ended || text.empty())
        return CharCliMsgIgnore(m[0], "a name or text without its terminator, or empty, of agent",
                                agent);
    // A line said as the map is entered waits with the agent messages for its speaker.
    const uint32_t code = m[0];
    // The call may run after this handler has returned, so it owns both strings and a copy of the
    // message code and does not touch the message.
    CharCliStateTakeCall([code, agent, channel, name = std::move(name), text = std::move(text)] {
        if (!AgAgentIsValid(agent)) {
            CharCliMsgIgnore(code, "speaker", agent);
            return;
        }
        // The receivers copy the line before the broadcast returns.
        const uintptr_t line[] = {channel, reinterpret_cast<uintptr_t>(text.c_str()),
                                  reinterpret_cast<uintptr_t>(name.c_str()), agent, 0};
        // The second word counts the record's words, as the overhead texts read them.
        CharCliBroadcast(CHAR_EVENT_SPEECH_LINE, reinterpret_cast<uintptr_t>(line),
                         std::size(line));
    });
    return 1;
}

uint32_t pOnAnnouncement(const uint32_t* m, void*) {
    ByteReader in = MsgPackedGetReader(m, kAnnouncement);
    std::u16string text;
    const bool ended = CharCliMsgReadText(in, CHAR_SPEECH_TEXT_CHARS, &text);
    if (!in.Ok()) return 0;
    if (!ended || text.empty())
        return CharCliMsgIgnore(m[0], "an empty or unended announcement", 0);
    State& s = pS();
    // The swap keeps the text in State, so the broadcast pointer outlives the handler; it holds
    // until the next announcement or the shutdown.
    s.announcement.swap(text);
    CharCliBroadcast(CHAR_EVENT_ANNOUNCEMENT, reinterpret_cast<uintptr_t>(s.announcement.c_str()));
    return 1;
}

// Flag 0: the vote offers no answer 3.
uint32_t pOnVote(const uint32_t* m, void*) {
    // The subject is kept in State like the announcement, and a new vote replaces the previous
    // one.
    ByteReader in = MsgPackedGetReader(m, kVote);
    const uint32_t flag = in.U32();
    std::u16string subject;
    const bool ended = CharCliMsgReadText(in, CHAR_VOTE_SUBJECT_CHARS, &subject);
    if (!in.Ok()) return 0;
    if (flag > 1) return CharCliMsgIgnore(m[0], "flag", flag);
    if (!ended || subject.empty()) return CharCliMsgIgnore(m[0], "an empty or unended subject", 0);
    State& s = pS();
    s.voteSubject.swap(subject);
    // Unlike the dialogue events, this one has no record: the flag is the first word and the
    // subject pointer the second.
    CharCliBroadcast(CHAR_EVENT_VOTE, flag, reinterpret_cast<uintptr_t>(s.voteSubject.c_str()));
    return 1;
}

// Takes the length from the array itself, so a definition can gain a field without a count to
// update.
#define NPC_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {
    NPC_RECV(kText, pOnText),     NPC_RECV(kOption, pOnOption),
    NPC_RECV(kSpeech, pOnSpeech), NPC_RECV(kAnnouncement, pOnAnnouncement),
    NPC_RECV(kVote, pOnVote),
};
#undef NPC_RECV

}  // namespace ICharNpcMsg

void CharCliNpcRegister() {
    using ICharNpcMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}

uint32_t CharCliDialogueSpeaker() {
    // Reads the slot directly, so that a mere question does not create the State; without one the
    // speaker is 0 and the text empty.
    const ICharNpcMsg::State* s = ICharNpcMsg::pSlot();
    return s ? s->speaker : 0;
}

const char16_t* CharCliDialogueText() {
    const ICharNpcMsg::State* s = ICharNpcMsg::pSlot();
    return s ? s->text.c_str() : u"";
}

void CharCliNpcShutdown() {
    ICharNpcMsg::State*& s = ICharNpcMsg::pSlot();
    delete s;
    s = nullptr;
}
