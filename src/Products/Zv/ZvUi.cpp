// Fills the UI start hooks (UiStartHooks) with the modules this program has,
// the error box's hooks (UiErrorHooks), the language choice's hooks
// (UiLanguageHooks) and the text cache's access to the archive (TextFileAccess).
#include "Products/Zv/ZvUi.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/ZvNet.h"
#include "client/core/MainCli.h"
#include "client/core/WebPage.h"
#include "client/game/CommCli.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

constexpr uint32_t kChatChannelLocal = 2;

uint32_t pUiState() { return static_cast<uint32_t>(UiGetState()); }
int32_t pAccountTerritory() { return static_cast<int32_t>(GcGetAccountTerritory()); }
uint32_t pUserLanguage() {
    const MainCliHooks& h = MainCliGetHooks();
    return h.getUserLanguage ? h.getUserLanguage() : 0;
}

// A text file of the archive once its data is there.
uint32_t pReadTextFile(const char16_t* fileName, Array<uint8_t>& data) {
    HFile file = FileOpen(fileName, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return 0;
    uint32_t ok = 0;
    if (FileIsReady(file)) {
        uint32_t size = 0;
        const void* bytes = FileLockData(file, &size);
        if (bytes != nullptr) {
            data.Clear();
            data.Append(static_cast<const uint8_t*>(bytes), size);
            FileUnlockData(file, bytes);
            ok = 1;
        }
    }
    HandleClose(file);
    return ok;
}

}  // namespace

void ZvUiPostPlayTime(uint32_t textId, uint32_t minutes) {
    ConstEncodedText played = ConstTimeFormatDuration(minutes * 60);
    if (played == nullptr) return;
    CommCliPostMessage(kChatChannelLocal, TextEncodeFmt(textId, TEXT_PARAM_TEXT1, played, 0u));
}

void ZvUiTextClock(uint32_t ms) { TextPump(ms); }

void ZvUiSetMarkupImages(const char16_t* fileName) {
    if (fileName == nullptr) {
        CtlTextMlSetBullet(nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // A 16 x 16 unit image, the whole sheet (view size as a fraction of the
    // texture), lowered by 3 units.
    const float size[2] = {16, 16}, viewPos[2] = {0, 0}, viewSize[2] = {1, 1}, offset[2] = {0, 3};
    CtlTextMlSetBullet(fileName, size, viewPos, viewSize, offset);
}

UiStartHooks ZvUiStartHooks() {
    UiStartHooks h{};
    h.languageStart = UiLanguageStart;
    h.openUrl = OsUrlOpenAnsi;
    h.downloadTick = ZvNetDownloadTick;
    h.serverTick = ZvNetServerTick;
    h.textSetClock = ZvUiTextClock;
    h.postPlayTime = ZvUiPostPlayTime;
    h.minuteClock = TimeGetMinutes;
    h.setMarkupImages = ZvUiSetMarkupImages;
    return h;
}

void ZvUiInstall() {
    static const UiErrorHooks kError = {UiGetTerritoryNameText, UiUrlOpen, nullptr, nullptr};
    UiErrorSetHooks(&kError);
    static const UiLanguageHooks kLanguage = {pUiState, UiLanguageInstallTerritory,
                                              pAccountTerritory, pUserLanguage,
                                              MsCliGetInstanceFlag2};
    UiLanguageSetHooks(&kLanguage);
}

void ZvUiInstallTextFiles() {
    static const TextFileAccess kFiles = {FileNameToId, pReadTextFile};
    TextSetFileAccess(&kFiles);
}
