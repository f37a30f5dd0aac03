/*
 * Decides the text and audio languages, holding for each kind a chosen value and an optional
 * preview that covers it. Candidates are judged by UiLanguageIsAllowed from the UI state and the
 * territory; UiLanguageSet then stores the choice and passes it to the preferences, the text
 * system and the servers, whereas a preview reaches only the text system and the locale. Text is
 * settled before audio, because the audio default follows the chosen text language. The Lang
 * functions serve the list of languages with the user's own first.
 */
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiHooks.h"
#include "Products/Zv/Ui/UiStart.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "client/core/MainCli.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/net/DnApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcAuthCmd.h"

namespace {

constexpr uint32_t kLanguageReserved = 7;  // no text language; audio only
constexpr uint32_t kServerLanguages = 11;  // ids the servers and web pages know
constexpr uint32_t kStateLogin = 1;
constexpr uint32_t kStateStore = 6;
constexpr uint32_t kStateNone = 10;
constexpr uint32_t kPrefLanguage = 10;
constexpr uint32_t kPrefLanguageAudio = 11;
constexpr uint32_t kPrefAudioMatchesText = 19;
constexpr uint32_t kTextStringsPerFile = 1024;
constexpr uint32_t kLocaleKeepFonts = 1;
constexpr uint32_t kLocalePreview = 2;

// Position and id differ at the end: index 11 is language 17. kNames runs parallel to this table,
// so both must change together.
const uint32_t kIds[LANG_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17};
const uint32_t kNames[LANG_COUNT] = {2563, 2564, 2565,  2566,  2567,  2568,
                                     2569, 2570, 57795, 44179, 58781, 2572};
// Order in which the text files of the languages are registered.
const uint32_t kRegisterOrder[LANG_COUNT] = {0, 1, 2, 3, 4, 5, 6, 8, 17, 7, 9, 10};

struct LangState {
    bool built = false;
    uint32_t builtFor = 0;  // the system language the list was built for
    uint32_t list[LANG_COUNT];
    uint32_t names[LANG_COUNT];
};

// Both arrays are indexed by kind, and -1 means nothing chosen or no preview. A preview leaves
// chosen untouched, which is what lets UiLanguageRestore go back to it.
struct UiLanguageState {
    int32_t chosen[2] = {-1, -1};
    int32_t preview[2] = {-1, -1};
};

LangState& pLang() {
    static LangState s;
    return s;
}

UiLanguageState& pS() {
    static UiLanguageState s;
    return s;
}

// Asks the UI's hook first, then the main client's, and answers 0 when neither is filled.
uint32_t pUserLanguage() {
    const UiLanguageHooks& h = UiGetHooks().language;
    if (h.getUserLanguage) return h.getUserLanguage();
    return MainCliGetHooks().getUserLanguage ? MainCliGetHooks().getUserLanguage() : 0;
}

uint32_t pState() {
    return UiGetHooks().language.getState ? UiGetHooks().language.getState()
                                          : static_cast<uint32_t>(UiGetState());
}

int32_t pInstallTerritory() {
    return UiGetHooks().language.getInstallTerritory ? UiGetHooks().language.getInstallTerritory()
                                                     : UiLanguageInstallTerritory();
}

int32_t pAccountTerritory() { return static_cast<int32_t>(GcGetAccountTerritory()); }

const LangState& pLangBuilt() {
    // Tested on each access, so a change of the user's language reorders the list without a call
    // from outside.
    if (!pLang().built || pLang().builtFor != pUserLanguage()) LangInitialize();
    return pLang();
}

bool pIsChinaTerritory(int32_t territory) { return territory == 5 || territory == 6; }

// Whether the language preferences may hold id: the offered text languages
// (0-10 but 7, and 17) and the audio languages. Language 7 can still become
// the text language (the defaults in territories 5 and 6); the preference
// then keeps its value rather than being refused as out of range.
bool pPrefHolds(uint32_t id, uint32_t kind) {
    if (kind == UI_LANGUAGE_AUDIO) return LangIsAudioLanguage(id);
    return id != kLanguageReserved && (id < kServerLanguages || id == 17);
}

void pRequestTextFile(uint32_t fileId) { DnRequestFiles(1, &fileId, DN_REQ_HIGH); }

void pSetReason(uint32_t* reason, uint32_t value) {
    if (reason) *reason = value;
}

// The first language of 0-10 that may be chosen as kind, -1 when none.
int32_t pFirstAllowed(uint32_t kind) {
    // The search ends at 10, so it never yields language 17.
    for (uint32_t id = 0; id < kServerLanguages; ++id)
        if (UiLanguageIsAllowed(id, kind, nullptr)) return static_cast<int32_t>(id);
    return -1;
}

// Start-up choice of one kind: the candidate, else the first allowed of 0-10.
void pStartChoose(uint32_t kind, uint32_t candidate) {
    // A stored preference past the language table is simply refused here and replaced by the first
    // allowed language.
    if (UiLanguageTrySet(candidate, kind, nullptr)) return;
    const int32_t first = pFirstAllowed(kind);
    if (first >= 0) {
        UiLanguageSet(static_cast<uint32_t>(first), kind);
        return;
    }
    // Nothing is allowed before login (installation territories 5 and 6 admit
    // no text language): start with the default rather than with none.
    const uint32_t fallback =
        kind == UI_LANGUAGE_TEXT ? UiLanguageGetDefault() : UiLanguageGetAudioDefault();
    LogPrintfA(kLogError, "UiLanguage: no %s language allowed, using %u",
               kind == UI_LANGUAGE_TEXT ? "text" : "audio", fallback);
    // UiLanguageSet does not ask for permission, which is why it can take a language that was
    // refused. It does assert the range, so an id past the limit becomes 0 first.
    UiLanguageSet(fallback < LANG_ID_LIMIT ? fallback : 0, kind);
}

}  // namespace

