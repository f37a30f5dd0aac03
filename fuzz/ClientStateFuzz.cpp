// Links: zv_client_game
// Drives the services the server's reports fill, in fuzzed order with fuzzed
// words and texts: the trade client (start, answers, the partner's offer,
// the end), gadget rows, agents and dialogue, a cinematic's script (camera,
// texts, fades, the camera queried as the view plays it), the guild client's
// records (guilds, alliance, invitations, members, history, outposts) and
// the quest list. Each step is an operation byte and its words; record texts
// fill their fields from the input, terminated or not. Nothing may crash or
// read outside a buffer; what the clients hold must stay within their caps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzNoThreads.h"
#include "FuzzReader.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharMsg.h"
#include "client/game/CiCli.h"
#include "client/game/GdCli.h"
#include "client/game/GuCli.h"
#include "client/game/TrdCli.h"

namespace {

// Stands in as a log sink and drops each line it is given.
void pQuiet(uint32_t, const char16_t*) {}
void pNoBroadcast(uint32_t, uintptr_t, uintptr_t) {}
// Requests (the trade's among them) go nowhere.
void pNoSend(const uintptr_t*, uint32_t) {}

// Traps instead of using assert, so a broken rule stops the process in builds with NDEBUG too and
// the fuzzer can keep the input that caused it.
void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

// Turns the input bytes into the values a step needs. Each call consumes bytes, so adding,
// removing or reordering a read in a step changes what the rest of a saved input means.
struct Reader : FuzzReader {
    // A small word most of the time, any word now and then.
    uint32_t Id() {
        // Bytes 0 to 254 are the value themselves; 0xFF takes a whole word from the input instead.
        // For example, byte 7 gives 7, while 255 itself is reached only through the long form.
        // Small values make separate steps name the same agent, member or quest often enough to
        // update and remove what earlier steps stored.
        const uint8_t b = U8();
        return b == 0xFF ? U32() : b;
    }
    float F32() {
        // The bits are copied unchanged, so NaN, infinities and denormals all reach the clients.
        // The copy through memcpy avoids reading a uint32_t as a float, which the aliasing rules
        // forbid.
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // A terminated text of up to 255 characters.
    std::vector<char16_t> Text() {
        const uint32_t len = U8();
        // The loop ends early when the input runs out, and the zero is pushed in either case, so
        // the vector is never empty and data() can be passed as a string. Units from the input may
        // be zero themselves, which makes the string shorter than the vector.
        std::vector<char16_t> t;
        for (uint32_t i = 0; i < len && More(); ++i) t.push_back(char16_t(U8() | U8() << 8));
        t.push_back(0);
        return t;
    }
    // Fills a fixed field; the last character is left as the input gives it.
    template <size_t N>
    void Field(char16_t (&f)[N]) {
        // The length byte is not held to N. A length of 3 in a 20-unit field takes three units and
        // zeroes the other 17; a length of 20 or more takes all 20 from the input, so the field
        // may have no terminator.
        const uint32_t len = U8();
        for (uint32_t i = 0; i < N; ++i) f[i] = i < len ? char16_t(U8() | U8() << 8) : 0;
    }
};

// Performs one operation: a byte modulo 28 picks cases 0 to 26, and 27 falls to the default. Bytes
// 0, 28 and 56 all start a trade. A new operation needs a larger modulus, which also gives the
// bytes of saved inputs other meanings.
void pStep(Reader& in) {
    switch (in.U8() % 28) {
        case 0:
            TrdCliOnStart(in.U8() & 1, in.Id());
            break;
        case 1:
            TrdCliOnAnswer(in.U8() & 1);
            break;
        case 2: {
            // The count is any byte, not compared with TRD_OFFER_MAX, and ids and quantities may
            // be zero. pReadBack later requires the kept offer to respect the cap and hold no
            // zeros. With a count of zero, recs.data() may be null.
            const uint32_t gold = in.U32(), count = in.U8();
            std::vector<TrdCliOfferRecord> recs(count);
            // A braced list is evaluated left to right, so the first Id read goes into the first
            // member.
            for (TrdCliOfferRecord& r : recs) r = {in.Id(), in.Id()};
            TrdCliOnPartnerOffer(gold, count, recs.data());
            break;
        }
        case 3:
            TrdCliOnPartnerWithdrew(in.U8() & 1);
            break;
        case 4:
            TrdCliOnPartnerStatus(in.U32());
            break;
        case 5:
            // These reports come at any point, so a trade may complete or end before it has
            // started.
            switch (in.U8() % 4) {
                case 0:
                    TrdCliOnNotice();
                    break;
                case 1:
                    TrdCliOnLocked();
                    break;
                case 2:
                    TrdCliOnComplete();
                    break;
                default:
                    TrdCliOnEnd();
                    break;
            }
            break;
        case 6:
            // The player's own side of the trade, mixed freely with the server's reports; the
            // sender installed by the entry point discards requests.
            switch (in.U8() % 6) {
                case 0:
                    TrdCliOfferAddItem(in.Id(), in.Id());
                    break;
                case 1:
                    TrdCliOfferRemoveItem(in.Id());
                    break;
                case 2:
                    TrdCliSubmitOffer(in.U32());
                    break;
                case 3:
                    TrdCliAccept();
                    break;
                case 4:
                    TrdCliWithdrawOffer();
                    break;
                default:
                    TrdCliCancel();
                    break;
            }
            break;
        case 7: {
            // The braces zero whatever the lines below leave unset, so a run depends on the input
            // alone.
            GdCliGadgetRowRec row{};
            row.modelFileId = in.U32();
            row.flags = in.U32();
            row.scalePercent = in.U8();
            in.Field(row.name);
            GdCliGadgetSetRow(in.Id(), &row);
            break;
        }
        case 8: {
            const uint32_t agent = in.Id(), gadget = in.Id();
            const std::vector<char16_t> name = in.Text();
            // Half the selector bytes pass a null name, to cover agents without a name of their
            // own.
            GdCliAgentSet(agent, gadget, in.U8() & 1 ? name.data() : nullptr);
            break;
        }
        case 9:
            GdCliAgentRemove(in.Id());
            break;
        case 10: {
            const uint32_t agent = in.Id();
            const std::vector<char16_t> text = in.Text();
            GdCliOnDialogue(agent, text.data());
            // The agent may be one that case 8 stored. If the client calls it a gadget, its gadget
            // name must not be null; the agent name is only looked up, with no demand on the
            // result.
            if (GdCliAgentIsGadget(agent)) {
                pCheck(GdCliGadgetGetName(agent) != nullptr);
                (void)GdCliAgentGetName(agent);
            }
            break;
        }
        case 11:
            CiCliStart();
            break;
        case 12: {
            float eye[3], at[3];
            for (float& f : eye) f = in.F32();
            for (float& f : at) f = in.F32();
            CiCliSetCamera(eye, at, in.F32(), in.U8() & 3);
            break;
        }
        case 13:
            switch (in.U8() % 3) {
                case 0:
                    CiCliScriptStopped();
                    break;
                case 1:
                    CiCliStop();
                    break;
                default:
                    CiCliSetLetterbox(in.U8() & 1);
                    break;
            }
            break;
        case 14: {
            // Both texts are read before the choice, so they take the same bytes whichever call
            // follows.
            const std::vector<char16_t> title = in.Text(), text = in.Text();
            if (in.U8() & 1)
                CiCliShowTitle(title.data(), text.data(), in.U32());
            else
                CiCliShowText(text.data(), in.U32());
            break;
        }
        case 15:
            CiCliFadeTo(in.F32(), in.U32(), in.U32());
            break;
        case 16:
            // The camera is queried only while a cinematic plays, which depends on the steps
            // before this one.
            if (CiCliIsPlaying()) {
                float eye[3], at[3], fov = 0;
                uint32_t flags = 0;
                CiCliGetCamera(eye, at, in.F32(), &fov, &flags);
            }
            break;
        case 17: {
            GuCliGuild g{};
            // Unlike Id, a byte other than 0xFF gives zero here, so most guilds carry mostly empty
            // words with a full one now and then.
            for (uint32_t& w : g.words) w = in.U8() == 0xFF ? in.U32() : 0;
            in.Field(g.name);
            in.Field(g.tag);
            g.hasCape = in.U8() & 1;
            for (uint32_t& w : g.cape) w = in.Id();
            g.statusCode = in.Id();
            GuCliSetGuild(in.Id(), &g);
            break;
        }
        case 18: {
            uint8_t key[16];
            for (uint8_t& b : key) b = in.U8();
            const std::vector<char16_t> name = in.Text();
            GuCliSetOwn(in.Id(), key, name.data());
            GuCliSetOwnRank(in.Id());
            break;
        }
        case 19: {
            GuCliAllianceEntry e{};
            e.guild = in.Id();
            e.joinDate = in.U32();
            e.kind = in.Id();
            e.hasKey = in.U8() & 1;
            GuCliAllianceSet(&e);
            break;
        }
        case 20: {
            GuCliInvitation r{};
            // These fields may lack a terminator. pReadBack measures the stored guildName and tag,
            // so the client has to end them itself.
            in.Field(r.guildName);
            in.Field(r.tag);
            in.Field(r.inviter);
            r.ageMinutes = in.U32();
            r.date = in.U32();
            r.index = in.Id();
            r.kind = in.Id();
            r.hasKey = in.U8() & 1;
            GuCliInvitationAdd(&r);
            break;
        }
        case 21: {
            GuCliMember m{};
            in.Field(m.name);
            in.Field(m.characterName);
            in.Field(m.text);
            in.Field(m.note);
            m.minutesOffline = in.U32();
            m.joinDate = in.U32();
            m.rank = in.Id();
            m.status = in.Id();
            m.id = in.Id();
            GuCliMemberSet(&m);
            break;
        }
        case 22: {
            const uint32_t date = in.U32();
            const std::vector<char16_t> text = in.Text();
            GuCliHistoryAdd(date, text.data());
            break;
        }
        case 23: {
            const std::vector<char16_t> text = in.Text(), author = in.Text();
            GuCliSetMotdText(text.data(), author.data());
            break;
        }
        case 24: {
            GuCliOutpost o{};
            for (uint32_t& w : o.words) w = in.Id();
            // The lookup then uses word 29 of the record just passed in.
            GuCliOutpostSet(&o);
            (void)GuCliGetOutpostGuild(o.words[29]);
            break;
        }
        case 25:
            switch (in.U8() % 6) {
                case 0:
                    GuCliAllianceRemove(in.Id());
                    break;
                case 1:
                    GuCliInvitationRemove(in.Id());
                    break;
                case 2:
                    GuCliMemberRemove(in.Id());
                    break;
                case 3:
                    GuCliOnRequestDone(in.Id(), in.Id());
                    break;
                case 4:
                    GuCliSetHall(in.Id(), in.Id());
                    break;
                default:
                    // A reset in mid-run lets later steps fill the guild client again from empty.
                    GuCliReset();
                    break;
            }
            break;
        case 26: {
            // The quest record only points into these vectors, which die at the end of the case; a
            // pointer kept beyond it would dangle.
            const std::vector<char16_t> group = in.Text(), name = in.Text(), loc = in.Text();
            CharCliQuest q{};
            q.id = in.Id();
            q.flags = in.U32();
            // Only the group may be null; name and location always point to terminated text.
            q.group = in.U8() & 1 ? group.data() : nullptr;
            q.name = name.data();
            q.location = loc.data();
            q.locationMap = in.Id();
            for (float& f : q.marker) f = in.F32();
            q.markerMap = in.Id();
            CharCliQuestSet(&q);
            break;
        }
        default:
            switch (in.U8() % 4) {
                case 0:
                    CharCliQuestOnRemoved(in.Id());
                    break;
                case 1:
                    CharCliQuestOnActive(in.Id());
                    break;
                case 2: {
                    float m[4];
                    for (float& f : m) f = in.F32();
                    CharCliQuestSetMarker(in.Id(), m, in.Id());
                    break;
                }
                default: {
                    const std::vector<char16_t> d = in.Text(), t = in.Text();
                    CharCliQuestSetDetails(in.Id(), d.data(), t.data(), nullptr, in.Id());
                    break;
                }
            }
            break;
    }
}

// Reads back what the clients hold through their enumerations.
void pReadBack() {
    // Runs after the last step and before the shutdowns, while the clients still hold their state.
    uint32_t gold = 0, count = 0;
    const TrdCliOfferRecord* recs = nullptr;
    TrdCliGetPartnerOffer(&gold, &count, &recs);
    pCheck(count <= TRD_OFFER_MAX);
    // Zero ids and quantities that case 2 sent must not have been kept. An empty offer skips the
    // loop, so recs is not read then.
    for (uint32_t i = 0; i < count; ++i) pCheck(recs[i].itemId != 0 && recs[i].quantity != 0);
    TrdCliGetOwnOffer(&gold, &count, &recs);
    pCheck(count <= TRD_OFFER_MAX);
    uint32_t cursor = 0;
    while (const GuCliMember* m = GuCliNextMember(&cursor)) {
        // StrLenW scans to the first zero, so a missing terminator shows up as a length at or over
        // the cap, or as a read outside the buffer.
        pCheck(StrLenW(m->name) < GU_PLAYER_CHARS && StrLenW(m->note) < GU_NOTE_CHARS);
    }
    // The cursor is shared by both enumerations and must return to zero, or the invitations would
    // start where the members ended.
    cursor = 0;
    while (const GuCliInvitation* r = GuCliNextInvitation(&cursor))
        pCheck(StrLenW(r->guildName) < GU_NAME_CHARS && StrLenW(r->tag) < GU_TAG_CHARS);
    for (uint32_t i = 0; i < 4; ++i)
        if (const GuCliHistoryEntry* h = GuCliGetHistoryEntry(i))
            pCheck(StrLenW(h->text) < GU_HISTORY_CHARS);
    if (const char16_t* motd = GuCliGetMotd()) pCheck(StrLenW(motd) < GU_MOTD_CHARS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    // The fuzzer calls this function many times in one process; the static initializer adds the
    // sink once instead of once per input.
    static const bool quiet = (LogAddSink(pQuiet), true);
    (void)quiet;
    CharCliInit();
    // Both callbacks are set before the first step, since steps may raise events or send requests.
    GameSetBroadcast(pNoBroadcast);
    CharMsgSetSender(pNoSend);
    // The inner braces fill the FuzzReader base, the outer ones Reader itself.
    Reader in{{data, size}};
    // At most 512 steps run, which bounds the time per input. Empty input runs none, yet the
    // read-back and shutdowns still happen.
    for (uint32_t steps = 0; in.More() && steps < 512; ++steps) pStep(in);
    pReadBack();
    // Shutting the clients down after every input keeps state from leaking into the next one, so
    // that a failure can be reproduced from its input alone.
    TrdCliShutdown();
    GdCliShutdown();
    CiCliShutdown();
    GuCliShutdown();
    CharCliShutdown();
    return 0;
}
