/*
 * Moves deployment settings from the text store behind CfgSettingsGet into the modules that use
 * them. ZvSettingsApply runs one step per group of keys; each step returns at once when its keys
 * are absent, parses into local storage, and calls the module's setter only when the whole value
 * has passed its checks. A bad value goes through pRefuse, which logs it and adds to the shared
 * refusal count, and the run carries on with the next step. The settings must be loaded before
 * ZvSettingsApply is called, since nothing here reads the file.
 */
#include "Products/Zv/ZvSettings.h"

#include <cstring>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "client/core/CfgSettings.h"
#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Profile.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StorePhone.h"
#include "client/core/EdMail.h"
#include "client/game/ConstManifest.h"
#include "client/net/DiagReport.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/GcConn.h"
#include "client/net/GcPortal.h"

namespace {

// Returns 0 to 15, or -1 for anything else. The terminating zero also gives -1, so a caller may
// pass any char.
int pHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A number written in hex, most significant digit first, into bytes little
// endian (least significant first); the digits must fit and none may be
// missing from a byte pair at the low end.
bool pParseHexLe(const char* text, uint8_t* out, uint32_t bytes) {
    // Odd digit counts are accepted, because the walk starts at the last digit and an absent top
    // digit stays 0. "10001" into 3 bytes gives 01 00 01, which is 65537.
    const size_t n = strlen(text);
    if (n == 0 || n > 2 * size_t(bytes)) return false;
    // Clearing first is required: the digits are or-ed in below, and short input leaves the upper
    // bytes untouched. After a false return out may hold part of a number, so callers must drop
    // it.
    memset(out, 0, bytes);
    for (size_t i = 0; i < n; ++i) {
        const int d = pHexDigit(text[n - 1 - i]);
        if (d < 0) return false;
        // Even i fills the low half of byte i / 2 and odd i the high half. For "1a2b" the digits b
        // and 2 make out[0] = 0x2b, then a and 1 make out[1] = 0x1a.
        out[i / 2] |= uint8_t(d << (4 * (i % 2)));
    }
    return true;
}

// Takes digits only: no sign, no spaces, no empty text. out is written only on success.
bool pParseDecimal(const char* text, uint32_t* out) {
    uint64_t v = 0;
    if (*text == 0) return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        v = v * 10 + uint32_t(*text - '0');
        // Testing after each digit keeps v below 2^32 before the next multiplication, so the
        // 64-bit sum cannot wrap however long the text is. 4294967295 passes and 4294967296 is
        // refused.
        if (v > 0xFFFFFFFFu) return false;
    }
    *out = uint32_t(v);
    return true;
}

// Counts one refusal per call, not per key: a group that is applied as a whole, such as the three
// msg keys, adds 1 even if several of its values are bad.
void pRefuse(uint32_t* refused, const char* what) {
    LogPrintfA(kLogError, "Settings: %s refused; the built-in value stays\n", what);
    ++*refused;
}

// The three values belong to one exchange, so they are replaced together or not at all. One
// missing key refuses the other two as well, and k reaches MsgKeyBlockSet only when all three have
// parsed.
void pApplyKeyExchange(uint32_t* refused) {
    const char* g = CfgSettingsGet("msg.generator");
    const char* p = CfgSettingsGet("msg.prime");
    const char* y = CfgSettingsGet("msg.server-public");
    if (!g && !p && !y) return;
    MsgKeySettings k{};
    if (!g || !p || !y || !pParseDecimal(g, &k.generator) || !pParseHexLe(p, k.prime, 64) ||
        !pParseHexLe(y, k.serverPublic, 64)) {
        pRefuse(refused, "the key exchange values (msg.generator, msg.prime, msg.server-public)");
        return;
    }
    MsgKeyBlockSet(&k);
}

// Modulus and exponent form one key, so either one alone is refused. The bytes are little endian,
// which makes the last modulus byte the most significant; requiring it to be nonzero refuses a
// modulus written with too few digits, which pParseHexLe alone would accept and pad with zeros.
void pApplyPublicKey(uint32_t* refused) {
    const char* m = CfgSettingsGet("rsa.modulus");
    const char* e = CfgSettingsGet("rsa.exponent");
    if (!m && !e) return;
    TvkPublicKey key{};
    if (!m || !e || !pParseHexLe(m, key.modulus, TVK_MODULUS_BYTES) ||
        key.modulus[TVK_MODULUS_BYTES - 1] == 0 || !pParseHexLe(e, key.exponent, 3)) {
        pRefuse(refused, "the public key (rsa.modulus, rsa.exponent)");
        return;
    }
    TvkSetPublicKey(&key);
}

// The length must stay below capacity to leave room for the terminating zero: a field of 8 takes
// at most 7 characters. On false, out is unchanged, and pApplyMail relies on that to keep the old
// text.
bool pCopyText(const char* value, char* out, size_t capacity) {
    if (strlen(value) >= capacity) return false;
    strcpy(out, value);
    return true;
}

