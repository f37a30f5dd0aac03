#include "Products/Zv/ZvPrefs.h"

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "client/core/Param.h"
#include "client/game/ChCli.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

void pBroadcast(uint32_t code, uint32_t word0, uintptr_t word1) { FrBroadcast(code, word0, word1); }

void pSetKeyMap(const uint32_t* keys, uint32_t count) { FrSetKeyMap(count, keys); }

// The adapter the device will be made on: the back end the options choose;
// a build without graphics back ends knows no adapter.
void pAdapterQuery(uint32_t* caps, uint32_t* videoMemory) {
    *caps = *videoMemory = 0;
    const GrBackEnds& b = GrBackEndTable();
    if (b.dx8 || b.dx9)
        GrDevQueryAdapter(ParamGetFlag(PARAM_DX8) ? 2u : 0u, 0, 0, nullptr, caps, videoMemory);
}

uint32_t pDevSetting(uint32_t setting) { return GrDevGetSetting(nullptr, setting); }

void pUploadAccount(const uint8_t* data, uint32_t size) { GcUploadAccountPrefs(size, data); }

void pUploadCharacter(const uint8_t* data, uint32_t size) { ChCliSendPrefs(size, data); }

}  // namespace

PrHooks ZvPrHooks() {
    PrHooks h{};
    h.broadcast = pBroadcast;
    h.setKeyMap = pSetKeyMap;
    h.getAccountTerritory = GcGetAccountTerritory;
    h.adapterQuery = pAdapterQuery;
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
