#pragma once
// The text and audio languages. LangApi is the table of the languages the
// client knows; UiLanguage keeps the chosen text language (kind 0) and audio
// language (kind 1), checks a choice against the territory and the UI state,
// applies a change to every module that depends on it (preferences, text
// store, server client, web addresses, mission client, frame locale) and
// lets the text language be previewed without changing the choice.
//
//   UiLanguageStart();          // UI start: choose both languages, register
//                               // the text files of every language
//   UiLanguagePreviewDefault(); // preview key pressed
//   UiLanguageRestore(UI_LANGUAGE_TEXT);  // preview key released

#include <cstdint>

// Language kinds.
enum : uint32_t {
    UI_LANGUAGE_TEXT = 0,
    UI_LANGUAGE_AUDIO = 1,
};

// Reasons a language is refused (UiLanguageIsAllowed).
enum : uint32_t {
    UI_LANGUAGE_REFUSED_NONE = 0,
    UI_LANGUAGE_REFUSED_RESERVED = 1,   // id 7 as a choice
    UI_LANGUAGE_REFUSED_KIND = 2,       // not a language of that kind
    UI_LANGUAGE_REFUSED_STORE = 3,      // not offered in the in-game store
    UI_LANGUAGE_REFUSED_TERRITORY = 4,  // not offered in the account's territory
};

constexpr uint32_t LANG_COUNT = 12;
constexpr uint32_t LANG_ID_LIMIT = 18;  // ids below this are valid ids

// ---- LangApi ---------------------------------------------------------------------

bool LangIsTextLanguage(uint32_t id);
bool LangIsAudioLanguage(uint32_t id);
uint32_t LangGetCount();
// The id at index (below 12) of the language list (the system's language first).
uint32_t LangGetByIndex(uint32_t index);
// The text id of a language's name; 100267 for ids without one.
uint32_t LangGetNameText(uint32_t id);
// The second name text of a language (district lists); 100267 for ids without one.
uint32_t LangGetNameTextAlt(uint32_t id);
// The text id of a language's short name (party search rows); 100267 for
// ids without one.
uint32_t LangGetShortNameText(uint32_t id);
// id when it is an audio language; else the system's language when that is
// one; else 0.
uint32_t LangGetAudioFallback(uint32_t id);
// Builds the language list from the system's language (UiLanguageHooks);
// the first use builds it, tests call this after changing the hooks.
void LangInitialize();

// ---- UiLanguage ------------------------------------------------------------------

// What the language choice reads that tests replace; the program leaves
// every member null, which is the default noted beside it. (The account's
// territory is the server client's, GcGetAccountTerritory; whether the
// current instance allows a language change the mission client's,
// MsCliGetInstanceFlag2.)
struct UiLanguageHooks {
    // The UI state (UiGetState, 10 without a game root and before login).
    uint32_t (*getState)();
    // The installation's territory (InGetTerritory; none in host builds), -1
    // when none is stored.
    int32_t (*getInstallTerritory)();
    // The system's language (the start-up hooks' OsGetUserLanguage).
    uint32_t (*getUserLanguage)();
};
// Replaces the hooks (null: all defaults); the table must stay alive.
// The installation's territory as the platform stores it (-1 when none, and
// on hosts without an installation).
int32_t UiLanguageInstallTerritory();

// UI start: chooses the text language (number preference 10, else the first
// of 0-10 allowed) and the audio language (the preferred text language when
// flag preference 19 is set, else number preference 11; else the first of
// 0-10 allowed), then registers the text files of every language.
void UiLanguageStart();
// Forgets both choices and previews (UI stop, tests).
void UiLanguageShutdown();

// The language in effect (the preview when there is one, else the choice).
int32_t UiLanguageGet(uint32_t kind);
// The chosen language; -1 before the first choice.
int32_t UiLanguageGetChosen(uint32_t kind);
// Whether id may be chosen as a language of kind; reason (optional) gets 0
// or one of UI_LANGUAGE_REFUSED_*.
bool UiLanguageIsAllowed(uint32_t id, uint32_t kind, uint32_t* reason);
// UiLanguageIsAllowed, then UiLanguageSet when allowed; true when set.
bool UiLanguageTrySet(uint32_t id, uint32_t kind, uint32_t* reason);
// Makes id (below 18) the chosen language of kind (below 2) and applies it;
// nothing when it is already chosen.
void UiLanguageSet(uint32_t id, uint32_t kind);
// The system's language when it is allowed as text language; else the first
// allowed text language of 0-10; else the system's language.
uint32_t UiLanguageGetDefault();
// The system's language (the hooks' getUserLanguage).
uint32_t UiLanguageGetUser();
// The chosen text language when it is an audio language, else its fallback.
uint32_t UiLanguageGetAudioDefault();
// Sets the default text language, then the default audio language.
void UiLanguageResetToDefaults();
// Previews first (or second, when first is in effect) as the language of kind.
void UiLanguagePreview(uint32_t first, uint32_t second, uint32_t kind);
void UiLanguageSetDefaultText();
void UiLanguagePreviewDefault();
// Drops the preview of kind when the chosen language is still allowed.
void UiLanguageRestore(uint32_t kind);
void UiLanguageReload();
// Gives the text store its file request procedure and registers the text
// files of every language.
void UiLanguageRegisterFiles();
