// Loaded preferences for the skin tests.

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrMsg.h"
#include "UiSkinArchive.h"
#include "UiSkinPrefs.h"
#include "client/core/PrApi.h"

namespace {

HArchive& pArchive() {
    static HArchive archive = nullptr;
    return archive;
}

}  // namespace

void UiSkinPrefsStart() {
    PrHooks h{};
    // Preference events reach the frames, as the program routes them.
    h.broadcast = [](uint32_t code, uint32_t word0, uintptr_t word1) {
        FrBroadcast(code, word0, word1);
    };
    h.timerSet = [](uint32_t, float) {};
    h.timerKill = [](uint32_t) {};
    h.timeNowMs = []() -> uint32_t { return 1000; };
    h.getUserLanguage = []() -> uint32_t { return 1; };
    PrSetHooks(&h);
    // The skins' pictures stay in the archive beside the preferences.
    pArchive() = FileArchiveAttach(new CUiSkinArchive);
    FileArchiveSetDefault(pArchive());
    PrUnload();
    PrLoad();
}

void UiSkinPrefsStop() {
    PrUnload();
    PrSetHooks(nullptr);
    FileArchiveSetDefault(nullptr);
    HandleClose(pArchive());
    pArchive() = nullptr;
}

void UiSkinPrefSetFlag(uint32_t index, uint32_t value) { PrSetFlag(index, value); }