void pApplyMail(uint32_t* refused) {
    struct Field {
        const char* key;
        size_t offset;
        size_t capacity;
    };
    // Each row gives a key and the place and size of its field inside EdMailConfig. sizeof serves
    // as the text capacity, so these members must be char arrays within the struct; with a pointer
    // member the copy would overwrite the pointer itself.
    const Field fields[] = {
        {"mail.endpoint", offsetof(EdMailConfig, endpoint), sizeof(EdMailConfig::endpoint)},
        {"mail.sender", offsetof(EdMailConfig, sender), sizeof(EdMailConfig::sender)},
        {"mail.recipients", offsetof(EdMailConfig, recipients), sizeof(EdMailConfig::recipients)},
        {"mail.domain", offsetof(EdMailConfig, domain), sizeof(EdMailConfig::domain)},
    };
    // Starting from the configuration in use lets fields without a setting, or with a refused one,
    // keep their present text. Unlike the key groups, the mail fields are judged one by one, and
    // the result is set once at the end if at least one was taken.
    EdMailConfig config = EdMailGetConfig();
    bool changed = false;
    for (const Field& f : fields) {
        const char* v = CfgSettingsGet(f.key);
        if (!v) continue;
        if (!pCopyText(v, reinterpret_cast<char*>(&config) + f.offset, f.capacity)) {
            pRefuse(refused, f.key);
            continue;
        }
        changed = true;
    }
    if (changed) EdMailSetConfig(config);
}

// The network diagnostic's servers and the ports of its server test.
void pApplyDiagnostic(uint32_t* refused) {
    // Each host stands alone: a refused one does not stop the others. DiagSetHost judges the text.
    for (uint32_t h = 0; h < DIAG_HOST_COUNT; ++h) {
        const char* key = DiagHostKey(static_cast<DiagHost>(h));
        const char* v = CfgSettingsGet(key);
        if (v && !DiagSetHost(static_cast<DiagHost>(h), v)) pRefuse(refused, key);
    }
    if (const char* v = CfgSettingsGet("diag.ports")) {
        // The part before the comma is copied out because pParseDecimal needs terminated text. The
        // zero fill supplies the terminator, as at most 15 characters are copied. With "6112,80",
        // first becomes "6112" and the rest is parsed in place; a second comma fails there as a
        // non-digit.
        char first[16] = {};
        const char* comma = strchr(v, ',');
        uint32_t ports[DIAG_SERVER_PORTS] = {};
        if (!comma || size_t(comma - v) >= sizeof(first)) {
            pRefuse(refused, "diag.ports");
            return;
        }
        memcpy(first, v, size_t(comma - v));
        if (!pParseDecimal(first, &ports[0]) || !pParseDecimal(comma + 1, &ports[1]) ||
            !DiagSetServerPorts(ports))
            pRefuse(refused, "diag.ports");
    }
}

// <modulus>:<exponent>: a key that signs downloaded code (256 and at most 3
// bytes in hex, most significant first). False when it does not parse.
bool pParseSigKey(const char* v, CptRsaPublicKey* key) {
    // Splits at the first colon. The modulus buffer holds two digits per byte plus the terminator,
    // so a longer modulus part is refused before it is copied. key is written only after both
    // parts have parsed.
    const char* colon = strchr(v, ':');
    uint8_t le[DN_UPDATE_SIG_BYTES];
    uint8_t exponent[3];
    char modulus[2 * DN_UPDATE_SIG_BYTES + 1];
    const size_t mLen = colon ? size_t(colon - v) : 0;
    if (!colon || mLen >= sizeof(modulus)) return false;
    memcpy(modulus, v, mLen);
    modulus[mLen] = 0;
    if (!pParseHexLe(modulus, le, DN_UPDATE_SIG_BYTES) || !pParseHexLe(colon + 1, exponent, 3))
        return false;
    // pParseHexLe yields the least significant byte first while this key structure is filled most
    // significant first, so the bytes are reversed. The exponent becomes a plain number: bytes 01
    // 00 01 give 1 + 65536 = 65537.
    for (uint32_t i = 0; i < DN_UPDATE_SIG_BYTES; ++i)
        key->modulus[i] = le[DN_UPDATE_SIG_BYTES - 1 - i];
    key->modulusSize = DN_UPDATE_SIG_BYTES;
    key->exponent =
        uint32_t(exponent[0]) | uint32_t(exponent[1]) << 8 | uint32_t(exponent[2]) << 16;
    return true;
}

// update.key: the key that a newer program fetched from the file servers
// must be signed with.
void pApplyUpdateKey(uint32_t* refused) {
    // The setter has a say too: a key that parses but that DnUpdateSetKey turns down is counted as
    // refused in the same way.
    const char* v = CfgSettingsGet("update.key");
    if (!v) return;
    CptRsaPublicKey key{};
    if (!pParseSigKey(v, &key) || !DnUpdateSetKey(&key))
        pRefuse(refused, "the update key (update.key); newer programs are refused");
}

