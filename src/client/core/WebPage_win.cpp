/*
 * Hands addresses to the Windows shell, which opens them with the user's own choice of program,
 * and feeds the system's code page, language and country to the mappings that turn them into the
 * client's numbers.
 */
#include <shellapi.h>
#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "client/core/WebPage.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

void OsUrlOpen(uint32_t key) {
    char address[256];
    OsUrlBuild(key, sizeof(address), address);
    OsUrlOpenAnsi(address);
}

void OsUrlOpenAnsi(const char* address) {
    ASSERTMSG(!(address == nullptr || address[0] == 0), "OsUrl: address");
    ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWDEFAULT);
}

void OsUrlOpenWide(const char16_t* address) {
    ASSERTMSG(!(address == nullptr || address[0] == 0), "OsUrl: address");
    ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(address), nullptr, nullptr,
                  SW_SHOWDEFAULT);
}

uint32_t OsGetCodePageIndex() { return OsCodePageToIndex(GetACP()); }

uint32_t OsGetUserLanguage() { return OsLangIdToLanguage(GetUserDefaultLangID()); }

int32_t OsGetCountryGroup() {
    // LOCALE_ICOUNTRY comes back as decimal text, such as "49", hence the parse in base 10; a
    // failed query counts as no group.
    char country[16];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, sizeof(country)) == 0)
        return -1;
    return OsCountryToGroup(StrToUintA(country, nullptr, 10));
}
