#pragma once
// Constant texts: the built-in 8-bit texts that start-up reads before any
// archive is open, the text table of the "no text" id, the key tables, names
// of countries and states, and texts of times, dates and durations.
//
// Encoded texts are built by the text store, which lies above this module:
// the program fills ConstTextServices at start-up. Until it does, the
// operations that return an encoded text return null.

#include <cstdint>

using ConstEncodedText = const char16_t*;

// ---- Encoded texts through the text store ------------------------------------

// One parameter of a text: numeric tags 1-6 and 13-15 take number, tags 7-9
// take string (a literal), tags 10-12 take text (a nested encoded text).
struct ConstTextParam {
    uint32_t tag;
    uint32_t number;
    const char16_t* string;
    ConstEncodedText text;
};
struct ConstTextServices {
    // The encoded text of textId with count parameters (a temporary text).
    ConstEncodedText (*encode)(uint32_t textId, const ConstTextParam* params, uint32_t count);
    // The encoded literal text of the character that a printable input code
    // gives in the user's keyboard layout; null when none.
    ConstEncodedText (*encodeKeyChar)(uint32_t inputCode);
};
// Null restores the empty services.
void ConstTextSetServices(const ConstTextServices* services);
// The encoded text of textId with its parameters; null without services.
ConstEncodedText ConstTextEncode(uint32_t textId, const ConstTextParam* params, uint32_t count);

// ---- Texts the windows share ----------------------------------------------------

// Button labels of the text table that dialogs and windows share.
enum : uint32_t {
    TEXT_OK = 23,
    TEXT_CANCEL = 24,
    TEXT_YES = 25,
    TEXT_NO = 26,
    TEXT_CLOSE = 40,
};

// ---- Built-in texts -------------------------------------------------------------

constexpr uint32_t CONST_TXT_EMB_COUNT = 61;
// The 8-bit built-in text of row (below 61) in the user's language; rows the
// program has no text for give "".
const char* ConstTxtEmbGetText(uint32_t row);
// The per-language text table of the "no text" id (18 entries).
const char16_t* const* ConstTextGetTable();
// The text file ids of a language (below 18): four words.
const uint32_t* ConstTextGetLanguage(uint32_t language);

// ---- Keys -------------------------------------------------------------------------

constexpr uint32_t CONST_KEY_SLOTS = 117;
constexpr uint32_t CONST_KEY_INPUT_CODES = 262;
// The default key map: one word per key slot.
const uint32_t* ConstKeyGetDefaultBindings();
// The encoded text naming an input code (below 262).
ConstEncodedText ConstKeyGetName(uint32_t inputCode);
// The encoded text describing an input action (below 262); null when the
// tables give it none.
ConstEncodedText ConstKeyGetHelp(uint32_t inputCode);

// ---- Countries and states -------------------------------------------------------

constexpr uint32_t CONST_COUNTRY_COUNT = 196;
constexpr uint32_t CONST_US_STATE_COUNT = 61;
constexpr uint32_t CONST_COUNTRY_TEXT_FIRST = 203;
constexpr uint32_t CONST_US_STATE_TEXT_FIRST = 40400;
// The encoded name of a country (text 203 + index); null past the end.
ConstEncodedText ConstCountryGetName(uint32_t index);
// The text id of a country's name; 0 past the end.
uint32_t ConstCountryGetNameTextId(uint32_t index);
// The two-letter code of a country (terminated); null past the end.
const char* ConstCountryGetCode(uint32_t index);
ConstEncodedText ConstUsStateGetName(uint32_t index);
const char* ConstUsStateGetCode(uint32_t index);

// ---- Times --------------------------------------------------------------------------

// {unit below 7 (seconds, minutes, hours, days, weeks, months, years), count}.
struct ConstTimeCountUnit {
    uint32_t unit;
    uint32_t count;
};
// Text 1635 with the count (tag 1) and the unit's name, text 1636 + unit (tag 10).
ConstEncodedText ConstTimeFormatCountUnit(const ConstTimeCountUnit* value);
// A duration as a count of its largest whole unit.
ConstEncodedText ConstTimeFormatDuration(uint32_t seconds);
// Text 59835 with the whole hours (tag 1) and text 1638 (tag 10).
ConstEncodedText ConstTimeFormatHours(uint32_t seconds);
// Under an hour text 31896 with minutes and seconds ("%02u", tags 8 and 9),
// else text 31895 with hours ("%u"), minutes and seconds (tags 7, 8, 9).
ConstEncodedText ConstTimeFormatClock(uint32_t seconds);
// The local date of a file time: text 1630 (flag above 0) or 61774 (flag 0),
// day tag 2, month tag 3, year tag 4.
ConstEncodedText ConstTimeFormatDate(uint32_t flag, uint32_t fileTimeLow, uint32_t fileTimeHigh);
// The local date of a file time as text 1631 with the same tags.
ConstEncodedText ConstTimeFormatDateText(uint32_t fileTimeLow, uint32_t fileTimeHigh);
// Text 1634: tag 1 the hour on a 12-hour clock, tag 7 the minutes ("%02u"),
// tag 3 the hour on a 24-hour clock, tag 11 text 1632 before noon, 1633 after.
ConstEncodedText ConstTimeFormatTimeOfDay(uint64_t fileTime);
// The name of month 1-12: form 0 texts 1606-1617, form 1 texts 1618-1629.
ConstEncodedText ConstTimeGetMonthName(uint32_t month, uint32_t form);

// ---- Tournaments and observer mode -------------------------------------------------

// Text id of tournament text index below 32: 59135, 75506, then 81892 + index - 2.
uint32_t ConstTournamentGetNameText(uint32_t index);
uint32_t ConstTournamentGetRulesText(uint32_t index);
// Text 73504, 73499, 73500, 73501, 73497 for type 0-4, 73496 for others,
// with tag 1 the progress limit and tag 2 the progress.
ConstEncodedText ConstTournamentGetText(uint32_t type, uint32_t progressLimit, uint32_t progress);
// Text id of an observe event number (100267 for numbers without text).
uint32_t ConstObserveGetEventText(uint32_t event);
// Text id of an observe match type below 10.
uint32_t ConstObserveGetTypeText(uint32_t type);

// ---- Fonts and text styles ---------------------------------------------------------

constexpr uint32_t CONST_FONT_COUNT = 120;
constexpr uint32_t CONST_TEXT_STYLE_COUNT = 15;
// The font table's header: the row count and the rows (19 words each).
struct ConstFontTableHeader {
    uint32_t count;
    const uint32_t* rows;
};
const ConstFontTableHeader* ConstFontTable();
// The 76-byte row of font (below 120) as 19 words.
const uint32_t* ConstFontGet(uint32_t font);
// The 28-byte row of a text style (below 15) as 7 words.
const uint32_t* ConstTxtStyleGet(uint32_t style);