// ---- LangApi ---------------------------------------------------------------------

bool LangIsTextLanguage(uint32_t id) { return id != kLanguageReserved; }

bool LangIsAudioLanguage(uint32_t id) { return id <= 5 || id == kLanguageReserved; }

uint32_t LangGetCount() { return LANG_COUNT; }

uint32_t LangGetByIndex(uint32_t index) {
    ASSERTMSG(index < LANG_COUNT, "LangApi: index out of range");
    // Index 0 is the user's own language when the table has it.
    return pLangBuilt().list[index];
}

uint32_t LangGetNameText(uint32_t id) {
    for (uint32_t i = 0; i < LANG_COUNT; ++i)
        if (kIds[i] == id) return kNames[i];
    return TEXT_ID_NONE;
}

uint32_t LangGetNameTextAlt(uint32_t id) {
    // Ids 0 to 9 have consecutive texts, 57796 to 57805; 17 takes the one after them and 10 has a
    // text elsewhere.
    if (id <= 9) return 57796 + id;
    if (id == 10) return 58782;
    if (id == 17) return 57806;
    return TEXT_ID_NONE;
}

// The short names are the district lists' second names.
uint32_t LangGetShortNameText(uint32_t id) { return LangGetNameTextAlt(id); }

// Tries the language itself, then the user's, then 0. For text language 8 and a user language of 3
// the answer is 3; with a user language of 9, which has no audio, it is 0.
uint32_t LangGetAudioFallback(uint32_t id) {
    if (LangIsAudioLanguage(id)) return id;
    const uint32_t system = pUserLanguage();
    return LangIsAudioLanguage(system) ? system : 0;
}