// portal.key: the key that the portal login library must be signed with.
void pApplyPortalKey(uint32_t* refused) {
    // Same form and handling as update.key, but a separate key: setting one does not change the
    // other.
    const char* v = CfgSettingsGet("portal.key");
    if (!v) return;
    CptRsaPublicKey key{};
    if (!pParseSigKey(v, &key) || !GcPortalSetKey(&key))
        pRefuse(refused, "the portal key (portal.key); the portal library is not loaded");
}

// manifest.start-file-id (decimal) and manifest.list0 to manifest.list2
// (comma-separated decimal ids): the manifest's "Manifest" section.
void pApplyManifest(uint32_t* refused) {
    // kKeys and kNames are matched by index, so a new entry must be added to both at the same
    // place and the loop bound raised with them.
    static const char* const kKeys[] = {"manifest.start-file-id", "manifest.list0",
                                        "manifest.list1", "manifest.list2"};
    static const char16_t* const kNames[] = {u"StartFileId", u"List0", u"List1", u"List2"};
    Array<char16_t> text;
    // Builds a small profile text in memory, starting with a byte order mark, so that the manifest
    // module can read settings through the ordinary profile parser. A manifest.list0 of "12,40"
    // becomes the line "List0 = 12,40".
    text.Append(char16_t(0xFEFF));
    text.Append(u"[Manifest]\n", 11);
    bool any = false;
    for (uint32_t i = 0; i < 4; ++i) {
        const char* v = CfgSettingsGet(kKeys[i]);
        if (!v) continue;
        // Digits and commas only: a value cannot reach another key or section.
        bool ok = *v != 0;
        for (const char* p = v; *p && ok; ++p) ok = (*p >= '0' && *p <= '9') || *p == ',';
        if (!ok) {
            pRefuse(refused, kKeys[i]);
            continue;
        }
        text.Append(kNames[i], StrLenW(kNames[i]));
        text.Append(u" = ", 3);
        for (const char* p = v; *p; ++p) text.Append(char16_t(*p));
        text.Append(u'\n');
        any = true;
    }
    // With no accepted value the manifest module is not called at all. The text is freed by hand
    // on both ways out.
    if (!any) {
        text.Free();
        return;
    }
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.Data(), text.Count());
    if (!ConstManifestLoadSettings(profile)) pRefuse(refused, "the manifest (manifest.*)");
    HandleClose(profile);
    text.Free();
}

// store.quote-retries (decimal, 1-1000): how often the checkout page asks
// again for a quote the server has not ready yet.
void pApplyStoreRetries(uint32_t* refused) {
    const char* v = CfgSettingsGet("store.quote-retries");
    if (!v) return;
    uint32_t n = 0;
    bool ok = *v != 0;
    for (const char* p = v; *p && ok; ++p) {
        // The bound on n is tested before each further digit, so long input stops the loop well
        // before n could overflow. "1001" gets through the loop with n = 1001 and is refused by
        // the range test below it; "0" is refused there too.
        ok = *p >= '0' && *p <= '9' && n <= 1000;
        n = n * 10 + uint32_t(*p - '0');
    }
    if (!ok || n == 0 || n > 1000) {
        pRefuse(refused, "store.quote-retries");
        return;
    }
    StoreCheckoutSetQuoteRetryLimit(n);
}

// store.phone-provider: the phone payment provider's site, "https://" and a
// host name (letters, digits, ".", "-", an optional ":port"), no path.
void pApplyPhoneProvider(uint32_t* refused) {
    const char* v = CfgSettingsGet("store.phone-provider");
    if (!v) return;
    const size_t n = strlen(v);
    bool ok = n > 8 && n < 120 && strncmp(v, "https://", 8) == 0;
    for (size_t i = 8; i < n && ok; ++i) {
        const char c = v[i];
        ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '.' || c == '-' || c == ':';
    }
    char16_t host[128];
    if (!ok || StrUtf8ToUtf16(host, v, 128) == 0) {
        pRefuse(refused, "store.phone-provider");
        return;
    }
    StorePhoneSetProviderHost(host);
}

}  // namespace

// The steps do not depend on one another, and a refusal in one does not stop the rest. A bad
// msg.prime and two overlong mail fields together return 3. ui.last-device is not counted here, as
// ZvUiInit reads it later.
uint32_t ZvSettingsApply() {
    uint32_t refused = 0;
    if (const char* auth = CfgSettingsGet("auth.server")) {
        char16_t text[64];
        if (auth[0] == 0 || StrUtf8ToUtf16(text, auth, 64) == 0 || !GcConnSetAuthServer(text))
            pRefuse(&refused, "auth.server");
    }
    pApplyKeyExchange(&refused);
    pApplyPublicKey(&refused);
    pApplyMail(&refused);
    pApplyDiagnostic(&refused);
    pApplyUpdateKey(&refused);
    pApplyPortalKey(&refused);
    pApplyManifest(&refused);
    pApplyStoreRetries(&refused);
    pApplyPhoneProvider(&refused);
    return refused;
}
