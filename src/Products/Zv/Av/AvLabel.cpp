// A character view's name colour, name text and label, its ground-ring
// style, the targeting filter that the registry's queries, the automatic
// target and the target cycle run on it, the body that picking rays hit, the
// displayed profession and the party-member flag.
//
// Label texts are built in the text service's temporary buffers when the
// base view asks for them; the label events carry them to their receivers
// at once (FrBroadcast delivers before it returns), and a receiver that
// keeps a text copies it there. The view keeps nothing.
#include <cstdint>

#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvSeq.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliNames.h"
#include "client/game/CharCliTitle.h"
#include "client/game/CharData.h"
#include "client/game/ConstColor.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Record flags.
constexpr uint32_t kRecordHenchman = 0x10, kRecordDeadTargetable = 0x8;
constexpr uint32_t kRecordUntargetable = 0x10000;
constexpr uint32_t kRecordHero = 0x20, kRecordProfessionKnown = 0x2030;
// The map row's team colours.
constexpr uint32_t kRowTeamColors = 0x40000;
// A character view showing its bang marker; a shown character flag.
constexpr uint32_t kViewBang = 0x2, kCharFlag4 = 0x4;
constexpr uint32_t kHostile = 3, kAlly = 6;
// Texts: a literal shown as it is; the name with a guild tag (any guild, the
// player's own, a guild of several members with flag 0); a dead name.
constexpr uint32_t kTextLiteral = 8, kTextGuildTag = 2067, kTextOwnGuildTag = 2068;
constexpr uint32_t kTextGroupGuildTag = 32577, kTextDeadName = 2027;

// An encoded text in a label's word (the program is 32-bit).
// The filter bit of allegiance 1-6 (0 outside).
uint32_t pAllegianceBit(uint32_t allegiance) {
    static const uint32_t bits[7] = {0, 0x1, 0x2, 0x8, 0x10, 0x40, 0x80};
    return allegiance >= 1 && allegiance <= 6 ? bits[allegiance] : 0u;
}

uint32_t pScaleRgb(uint32_t colour, uint32_t num, uint32_t den) {
    uint32_t out = colour & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8)
        out |= ((((colour >> shift) & 0xFFu) * num / den) & 0xFFu) << shift;
    return out;
}

}  // namespace

void CAvChar::GetNameColor(uint32_t* colour, uint32_t teamVariant) {
    const bool dead = (viewFlags & AV_CHAR_VIEW_DEAD) != 0;
    uint32_t base = 0xff00ff00u;
    if (dead)
        base = 0xffa0a0a0u;
    else if (allegiance == kHostile)
        base = 0xffff0000u;
    else if (allegiance == kAlly)
        base = 0xffa0ff00u;
    const uint32_t instance = AvMapGetInstanceType();
    if (playerId != 0 && instance == 0) {
        if (viewFlags & AV_CHAR_VIEW_OWN) {
            *colour = 0xff40ff40u;
            return;
        }
        const uint32_t* rank = CharCliPlayerGetRankRow(playerId);
        *colour = rank && rank[1] < 2 ? 0xff9bbeffu : 0xff6060ffu;
        return;
    }
    if (instance == 1 && (AvMapGetRowFlags() & kRowTeamColors)) {
        const uint32_t team = charData ? charData->teamColor : 0u;
        if (team != 0) {
            const uint32_t c =
                teamVariant == 1 ? ConstColorGetTeamColorLight(team) : ConstColorGetTeamColor(team);
            *colour = dead ? pScaleRgb(c, 192, 256) : c;
            return;
        }
        if (allegiance == kHostile && MsCliGetInstanceType() == 1 && MsCliGetTeamCount() > 1) {
            *colour = 0xffa0a0a0u;
            return;
        }
    }
    *colour = base;
}

void CAvChar::GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) {
    uint32_t colour = 0;
    GetNameColor(&colour, 0);
    out->colour = (colour & 0x00FFFFFFu) | ((highlighted ? 192u : 96u) << 24);
    out->kind = (AvMapGetRowFlags() & kRowTeamColors) && allegiance == kHostile ? 0u : 1u;
}

uint32_t CAvChar::MatchesFilter(uint32_t mask, float* penalty) {
    if (penalty) *penalty = 0.0f;
    const uint32_t record = RecordFlags();
    if (record & kRecordUntargetable) return 0;
    const uint32_t bit = pAllegianceBit(allegiance);
    const bool special = ((mask & 0x100) && playerId != 0) ||
                         ((mask & 0x20) && (record & kRecordHenchman)) ||
                         ((mask & 0x4) && (viewFlags & kViewBang));
    if (!special) {
        if ((mask & typeCode) == 0 || bit == 0 || (mask & bit) == 0) return 0;
    }
    float p = 0.0f;
    if (viewFlags & AV_CHAR_VIEW_DEAD) {
        if ((record & kRecordDeadTargetable) == 0) return 0;
        if (bit && (mask & (0x800u << (allegiance - 1)))) return 0;
        if ((mask & 0x20000) && (charFlags & kCharFlag4)) return 0;
        if (mask & 0x4000000) p = 1.0f;
    } else if (bit && (mask & (0x40000u << (allegiance - 1)))) {
        return 0;
    }
    if ((mask & 0x2000000) && (viewFlags & AV_CHAR_VIEW_FOCUS)) return 0;
    if ((mask & 0x8000000) && allegiance == kAlly) p = 1.0f;
    if (penalty) *penalty = p;
    return 1;
}

