/*
 * Builds the PrHooks table and installs it through PrSetHooks. Small adapters bridge signatures
 * that differ, while functions that already fit go in directly. A hook not assigned here keeps
 * what PrHooks{} gives it.
 */
#include "Products/Zv/ZvPrefs.h"

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrDev.h"
#include "client/game/ChCli.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

void pBroadcast(uint32_t code, uint32_t word0, uintptr_t word1) { FrBroadcast(code, word0, word1); }

// The hook passes the data first and FrSetKeyMap takes the count first; both upload adapters swap
// their arguments likewise.
void pSetKeyMap(const uint32_t* keys, uint32_t count) { FrSetKeyMap(count, keys); }

uint32_t pDevSetting(uint32_t setting) { return GrDevGetSetting(nullptr, setting); }

void pUploadAccount(const uint8_t* data, uint32_t size) { GcUploadAccountPrefs(size, data); }

void pUploadCharacter(const uint8_t* data, uint32_t size) { ChCliSendPrefs(size, data); }

}  // namespace

PrHooks ZvPrHooks() {
    PrHooks h{};
    h.broadcast = pBroadcast;
    h.setKeyMap = pSetKeyMap;
    h.getAccountTerritory = GcGetAccountTerritory;
    h.devGetSetting = pDevSetting;
    h.defaultKeyMap = ConstKeyGetDefaultBindings;
    h.uploadAccount = pUploadAccount;
    h.uploadCharacter = pUploadCharacter;
    return h;
}

void ZvPrInstall() {
    const PrHooks h = ZvPrHooks();
    PrSetHooks(&h);
}
