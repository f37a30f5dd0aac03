/*
 * Posts chat lines about the player's heroes by pairing an encoded hero name with encoded words
 * that often carry a key name. GmHeroStartNotices walks the active heroes and runs GmHeroNotices
 * on each, then adds the skill and weapon checks in an explorable area. GmHeroNotices can also be
 * called alone for one hero. Nothing is remembered between calls, so calling again while a
 * condition still holds posts the same line again.
 */
#include "Products/Zv/Gm/GmHeroNotice.h"

#include <string>

#include "Base/rtl/Log.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kHnChatHero = 11, kHnChatNotice = 10;
constexpr uint32_t kHnTextHeroLine = 1643, kHnTextPoints = 56362, kHnTextNoSkills = 56560,
                   kHnTextNoWeapon = 56561, kHnTextHero16 = 82876, kHnTextHero16Words = 82779;
constexpr uint32_t kHnTextLiteral = 8, kHnRowName = 3;
constexpr uint32_t kHnActionAttributes = 143, kHnActionInventory = 139;
constexpr uint32_t kHnMinFreePoints = 10, kHnHero16 = 16, kHnMapFlagHero16 = 0x40000;
constexpr uint32_t kHnSlots = 8, kHnInstanceExplorable = 1;

constexpr uint32_t kHnTextNone = 3;

// The first key bound to the action, or the action's own code when none is
// (text 3 when the key has no name).
std::u16string pHnKeyName(uint32_t action) {
    uint32_t iterator = 0, key = 0;
    // An unbound action still gives a name, since the action code itself is then looked up in
    // place of a key.
    const EncodedText name =
        ConstKeyGetName(FrFindActionKey(action, &iterator, &key) ? key : action);
    // The second null test matters because a std::u16string must not be built from a null pointer.
    // The caller gets its own copy, so c_str() stays valid through the encode call that uses it.
    const EncodedText shown = name ? name : TextEncodeId(kHnTextNone);
    return shown ? shown : u"";
}

// Text 1643: the hero's name and the words.
void pHnHeroLine(uint32_t heroId, uint32_t agentId, EncodedText words) {
    const char16_t* shown = GmHeroNoticeName(heroId, agentId);
    // Either part may be null when a name or text could not be encoded; the line is then dropped,
    // not posted half filled.
    if (!shown || !words) return;
    const std::u16string name = shown;
    CommCliPostMessage(kHnChatHero, TextEncodeFmt(kHnTextHeroLine, TEXT_PARAM_TEXT1, name.c_str(),
                                                  TEXT_PARAM_TEXT2, words, TEXT_PARAM_END));
}

// A slot without a record counts as empty, just like one with skill id 0, so an agent with no
// skill records at all gives true.
bool pHnSkillsEmpty(uint32_t agentId) {
    for (uint32_t slot = 0; slot < kHnSlots; ++slot)
        if (const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot); s && s->skillId)
            return false;
    return true;
}

}  // namespace

const char16_t* GmHeroNoticeName(uint32_t heroId, uint32_t agentId) {
    // An empty agent name is treated like a missing one. A plain name is wrapped in text 8, so
    // every path of this function returns encoded text.
    if (const char16_t* plain = CharCliAgentGetName(agentId); plain && *plain)
        return TextEncodeFmt(kHnTextLiteral, TEXT_PARAM_STR1, plain, TEXT_PARAM_END);
    // The range test comes first, so ConstHeroGet is not asked for a row past the table.
    if (const uint32_t* row = heroId < CONST_HEROES ? ConstHeroGet(heroId) : nullptr; row)
        return TextEncodeId(row[kHnRowName]);
    return TextEncodeId(kHnTextNone);
}

void GmHeroNotices(uint32_t heroId, uint32_t agentId) {
    // Hero ids come from the server.
    if (heroId == 0 || heroId >= CONST_HEROES) {
        LogPrintfA(kLogError, "GmView: notices of unknown hero %u ignored", heroId);
        return;
    }
    const uint32_t free = CharCliAttributePointsFree(agentId);
    // Both tests must hold. With 10 free points and 19 others, 20 > 19 posts the line; with 10 and
    // 20 it does not, and 9 free points never do.
    if (free >= kHnMinFreePoints && free * 2 > CharCliAttributePointsOther(agentId)) {
        const std::u16string key = pHnKeyName(kHnActionAttributes);
        pHnHeroLine(heroId, agentId,
                    TextEncodeFmt(kHnTextPoints, TEXT_PARAM_NUM1, free, TEXT_PARAM_TEXT1,
                                  key.c_str(), TEXT_PARAM_END));
    }
    if (heroId == kHnHero16 && (MsCliGetMapFlags() & kHnMapFlagHero16))
        CommCliPostMessage(kHnChatNotice,
                           TextEncodeFmt(kHnTextHero16, TEXT_PARAM_TEXT1,
                                         TextEncodeId(kHnTextHero16Words), TEXT_PARAM_END));
}

void GmHeroStartNotices() {
    uint32_t cursor = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
        // The fields are copied out first, so h is not read again after the calls below.
        const uint32_t heroId = h->heroId, agentId = h->agentId, inventory = h->inventoryId;
        GmHeroNotices(heroId, agentId);
        // GmHeroNotices has already run for this hero; only the two checks below are limited to
        // explorable areas. They are independent, so one hero can get both lines.
        if (MsCliGetInstanceType() != kHnInstanceExplorable) continue;
        if (pHnSkillsEmpty(agentId)) {
            const std::u16string key = pHnKeyName(kHnActionAttributes);
            pHnHeroLine(
                heroId, agentId,
                TextEncodeFmt(kHnTextNoSkills, TEXT_PARAM_TEXT1, key.c_str(), TEXT_PARAM_END));
        }
        uint32_t shown = 0;
        if (!ItCliInventoryGetEquipped(inventory, 0, &shown)) {
            const std::u16string key = pHnKeyName(kHnActionInventory);
            pHnHeroLine(
                heroId, agentId,
                TextEncodeFmt(kHnTextNoWeapon, TEXT_PARAM_TEXT1, key.c_str(), TEXT_PARAM_END));
        }
    }
}
