#pragma once
// Addresses of the web pages that the client opens in the user's browser
// (support answers, account pages, the store, news, the wiki and a wiki
// search), built from a page key and the game language, and the locale
// queries that choose languages. The site addresses are configuration.

#include <cstdint>

constexpr uint32_t OS_URL_LANGUAGE_INVALID = 0xFFFFFFFFu;
constexpr uint32_t OS_URL_KEY_COUNT = 52;  // keys 1 to 51
constexpr uint32_t OS_URL_KEY_WIKI = 20;

// The sites that addresses are built on; each holds a scheme and host and
// no trailing '/'.
struct OsUrlSites {
    const char* product;
    const char* wiki;
    const char* accountPortal;
    const char* store;
    const char* publisher;        // publisher's account and login site
    const char* publisherHelp;    // publisher's help answers (language 1 and others)
    const char* publisherHelpEu;  // publisher's European help site
    const char* japanPortal;
    const char* promotion;  // the other product's promotional site
};
// Replaces the configured sites (the object must stay alive); null restores
// the defaults.
void OsUrlSetSites(const OsUrlSites* sites);

void OsUrlSetLanguage(uint32_t language);
uint32_t OsUrlGetLanguage();

void OsUrlBuildQuery(uint32_t key, const char* query, uint32_t size, char* out);
void OsUrlBuild(uint32_t key, uint32_t size, char* out);
void OsUrlBuildSearch(const char16_t* text, uint32_t size, char* out);
// The wiki's search page for a query (not empty): the query as UTF-8,
// escaped as OsUrlEscape does, after "?search=". Writes the address only when
// it fits into size bytes (else an empty text) and answers the size it needs,
// terminator included; a typed character may take 9 bytes.
uint32_t OsUrlBuildWikiSearch(const char16_t* query, uint32_t size, char* out);
// Escapes text into size bytes: letters, digits and '_' stay, ' ' becomes
// '+', other bytes "%XX"; a piece that does not fit ends the escaping.
void OsUrlEscape(char* out, const char* text, uint32_t size);
// Three bytes per byte plus one.
uint32_t OsUrlEscapedSize(const char* text);

// Open an address in the user's browser (Windows builds).
void OsUrlOpen(uint32_t key);
void OsUrlOpenAnsi(const char* address);
void OsUrlOpenWide(const char16_t* address);

// Locale queries, and the mappings they use.
uint32_t OsGetCodePageIndex();
uint32_t OsGetUserLanguage();
int32_t OsGetCountryGroup();
uint32_t OsCodePageToIndex(uint32_t codePage);
uint32_t OsLangIdToLanguage(uint16_t langId);
int32_t OsCountryToGroup(uint32_t country);