// The first pass places the user's language and the second the others in table order, so user
// language 3 gives 3, 0, 1, 2, 4 and so on. If the table lacks it, the first pass adds nothing and
// the second adds every entry, so the list is full either way.
void LangInitialize() {
    LangState& s = pLang();
    const uint32_t system = pUserLanguage();
    uint32_t n = 0;
    for (uint32_t i = 0; i < LANG_COUNT; ++i)
        if (kIds[i] == system) {
            s.list[n] = kIds[i];
            s.names[n++] = kNames[i];
        }
    for (uint32_t i = 0; i < LANG_COUNT; ++i)
        if (kIds[i] != system) {
            s.list[n] = kIds[i];
            s.names[n++] = kNames[i];
        }
    s.built = true;
    s.builtFor = system;
}

// ---- UiLanguage ------------------------------------------------------------------

void UiLanguageStart() {
    const uint32_t preferred = PrGetNumber(kPrefLanguage);
    pStartChoose(UI_LANGUAGE_TEXT, preferred);
    // With the flag set, audio starts from the stored text preference, not from the text language
    // just settled. A preference of 8 is no audio language, so pStartChoose goes on to the first
    // allowed one.
    const uint32_t audio =
        PrGetFlag(kPrefAudioMatchesText) ? preferred : PrGetNumber(kPrefLanguageAudio);
    pStartChoose(UI_LANGUAGE_AUDIO, audio);
    UiLanguageRegisterFiles();
}

// Tells no other system. With chosen back at -1, the next UiLanguageSet is not skipped as a
// repeat.
void UiLanguageShutdown() {
    UiLanguageState& s = pS();
    s.chosen[0] = s.chosen[1] = -1;
    s.preview[0] = s.preview[1] = -1;
}

int32_t UiLanguageGet(uint32_t kind) {
    ASSERTMSG(kind < 2, "UiLanguage: kind out of range");
    const UiLanguageState& s = pS();
    // Gives -1 until a language has been chosen or previewed.
    return s.preview[kind] != -1 ? s.preview[kind] : s.chosen[kind];
}

int32_t UiLanguageGetChosen(uint32_t kind) {
    ASSERTMSG(kind < 2, "UiLanguage: kind out of range");
    return pS().chosen[kind];
}

// The tests run in a fixed order, and the first that decides ends the check: kind, state before
// login, instance flag, store, account territory, reserved language. Callers should go by the
// result and not by the reason, since refusals before login leave the reason at none.
bool UiLanguageIsAllowed(uint32_t id, uint32_t kind, uint32_t* reason) {
    pSetReason(reason, UI_LANGUAGE_REFUSED_NONE);
    // Ids past the language table (a stored preference, for one) are no
    // language of any kind.
    const bool ofKind =
        id < LANG_ID_LIMIT && ((kind == UI_LANGUAGE_TEXT && LangIsTextLanguage(id)) ||
                               (kind == UI_LANGUAGE_AUDIO && LangIsAudioLanguage(id)));
    if (!ofKind) {
        pSetReason(reason, UI_LANGUAGE_REFUSED_KIND);
        return false;
    }
    const uint32_t state = pState();
    // In these states the installation's territory decides; the account's territory is consulted
    // only in the others.
    if (state == kStateLogin || state == kStateNone) {
        if (!pIsChinaTerritory(pInstallTerritory())) return true;
        // Text language 7 has already failed the kind test, so in territories 5 and 6 no text
        // language passes at this point.
        if (kind == UI_LANGUAGE_TEXT) return id == kLanguageReserved;
        return id == 0 || id == kLanguageReserved;
    }
    // This flag lifts the store, territory and reserved-language limits below, but not the kind
    // test above.
    if (MsCliGetInstanceFlag2()) return true;
    // The store takes only ids that the servers and web pages know, without 6; language 17 is
    // refused here too.
    if (state == kStateStore && (id >= kServerLanguages || id == 6)) {
        pSetReason(reason, UI_LANGUAGE_REFUSED_STORE);
        return false;
    }
    if (pIsChinaTerritory(pAccountTerritory())) {
        // Audio may be 0 or 7 in these territories. For text nothing is left, because 7 was
        // refused by its kind.
        if (id == kLanguageReserved || (id == 0 && kind == UI_LANGUAGE_AUDIO)) return true;
        pSetReason(reason, UI_LANGUAGE_REFUSED_TERRITORY);
        return false;
    }
    if (id == kLanguageReserved) {
        pSetReason(reason, UI_LANGUAGE_REFUSED_RESERVED);
        return false;
    }
    return true;
}

