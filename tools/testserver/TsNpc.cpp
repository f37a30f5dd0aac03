/*
 * Plays the NPCs' part on the server: greetings, dialogues, one timed announcement and a vote.
 * Request 64 sets m_walking, and OnTick brings the character within reach, makes that NPC
 * m_speaker and opens page 0 through pSay. Each answer (0x42) is looked up on m_page and leads to
 * the next page, until a page number outside the NPC's list ends the dialogue. The number
 * kTsNpcVote may then start a vote, which request 0x68 settles.
 */
#include "TsNpc.h"

#include <algorithm>
#include <cmath>

#include "TsAuthPeer.h"

// Built once, on the first call. The fields stand in the order in which the builders below write
// them, and both take their text sizes from the same constants; a change to one needs the other.
const TsProtocol& TsNpcProtocol() {
    using F = TsField;
    static const TsProtocol s = {
        {
            {0x258, {{F::Value}, {F::Value}, {F::Text, kTsDialogueChunkChars}}},
            {0x259, {{F::Value}, {F::Value}, {F::Value}, {F::Text, kTsDialogueOptionChars}}},
            {0x25c,
             {{F::Value},
              {F::Value},
              {F::Text, kTsSpeechNameChars},
              {F::Text, kTsSpeechTextChars}}},
            {0x25d, {{F::Text, kTsSpeechTextChars}}},
            {0x25e, {{F::Value}, {F::Text, kTsVoteSubjectChars}}},
        },
        {},
    };
    return s;
}

std::vector<uint8_t> TsNpcDialogueText(uint32_t agent, uint32_t more, const std::u16string& chunk) {
    TsPack m(0x258);
    m.Value(agent).Value(more).Text(chunk, kTsDialogueChunkChars);
    return m.Bytes();
}

std::vector<uint8_t> TsNpcDialogueOption(uint32_t kind, uint32_t value, uint32_t extra,
                                         const std::u16string& text) {
    TsPack m(0x259);
    m.Value(kind).Value(value).Value(extra).Text(text, kTsDialogueOptionChars);
    return m.Bytes();
}

std::vector<uint8_t> TsNpcSpeech(uint32_t agent, uint32_t channel, const std::u16string& name,
                                 const std::u16string& text) {
    TsPack m(0x25c);
    m.Value(agent).Value(channel).Text(name, kTsSpeechNameChars).Text(text, kTsSpeechTextChars);
    return m.Bytes();
}

std::vector<uint8_t> TsNpcAnnouncement(const std::u16string& text) {
    TsPack m(0x25d);
    m.Text(text, kTsSpeechTextChars);
    return m.Bytes();
}

std::vector<uint8_t> TsNpcVote(uint32_t flag, const std::u16string& subject) {
    TsPack m(0x25e);
    m.Value(flag).Text(subject, kTsVoteSubjectChars);
    return m.Bytes();
}

namespace {

void pSendPacked(CTsWorld& world, const std::vector<uint8_t>& m, const std::string& line) {
    // The packed bytes again as a pack: the world sends packs.
    TsPack p(TsWord(m, 0));
    // The first four bytes are the code, already given to the pack, so the rest follows from
    // offset 4. m must hold at least those four bytes, or the length would wrap.
    p.Fixed(m.data() + 4, uint32_t(m.size() - 4));
    world.Send(p, line);
}

}  // namespace

const TsNpcPerson* CTsNpc::pFind(uint32_t agent) const {
    for (const TsNpcPerson& n : npcs)
        if (n.agent == agent) return &n;
    return nullptr;
}

// The page's text in chunks of at most 255 characters, then its answers; no
// page: the empty text that ends the dialogue.
void CTsNpc::pSay(CTsWorld& world, uint32_t page) {
    const TsNpcPerson* n = pFind(m_speaker);
    const std::string who = "dialogue: agent " + std::to_string(m_speaker);
    // Page numbers with a special meaning, such as kTsNpcVote below, are handled in this branch,
    // so they must lie beyond any real page index.
    if (!n || page >= n->pages.size()) {
        // Sent before m_speaker is cleared, since the message names the speaker.
        pSendPacked(world, TsNpcDialogueText(m_speaker, 0, u""), "0x258 " + who + " ends");
        m_speaker = 0;
        m_page = kTsNpcEnd;
        if (page == kTsNpcVote && !voteSubject.empty()) {
            m_voting = true;
            pSendPacked(world, TsNpcVote(1, voteSubject), "0x25e vote asked");
        }
        return;
    }
    m_page = page;
    const std::u16string& text = n->pages[page].text;
    // One character of the field is left for the terminator, without which TsEncode rejects the
    // text.
    const size_t step = kTsDialogueChunkChars - 1;
    // The test for 0 lets an empty page text still send one message. With a step of 255, 600
    // characters go out as 255, 255 and 90, with more set to 1, 1 and 0.
    for (size_t at = 0; at < text.size() || at == 0; at += step) {
        const bool more = at + step < text.size();
        pSendPacked(world, TsNpcDialogueText(m_speaker, more ? 1 : 0, text.substr(at, step)),
                    "0x258 " + who + " page " + std::to_string(page));
        if (!more) break;
    }
    for (const TsNpcAnswer& a : n->pages[page].answers)
        pSendPacked(world, TsNpcDialogueOption(a.kind, a.value, 0, a.text),
                    "0x259 " + who + " answer " + std::to_string(a.value));
}

