#include "client/core/WebPage.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "platform/ExeSelfTest.h"
#include "platform/OsStr.h"

namespace IOsUrl {

enum : uint32_t {
    KIND_NEWS = 0,
    KIND_FIXED = 1,
    KIND_SUPPORT = 2,
    KIND_WIKI = 3,
    KIND_PASSWORD_HELP = 4,
    KIND_NEWS_QUERY = 5,
    KIND_NONE = 0xFF,
};

// Which site a fixed address lives on.
enum : uint8_t {
    SITE_NONE,
    SITE_PRODUCT,
    SITE_ACCOUNT,
    SITE_STORE,
    SITE_PUBLISHER,
    SITE_PROMOTION
};

struct Link {
    uint32_t kind;
    const char* value;  // page name, news id or path
    uint8_t site;       // fixed addresses
};

const Link kLinks[OS_URL_KEY_COUNT] = {
    /* 0 */ {KIND_NONE, nullptr, SITE_NONE},
    /* 1 */ {KIND_SUPPORT, "3d-init-failure", SITE_NONE},
    /* 2 */ {KIND_SUPPORT, "unsupported-hardware", SITE_NONE},
    /* 3 */ {KIND_SUPPORT, "fan-site-listing", SITE_NONE},
    /* 4 */ {KIND_SUPPORT, "game-home", SITE_NONE},
    /* 5 */ {KIND_SUPPORT, "game-manuals", SITE_NONE},
    /* 6 */ {KIND_SUPPORT, "graphics-driver-failure", SITE_NONE},
    /* 7 */ {KIND_SUPPORT, "hardware-failure", SITE_NONE},
    /* 8 */ {KIND_SUPPORT, "networknews", SITE_NONE},
    /* 9 */ {KIND_SUPPORT, "new-player-faq", SITE_NONE},
    /* 10 */ {KIND_FIXED, "", SITE_ACCOUNT},
    /* 11 */ {KIND_FIXED, "/ResetPassword", SITE_ACCOUNT},
    /* 12 */ {KIND_FIXED, "/Account/ChangePassword/", SITE_ACCOUNT},
    /* 13 */ {KIND_SUPPORT, "blocked-region", SITE_NONE},
    /* 14 */ {KIND_SUPPORT, "gold-buying", SITE_NONE},
    /* 15 */ {KIND_SUPPORT, "log-in-security", SITE_NONE},
    /* 16 */ {KIND_SUPPORT, "open-proxy", SITE_NONE},
    /* 17 */ {KIND_SUPPORT, "support", SITE_NONE},
    /* 18 */ {KIND_PASSWORD_HELP, nullptr, SITE_NONE},
    /* 19 */ {KIND_SUPPORT, "update-notes", SITE_NONE},
    /* 20 */ {KIND_WIKI, nullptr, SITE_NONE},
    /* 21 */ {KIND_NEWS, "2", SITE_NONE},
    /* 22 */ {KIND_NEWS, "4", SITE_NONE},
    /* 23 */ {KIND_NEWS, "5", SITE_NONE},
    /* 24 */ {KIND_NEWS, "1", SITE_NONE},
    /* 25 */ {KIND_NEWS, "3", SITE_NONE},
    /* 26 */ {KIND_FIXED, "/support/account_create-chs.html", SITE_PRODUCT},
    /* 27 */ {KIND_FIXED, "/support/account_create-jpn.html", SITE_PRODUCT},
    /* 28 */ {KIND_FIXED, "/support/account_create-kr.html", SITE_PRODUCT},
    /* 29 */ {KIND_FIXED, "", SITE_STORE},
    /* 30 */ {KIND_FIXED, "/support/account_create-cht.html", SITE_PRODUCT},
    /* 31 */ {KIND_FIXED, "/support/account_edit-chs.html", SITE_PRODUCT},
    /* 32 */ {KIND_FIXED, "/support/account_edit-jpn.html", SITE_PRODUCT},
    /* 33 */ {KIND_FIXED, "/cgi-bin/accountManagement.pl", SITE_PUBLISHER},
    /* 34 */ {KIND_FIXED, "/support/account_edit-tavrik.html", SITE_PRODUCT},
    /* 35 */ {KIND_FIXED, "/support/account_edit-cht.html", SITE_PRODUCT},
    /* 36 */ {KIND_FIXED, "/support/account_edit_password-cht.html", SITE_PRODUCT},
    /* 37 */ {KIND_FIXED, "/login", SITE_PUBLISHER},
    /* 38 */ {KIND_FIXED, "", SITE_PROMOTION},
    /* 39 */ {KIND_NEWS_QUERY, "6", SITE_NONE},
    /* 40 */ {KIND_NEWS_QUERY, "11", SITE_NONE},
    /* 41 */ {KIND_NEWS_QUERY, "12", SITE_NONE},
    /* 42 */ {KIND_NEWS_QUERY, "13", SITE_NONE},
    /* 43 */ {KIND_NEWS_QUERY, "14", SITE_NONE},
    /* 44 */ {KIND_NEWS_QUERY, "15", SITE_NONE},
    /* 45 */ {KIND_NEWS_QUERY, "16", SITE_NONE},
    /* 46 */ {KIND_NEWS_QUERY, "17", SITE_NONE},
    /* 47 */ {KIND_NEWS_QUERY, "18", SITE_NONE},
    /* 48 */ {KIND_FIXED, "", SITE_STORE},
    /* 49 */ {KIND_NEWS_QUERY, "20", SITE_NONE},
    /* 50 */ {KIND_NEWS_QUERY, "21", SITE_NONE},
    /* 51 */ {KIND_NEWS_QUERY, "23", SITE_NONE},
};

const char* const kLanguageCodes[11] = {"en",  "kr",  "fr",  "de", "it", "es",
                                        "cht", "chs", "jpn", "pl", "ru"};

// Defaults of this deployment; other deployments set their own.
const OsUrlSites kDefaultSites = {
    "https://www.zarvane.example",       "https://wiki.zarvane.example",
    "https://account.zarvane.example",   "https://store.zarvane.example",
    "https://www.publisher.example",     "https://help.publisher.example",
    "https://help-eu.publisher.example", "https://www.zarvane-jp.example",
    "https://www.promotion.example",
};

const OsUrlSites* s_sites = &kDefaultSites;
uint32_t s_language = OS_URL_LANGUAGE_INVALID;

const char* pLanguageCode() {
    ASSERTMSG(s_language <= 10, "OsUrl: The web page language is not set");
    return kLanguageCodes[s_language];
}

const char* pSite(uint8_t site) {
    switch (site) {
        case SITE_PRODUCT:
            return s_sites->product;
        case SITE_ACCOUNT:
            return s_sites->accountPortal;
        case SITE_STORE:
            return s_sites->store;
        case SITE_PUBLISHER:
            return s_sites->publisher;
        case SITE_PROMOTION:
            return s_sites->promotion;
        default:
            return "";
    }
}

void pPasswordHelp(char* out, uint32_t size) {
    switch (s_language) {
        case 2:
            StrPrintfA(out, size, "%s/fr/answer.php?p_faqid=5215", s_sites->publisherHelpEu);
            break;
        case 3:
            StrPrintfA(out, size, "%s/de/answer.php?p_faqid=2536", s_sites->publisherHelpEu);
            break;
        case 4:
            StrPrintfA(out, size, "%s/it/answer.php?p_faqid=2482", s_sites->publisherHelpEu);
            break;
        case 5:
            StrPrintfA(out, size, "%s/es/answer.php?p_faqid=5235", s_sites->publisherHelpEu);
            break;
        case 8:
            StrPrintfA(out, size, "%s/account/forget_pw.aspx", s_sites->japanPortal);
            break;
        default:
            StrPrintfA(out, size, "%s/answer.php?p_faqid=4401", s_sites->publisherHelp);
            break;
    }
}

}  // namespace IOsUrl