uint32_t CAvChar::HitTest(const Vector3* origin, const Vector3* direction, float* distance) {
    if (alpha == 0) return 0;
    const Vector2 centre{position.x, position.y};
    const float h = Height();
    // z grows downward: the top of the tested span is the smaller z.
    const bool dead = (viewFlags & AV_CHAR_VIEW_DEAD) != 0;
    const float top = position.z - (dead ? 0.2f : 0.8f) * h;
    const float bottom = position.z - (dead ? 0.0f : 0.2f) * h;
    return AvCylinderRayTest(&centre, origin, Radius(), top, bottom, direction, distance);
}

EncodedText CAvChar::GetDisplayName() {
    const char16_t* plain = CharCliAgentGetName(agentId);
    if (!plain) return nullptr;
    // The character client keeps plain names: the literal text shows one.
    const EncodedText name = TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, plain, TEXT_PARAM_END);
    if (playerId != 0) {
        if ((viewFlags & AV_CHAR_VIEW_OWN) && CharCliOwnNameFlag()) return name;
        const uint32_t guild = charData ? charData->guildId : 0u;
        const char16_t* tag = guild ? GuCliGetGuildTag(guild) : nullptr;
        if (!tag) return name;
        uint32_t text = kTextGuildTag;
        if (AvMapGetInstanceType() == 0) {
            if (guild == GuCliGetOwnGuildId())
                text = kTextOwnGuildTag;
            else if (GuCliGetGuildFlag(guild) && GuCliGetGuildMemberCount(guild) > 1)
                text = kTextGroupGuildTag;
        }
        return TextEncodeFmt(text, TEXT_PARAM_TEXT1, name, TEXT_PARAM_STR2, tag, TEXT_PARAM_END);
    }
    if (viewFlags & AV_CHAR_VIEW_DEAD)
        return TextEncodeFmt(kTextDeadName, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
    return name;
}

void CAvChar::GetLabels(AvLabel* name, AvLabel* second) {
    if (name) {
        uint32_t colour = 0;
        GetNameColor(&colour, 1);
        *name = AvLabel{GetDisplayName(), 0, colour, (colour & 0x00FFFFFFu) | 0xC0000000u, 0};
    }
    if (!second) return;
    *second = AvLabel{};
    // A player's title line, in an outpost: the title's text for the row's
    // body form, in the name colour at three quarters.
    const uint32_t title = playerId ? CharCliPlayerGetTitle(playerId) : 0;
    if (title == 0 || MsCliGetInstanceType() != 0) return;
    const CharCliPlayerRow* row = CharCliPlayerGetRow(playerId);
    const uint32_t sex = row ? CharDataAppearanceGet(6, row->words[3]) : 0;
    const EncodedText text = CharCliTitleGetText(title, sex, nullptr);
    if (!text) return;
    uint32_t colour = 0;
    GetNameColor(&colour, 1);
    uint32_t dim = colour & 0xFF000000u;
    for (uint32_t shift : {0u, 8u, 16u}) dim |= (((colour >> shift) & 0xFFu) * 3 / 4) << shift;
    *second = AvLabel{text, 0, dim, (dim & 0x00FFFFFFu) | 0xC0000000u, 0};
}

uint32_t CAvChar::GetProfession(uint32_t which) {
    if (which != 0) return shown.secondaryProfession;
    if (shown.primaryProfession != 0 || characterKey == 0) return shown.primaryProfession;
    const uint32_t* record = CharCliCharacterGetRecord(characterKey);
    return record && (record[CHAR_RECORD_FLAGS] & kRecordProfessionKnown)
               ? record[CHAR_RECORD_PROFESSION]
               : 0u;
}

void CAvChar::UpdatePartyFlag() {
    const uint32_t record = RecordFlags();
    const uint32_t was = viewFlags & AV_CHAR_VIEW_PARTY;
    if (AvMapGetInstanceType() == 1) {
        uint32_t listed = 0;
        if (playerId != 0)
            listed = PyCliFindPlayer(0, playerId, nullptr);
        else if (record & kRecordHenchman)
            listed = PyCliFindHenchman(0, agentId, nullptr);
        else if (record & kRecordHero)
            listed = PyCliFindHero(0, agentId, nullptr);
        else
            listed = CharCliIsOwnMinion(agentId);
        if (listed)
            viewFlags |= AV_CHAR_VIEW_PARTY;
        else
            viewFlags &= ~AV_CHAR_VIEW_PARTY;
    } else if ((playerId != 0 && PyCliFindPlayer(0, playerId, nullptr)) ||
               (playerId == 0 && (record & kRecordHenchman) &&
                PyCliFindHenchman(0, agentId, nullptr))) {
        // Outside a party instance the flag is only ever set.
        viewFlags |= AV_CHAR_VIEW_PARTY;
    }
    const uint32_t now = viewFlags & AV_CHAR_VIEW_PARTY;
    if ((viewFlags & AV_CHAR_VIEW_STANCE) && now != was) {
        if (now)
            AvActiveCountAdd();
        else
            AvActiveCountRemove();
    }
}