bool UiLanguageTrySet(uint32_t id, uint32_t kind, uint32_t* reason) {
    if (!UiLanguageIsAllowed(id, kind, reason)) return false;
    UiLanguageSet(id, kind);
    return true;
}

// Makes the choice final without checking that it is allowed; UiLanguageTrySet is the form that
// checks. For text language 17 the preference, the text system and the locale get 17, the server
// calls are skipped, and web pages get 0.
void UiLanguageSet(uint32_t id, uint32_t kind) {
    ASSERTMSG(id < LANG_ID_LIMIT, "UiLanguage: language out of range");
    ASSERTMSG(kind < 2, "UiLanguage: kind out of range");
    UiLanguageState& s = pS();
    // Choosing what is already chosen changes nothing, and a running preview stays until
    // UiLanguageRestore ends it.
    if (s.chosen[kind] == static_cast<int32_t>(id)) return;
    s.chosen[kind] = static_cast<int32_t>(id);
    // A new choice ends the preview of its kind, which would otherwise go on covering it in
    // UiLanguageGet.
    s.preview[kind] = -1;
    if (kind == UI_LANGUAGE_TEXT) {
        if (pPrefHolds(id, kind)) PrSetNumber(kPrefLanguage, id);
        TextSetLanguage(id);
        if (id < kServerLanguages) GcSetLanguage(id);
        OsUrlSetLanguage(id < kServerLanguages ? id : 0);
        if (id < kServerLanguages) MsCliSetTextLanguage(id);
        FrSetLocale(id, 0);
    } else {
        if (id < kServerLanguages) MsCliSetAudioLanguage(id);
        if (pPrefHolds(id, kind)) PrSetNumber(kPrefLanguageAudio, id);
    }
}

uint32_t UiLanguageGetDefault() {
    const uint32_t system = pUserLanguage();
    if (UiLanguageIsAllowed(system, UI_LANGUAGE_TEXT, nullptr)) return system;
    const int32_t first = pFirstAllowed(UI_LANGUAGE_TEXT);
    // When no text language is allowed the user's own is returned all the same, so the caller gets
    // an answer but no promise that it is allowed.
    return first >= 0 ? static_cast<uint32_t>(first) : system;
}

uint32_t UiLanguageGetAudioDefault() {
    // Reads the chosen text language and ignores a preview. If none is chosen, -1 becomes a large
    // id that is no audio language, and the fallback uses the user's language.
    const uint32_t text = static_cast<uint32_t>(pS().chosen[UI_LANGUAGE_TEXT]);
    return LangIsAudioLanguage(text) ? text : LangGetAudioFallback(text);
}

void UiLanguageResetToDefaults() {
    // Text goes first because the audio default is worked out from the text language chosen here.
    UiLanguageSet(UiLanguageGetDefault(), UI_LANGUAGE_TEXT);
    UiLanguageSet(UiLanguageGetAudioDefault(), UI_LANGUAGE_AUDIO);
}