bool CTsNpc::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) {
    if (code == 64) {
        const uint32_t agent = TsWord(message, 4);
        if (!pFind(agent)) return false;
        world.Log("game: <- 64 interact with agent " + std::to_string(agent));
        // Just noted here: OnTick does the walking and opens the dialogue. A later request
        // replaces the target.
        m_walking = agent;
        return true;
    }
    if (code == 0x68) {
        // {subject: 32 characters, answer}
        const std::u16string subject = TsText(message, 4, kTsVoteSubjectChars);
        // The answer follows the subject's full fixed room, however short the subject is: 4 + 2 *
        // 32 = 68.
        const uint32_t answer = TsWord(message, 4 + 2 * kTsVoteSubjectChars);
        world.Log("game: <- 0x68 vote answer " + std::to_string(answer));
        // The answer is an index into voteResults. A refusal leaves the vote open, so another
        // answer can still settle it.
        if (!m_voting || subject != voteSubject || answer >= voteResults.size()) {
            world.Log("game:    refused: no such vote or answer");
            return true;
        }
        m_voting = false;
        pSendPacked(world, TsNpcAnnouncement(voteResults[answer]), "0x25d vote result");
        return true;
    }
    if (code != 0x42) return false;
    const uint32_t value = TsWord(message, 4);
    world.Log("game: <- 0x42 answer " + std::to_string(value));
    const TsNpcPerson* n = pFind(m_speaker);
    if (!n || m_page >= n->pages.size()) {
        world.Log("game:    refused: no dialogue is open");
        return true;
    }
    // Just the answers of the current page count, so one left over from an earlier page is refused
    // unless this page has the same value.
    for (const TsNpcAnswer& a : n->pages[m_page].answers)
        if (a.value == value) {
            pSay(world, a.page);
            return true;
        }
    world.Log("game:    refused: answer " + std::to_string(value) + " is not on the page");
    return true;
}

void CTsNpc::OnPlayerWalks(CTsWorld& world) {
    if (m_walking) world.Log("game:    the walk to agent " + std::to_string(m_walking) + " ends");
    m_walking = 0;
}

void CTsNpc::OnTick(CTsWorld& world, uint32_t ms) {
    (void)ms;
    // m_announced makes this happen once, on the first tick at or after announceAtMs.
    if (!m_announced && !announcement.empty() && world.Clock() >= announceAtMs) {
        m_announced = true;
        pSendPacked(world, TsNpcAnnouncement(announcement), "0x25d announcement");
    }
    // Stands before the m_walking test, so NPCs greet a character that is not on its way to one.
    if (const TsWorldAgent* own = world.Find(world.Controlled()))
        for (const TsNpcPerson& n : npcs) {
            const TsWorldAgent* a = world.Find(n.agent);
            if (n.greeting.empty() || !a ||
                std::find(m_greeted.begin(), m_greeted.end(), n.agent) != m_greeted.end())
                continue;
            if (std::hypot(a->x - own->x, a->y - own->y) > greetFrom) continue;
            // Remembered so that each NPC greets once, even if the character leaves and returns.
            m_greeted.push_back(n.agent);
            pSendPacked(world, TsNpcSpeech(n.agent, 11, n.name, n.greeting),
                        "0x25c agent " + std::to_string(n.agent) + " speaks");
        }
    if (!m_walking) return;
    TsWorldAgent* own = world.Find(world.Controlled());
    const TsWorldAgent* npc = world.Find(m_walking);
    if (!own || !npc) {
        m_walking = 0;
        return;
    }
    const float dx = npc->x - own->x, dy = npc->y - own->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > reach) {
        // Half the reach short of the NPC, so the walk ends inside it: with a reach of 100 and the
        // NPC 300 away along x, the target is 250.
        const float tx = npc->x - dx / d * reach * 0.5f, ty = npc->y - dy / d * reach * 0.5f;
        if (!own->walking || std::fabs(own->tx - tx) > 1.0f || std::fabs(own->ty - ty) > 1.0f)
            world.WalkTo(*own, tx, ty);
        return;
    }
    if (own->walking) world.Stop(*own);
    // Set before pSay, which finds the NPC through m_speaker; clearing m_walking keeps the next
    // tick from opening page 0 again.
    m_speaker = m_walking;
    m_walking = 0;
    pSay(world, 0);
}