using namespace IOsUrl;

void OsUrlSetSites(const OsUrlSites* sites) { s_sites = sites != nullptr ? sites : &kDefaultSites; }

void OsUrlSetLanguage(uint32_t language) {
    s_language = language <= 10 ? language : 0;
    // Start-up sets the language first: from then on the platform layer can
    // open pages by key too (the hardware-fault notice).
    ExeSetWebPageProc(OsUrlOpen);
}

uint32_t OsUrlGetLanguage() { return s_language; }

void OsUrlBuildQuery(uint32_t key, const char* query, uint32_t size, char* out) {
    ASSERTMSG(!(key < 1 || key >= OS_URL_KEY_COUNT), "OsUrl: key");
    ASSERTMSG(!(query == nullptr || out == nullptr || size == 0), "OsUrl: argument");
    const Link& link = kLinks[key];
    ASSERTMSG(!((link.kind == KIND_NEWS || link.kind == KIND_FIXED || link.kind == KIND_SUPPORT) &&
                query[0]),
              "OsUrl: This page takes no query");
    switch (link.kind) {
        case KIND_NEWS:
        case KIND_NEWS_QUERY:
            StrPrintfA(out, size, "%s/herald/default.php?id=%s&lang=%s", s_sites->product,
                       link.value, pLanguageCode());
            break;
        case KIND_FIXED:
            StrPrintfA(out, size, "%s%s", pSite(link.site), link.value);
            break;
        case KIND_SUPPORT:
            if (const char* lang = pLanguageCode(); s_language != 0)
                StrPrintfA(out, size, "%s/support/%s-%s.html", s_sites->product, link.value, lang);
            else
                StrPrintfA(out, size, "%s/support/%s.html", s_sites->product, link.value);
            break;
        case KIND_WIKI:
            StrPrintfA(out, size, "%s/wiki/%s", s_sites->wiki, query[0] ? query : "Main_Page");
            break;
        case KIND_PASSWORD_HELP:
            pPasswordHelp(out, size);
            break;
    }
}