// Takes first unless it is in effect already, and then second; a running preview counts as in
// effect. With 0 in effect, the pair 0 and 3 shows 3, and the same call again shows 0. A candidate
// that is not allowed is dropped silently.
void UiLanguagePreview(uint32_t first, uint32_t second, uint32_t kind) {
    ASSERTMSG(first < LANG_ID_LIMIT && second < LANG_ID_LIMIT, "UiLanguage: language out of range");
    ASSERTMSG(kind < 2, "UiLanguage: kind out of range");
    const int32_t inEffect = UiLanguageGet(kind);
    uint32_t candidate = first;
    if (static_cast<int32_t>(first) == inEffect) {
        if (static_cast<int32_t>(second) == inEffect) return;
        candidate = second;
    }
    if (!UiLanguageIsAllowed(candidate, kind, nullptr)) return;
    // Neither the preferences nor the servers hear of a preview. For audio, storing it is all that
    // happens.
    pS().preview[kind] = static_cast<int32_t>(candidate);
    if (kind == UI_LANGUAGE_TEXT) {
        TextSetLanguage(candidate);
        FrSetLocale(candidate, candidate == 0 ? kLocalePreview | kLocaleKeepFonts : kLocalePreview);
    }
}

// Switches between language 0 and the default on repeated calls. When the default is itself 0, it
// shows 0 and then stays there.
void UiLanguageSetDefaultText() { UiLanguagePreview(0, UiLanguageGetDefault(), UI_LANGUAGE_TEXT); }

// Passing the same language twice leaves no alternative, so a repeated call keeps the default
// showing instead of switching away.
void UiLanguagePreviewDefault() {
    const uint32_t language = UiLanguageGetDefault();
    UiLanguagePreview(language, language, UI_LANGUAGE_TEXT);
}

void UiLanguageRestore(uint32_t kind) {
    ASSERTMSG(kind < 2, "UiLanguage: kind out of range");
    UiLanguageState& s = pS();
    if (s.preview[kind] == -1) return;
    const int32_t chosen = s.chosen[kind];
    // The preview stays in place when there is no chosen language to go back to, or when that
    // language is not allowed at the moment.
    if (chosen < 0 || chosen >= static_cast<int32_t>(LANG_ID_LIMIT)) return;
    if (!UiLanguageIsAllowed(static_cast<uint32_t>(chosen), kind, nullptr)) return;
    s.preview[kind] = -1;
    if (kind == UI_LANGUAGE_TEXT) {
        TextSetLanguage(static_cast<uint32_t>(chosen));
        FrSetLocale(static_cast<uint32_t>(chosen), kLocalePreview);
    }
}

void UiLanguageReload() {
    UiLanguageRestore(UI_LANGUAGE_TEXT);
    UiLanguageRestore(UI_LANGUAGE_AUDIO);
}

void UiLanguageRegisterFiles() {
    TextSetFileSource(pRequestTextFile, kTextStringsPerFile);
    // The row width bounds the count below, for a row with no empty entry at its end.
    const uint32_t words = ConstTableRowWords(CONST_TABLE_TEXT_LANGUAGE);
    Array<char16_t> names;
    Array<const char16_t*> list;
    for (uint32_t language : kRegisterOrder) {
        const uint32_t* row = ConstTextGetLanguage(language);
        // File i holds the strings from 1024 * i on, so the files are taken
        // up to the first empty entry of the row.
        uint32_t count = 0;
        while (count < words && row[count] != 0) ++count;
        constexpr uint32_t kNameChars = 3;
        names.Clear();
        // Both arrays get their full size before list takes pointers into names, since growing
        // names later could move it and leave those pointers behind. Each file name has a slot of
        // 3 characters, so file 2 starts at 6. The extra element keeps the arrays from being empty
        // for a language without files.
        names.GrowCount(count * kNameChars + 1, true);
        list.Clear();
        list.GrowCount(count + 1, true);
        for (uint32_t i = 0; i < count; ++i) {
            FileMakeName(row[i], &names[i * kNameChars]);
            list[i] = &names[i * kNameChars];
        }
        // The two buffers are refilled for the next language and freed at the end, so these
        // pointers are good only for the duration of the call.
        TextSetLanguageFiles(language, count, list.Data());
    }
    names.Free();
    list.Free();
}

uint32_t UiLanguageGetUser() { return pUserLanguage(); }