void OsUrlBuild(uint32_t key, uint32_t size, char* out) { OsUrlBuildQuery(key, "", size, out); }

uint32_t OsUrlEscapedSize(const char* text) { return 3 * StrLenA(text) + 1; }

void OsUrlEscape(char* out, const char* text, uint32_t size) {
    ASSERTMSG(size != 0, "OsUrl: size");
    uint32_t pos = 0;
    for (const char* p = text; *p; ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        bool keep =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        uint32_t need = keep || c == ' ' ? 1 : 3;
        if (pos + need >= size) break;  // a piece that does not fit whole is left out
        if (keep) {
            out[pos++] = static_cast<char>(c);
        } else if (c == ' ') {
            out[pos++] = '+';
        } else {
            out[pos++] = '%';
            out[pos++] = StrHexDigit(c >> 4);
            out[pos++] = StrHexDigit(c);
        }
    }
    out[pos] = 0;
}

void OsUrlBuildSearch(const char16_t* text, uint32_t size, char* out) {
    ASSERTMSG(!(text == nullptr || text[0] == 0), "OsUrl: The search text is empty");
    uint32_t ansiSize = 2 * StrLenW(text) + 1;  // room for a double-byte code page
    char* ansi = static_cast<char*>(MemAlloc(ansiSize, 0, "OsUrl", 232));
    OsStrWideToAnsi(ansi, text, ansiSize);
    uint32_t escapedSize = OsUrlEscapedSize(ansi);
    char* escaped = static_cast<char*>(MemAlloc(escapedSize, 0, "OsUrl", 235));
    OsUrlEscape(escaped, ansi, escapedSize);
    char topic[256];
    StrPrintfA(topic, sizeof(topic), "?search=%s", escaped);
    OsUrlBuildQuery(OS_URL_KEY_WIKI, topic, size, out);
    MemFree(escaped);
    MemFree(ansi);
}

uint32_t OsUrlBuildWikiSearch(const char16_t* query, uint32_t size, char* out) {
    ASSERTMSG(!(query == nullptr || query[0] == 0), "OsUrl: The search query is empty");
    ASSERTMSG(out != nullptr || size == 0, "OsUrl: argument");
    const uint32_t utf8Size = StrUtf8SizeBound(query);
    char* utf8 = static_cast<char*>(MemAlloc(utf8Size, 0, "OsUrl", __LINE__));
    StrUtf16ToUtf8(utf8, query, utf8Size);
    const char kSearch[] = "?search=";
    const uint32_t escapedSize = OsUrlEscapedSize(utf8);
    const uint32_t topicSize = uint32_t{sizeof(kSearch)} - 1 + escapedSize;
    char* topic = static_cast<char*>(MemAlloc(topicSize, 0, "OsUrl", __LINE__));
    StrCopyA(topic, kSearch, topicSize);
    OsUrlEscape(topic + sizeof(kSearch) - 1, utf8, escapedSize);
    // The address is "<wiki site>/wiki/<topic>" (OsUrlBuildQuery).
    const uint32_t need = StrLenA(s_sites->wiki) + 6 + StrLenA(topic) + 1;
    if (size >= need)
        OsUrlBuildQuery(OS_URL_KEY_WIKI, topic, size, out);
    else if (size)
        out[0] = 0;
    MemFree(topic);
    MemFree(utf8);
    return need;
}

uint32_t OsCodePageToIndex(uint32_t codePage) {
    switch (codePage) {
        case 1252:
            return 1;
        case 949:
            return 2;
        case 950:
            return 3;
        case 936:
            return 4;
        case 932:
            return 5;
        case 1250:
            return 6;
        case 1251:
            return 7;
        default:
            return 0;
    }
}

uint32_t OsLangIdToLanguage(uint16_t langId) {
    uint32_t primary = langId & 0x3FF;
    uint32_t sub = langId >> 10;
    switch (primary) {
        case 0x12:
            return 1;  // Korean
        case 0x0C:
            return 2;  // French
        case 0x07:
            return 3;  // German
        case 0x10:
            return 4;  // Italian
        case 0x0A:
        case 0x03:
        case 0x2D:
        case 0x56:  // Spanish, Catalan, Basque, Galician
            return 5;
        case 0x04:  // Chinese: Taiwan, Hong Kong and Macau traditional; PRC and Singapore
                    // simplified
            return sub == 0x02 || sub == 0x04 ? 7 : 6;
        case 0x11:
            return 8;  // Japanese
        case 0x15:
            return 9;  // Polish
        case 0x19:
            return 10;  // Russian
        default:
            return 0;
    }
}

int32_t OsCountryToGroup(uint32_t country) {
    if (country == 1 || country == 2) return 0;
    if (country == 82) return 1;
    return -1;
}
