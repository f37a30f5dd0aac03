/*
 * Turns table rows, numbers and times into texts of three kinds: built-in 8-bit strings, plain
 * text ids and encoded texts. The encoded ones go through pEncode, except the names of printable
 * keys, which use the second callback; both callbacks sit in s_services, filled by
 * ConstTextSetServices. Formatters build their parameters and digit strings on the stack, so an
 * encode callback must have finished with them, or copied them, when it returns. Getters that give
 * a text id or a table row work without services.
 */
#include "client/game/ConstText.h"

#include <cstdio>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Time.h"
#include "client/game/ConstTable.h"
#include "platform/OsTime.h"

namespace {

// The built-in texts in the default language; rows the program has no text
// for are empty.
const char* const kTxtEmb[CONST_TXT_EMB_COUNT] = {
    // 0-26: download and alert windows.
    "Zarvane is currently installed at this location:",
    "What would you like to do?",
    "Internet Cafe Setup",
    "> Run Zarvane from its current location",
    "> Reinstall Zarvane to its current location",
    "> Uninstall Zarvane",
    "> Patch Zarvane",
    "Repairing data archive...",
    "Unable To Connect\n\nZarvane is unable to connect to the Halvoric network. Please verify "
    "that your Internet connection is working, or try again in a few minutes.",
    "Unable To Install\n\nThe installer could not write Zarvane to the specified directory. "
    "Please check that you have administrative access, that you have permission to install "
    "programs in the specified directory, and that there is sufficient space available on the "
    "drive.",
    "Unable To Open Archive File\n\nZarvane is unable to access its archive file %S. Please "
    "verify that this file is accessible and writeable, and that no other program is currently "
    "using it.",
    "Already Running\n\nZarvane is unable to start because another copy is already running on "
    "this computer, or because the application has insufficient rights to successfully detect "
    "whether another copy is already running on this computer.",
    "Change...",
    "OK",
    "Connecting to Halvoric",
    "Connecting to Halvoric...",
    "Downloading...",
    "Downloading %u.%uMB (%uKB/sec)",
    "Downloading %uKB (%uKB/sec)",
    "Decompressing",
    "Loading",
    "Download failed!",
    "%u file remaining",
    "%u files remaining",
    "Installing data archive...",
    "Please insert disc %u.",
    "Disable virus scanner if you experience installation issues.",
    // 27-41: the install texts.
    "Zarvane",
    "&Location",
    "&Folders",
    "Select installation folder",
    "Invalid folder name",
    "Error: unable to create folder.",
    "OK",
    "Cancel",
    "",
    "",
    "",
    "",
    "",
    "",
    "Uninstall Successful",
    // 42-51: the crash reporter's texts.
    "&Send report to Halvoric",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, "
    "your help can help prevent this error from occurring in the future by reporting the error "
    "to Halvoric. Please press the send button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will "
    "not be used for any purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Halvoric. Your help is appreciated!",
    "An error prevented your email from being sent to Halvoric!",
    "Cancel send:%u",
    "Sho&w details >>",
    // 52-55: the start-up alert window.
    "Zarvane",
    "Yes",
    "No",
    "OK",
    // 56-59: the start-up messages of the graphics device.
    "Do you want to continue?",
    "Zarvane has detected that your System\x92s Video Card is an unsupported hardware device. "
    "Please be certain that your Video Card meets the minimum system requirements to play "
    "Zarvane as intended.",
    "Zarvane has encountered an unrecoverable graphics driver error and must terminate.\n\n"
    "Clicking on the URL below will open a web page with more information.",
    "Unable to initialize 3D output. Please verify that you have installed DirectX 8 and an "
    "updated video driver.\n\nClick the URL below to open a web page with more information.",
    // 60.
    "",
};

// The text of the "no text" id: empty in every language (null entries fall
// back to the first).
const char16_t* const kNoTextTable[18] = {u""};

// Both callbacks start out null, and each is tested by itself before a call, so services with only
// one of them set still work for that half.
ConstTextServices s_services = {};

// Nested texts pass through here first, and their result becomes the text field of an outer
// parameter. Without an encode callback the inner and the outer call both give null.
ConstEncodedText pEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (s_services.encode == nullptr) return nullptr;
    return s_services.encode(textId, params, count);
}

// Each builder fills the one value field its kind uses and leaves the others zero. The tag is not
// checked against the kind, so the caller must pair them as ConstTextParam describes: pNumber, for
// instance, never goes with tag 7.
ConstTextParam pNumber(uint32_t tag, uint32_t number) { return {tag, number, nullptr, nullptr}; }
ConstTextParam pString(uint32_t tag, const char16_t* s) { return {tag, 0, s, nullptr}; }
ConstTextParam pText(uint32_t tag, ConstEncodedText t) { return {tag, 0, nullptr, t}; }

// "%u" or "%02u" of a number as a 16-bit string in buf.
const char16_t* pDigits(char16_t* buf, uint32_t value, bool twoDigits) {
    // The largest 32-bit value, 4294967295, takes 11 characters with its terminator, so it fits
    // here and in the 12-unit buffers of the callers. Two digits is a minimum width, not a limit:
    // 7 gives "07" but 123 stays "123".
    char narrow[16];
    std::snprintf(narrow, sizeof(narrow), twoDigits ? "%02u" : "%u", value);
    uint32_t i = 0;
    for (; narrow[i]; ++i) buf[i] = static_cast<char16_t>(narrow[i]);
    buf[i] = 0;
    return buf;
}

ConstEncodedText pDate(uint32_t textId, uint32_t low, uint32_t high) {
    OsDate date{};
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 join to 0x100000005.
    OsTimeFileTimeToLocalDate(&date, uint64_t(high) << 32 | low);
    ConstTextParam params[] = {pNumber(2, date.day), pNumber(3, date.month), pNumber(4, date.year)};
    return pEncode(textId, params, 3);
}

// Unpacks a code from the low 16 bits of the row's word: 0x5355 gives 'U' (0x55), then 'S' (0x53).
// A zero word, as in a row that was not loaded, gives an empty string, not null. The text lives in
// the caller's buffer.
const char* pTwoLetters(ConstTableId table, uint32_t index, char (*buf)[3]) {
    uint32_t word = ConstTableRow(table, index)[0];
    (*buf)[0] = static_cast<char>(word & 0xFF);
    (*buf)[1] = static_cast<char>((word >> 8) & 0xFF);
    (*buf)[2] = 0;
    return *buf;
}

}  // namespace

// The struct is copied, so the caller's own may go away after the call. Both callbacks are
// replaced together; a field left null switches that one off.
void ConstTextSetServices(const ConstTextServices* services) {
    s_services = services != nullptr ? *services : ConstTextServices{};
}

const char* ConstTxtEmbGetText(uint32_t row) {
    ASSERTMSG(row < CONST_TXT_EMB_COUNT, "ConstTxtEmb: row out of range");
    // Rows with format marks are returned unfilled: row 17 needs three numbers from whoever
    // formats it. Row 57 holds the byte 0x92, an apostrophe in Windows-1252, so the rows must not
    // be read as UTF-8.
    return kTxtEmb[row];
}

const char16_t* const* ConstTextGetTable() { return kNoTextTable; }

const uint32_t* ConstTextGetLanguage(uint32_t language) {
    ASSERTMSG(language < 18, "ConstText: language out of range");
    return ConstTableRow(CONST_TABLE_TEXT_LANGUAGE, language);
}

// The key-to-action words are game data: the table file gives them; built
// in, every slot is unbound.
const uint32_t* ConstKeyGetDefaultBindings() { return ConstTableRow(CONST_TABLE_KEY_DEFAULT, 0); }

ConstEncodedText ConstTextEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    return pEncode(textId, params, count);
}

ConstEncodedText ConstKeyGetName(uint32_t inputCode) {
    ASSERTMSG(inputCode < CONST_KEY_INPUT_CODES, "ConstKey: input code out of range");
    uint32_t textId = ConstTableRow(CONST_TABLE_KEY_NAME, inputCode)[0];
    // A printable key's name depends on the keyboard layout, so it cannot be a fixed text id.
    // While the table still has its zero rows, every input code takes this path.
    if (textId == 0) {
        return s_services.encodeKeyChar != nullptr ? s_services.encodeKeyChar(inputCode) : nullptr;
    }
    return pEncode(textId, nullptr, 0);
}

ConstEncodedText ConstKeyGetHelp(uint32_t inputCode) {
    ASSERTMSG(inputCode < CONST_KEY_INPUT_CODES, "ConstKey: input code out of range");
    const uint32_t textId = ConstTableRow(CONST_TABLE_KEY_HELP, inputCode)[0];
    // A 0 does not fall back to the key's character as it does for names. Null also comes back
    // while no encode callback is set, so it does not prove that the action lacks a text.
    return textId != 0 ? pEncode(textId, nullptr, 0) : nullptr;
}

ConstEncodedText ConstCountryGetName(uint32_t index) {
    if (index >= CONST_COUNTRY_COUNT) return nullptr;
    return pEncode(CONST_COUNTRY_TEXT_FIRST + index, nullptr, 0);
}

uint32_t ConstCountryGetNameTextId(uint32_t index) {
    // 0 can stand for "no country" because the ids start at 203; the last index, 195, gives 398.
    return index < CONST_COUNTRY_COUNT ? CONST_COUNTRY_TEXT_FIRST + index : 0;
}

const char* ConstCountryGetCode(uint32_t index) {
    // One buffer per country, so codes of different countries can be held side by side. Each call
    // writes the buffer again from the table, which is how a replaced table reaches the string.
    static char codes[CONST_COUNTRY_COUNT][3];
    if (index >= CONST_COUNTRY_COUNT) return nullptr;
    return pTwoLetters(CONST_TABLE_COUNTRY, index, &codes[index]);
}

ConstEncodedText ConstUsStateGetName(uint32_t index) {
    if (index >= CONST_US_STATE_COUNT) return nullptr;
    return pEncode(CONST_US_STATE_TEXT_FIRST + index, nullptr, 0);
}

const char* ConstUsStateGetCode(uint32_t index) {
    // Kept per index for the same reason as the country codes.
    static char codes[CONST_US_STATE_COUNT][3];
    if (index >= CONST_US_STATE_COUNT) return nullptr;
    return pTwoLetters(CONST_TABLE_US_STATE, index, &codes[index]);
}

ConstEncodedText ConstTimeFormatCountUnit(const ConstTimeCountUnit* value) {
    ASSERT(value != nullptr);
    ASSERTMSG(value->unit < 7, "ConstTime: unit out of range");
    // The unit's name is encoded as a text of its own and nested: unit 2 with count 3 passes 3 and
    // text 1638 to text 1635.
    ConstTextParam params[] = {pNumber(1, value->count),
                               pText(10, pEncode(1636 + value->unit, nullptr, 0))};
    return pEncode(1635, params, 2);
}

ConstEncodedText ConstTimeFormatDuration(uint32_t seconds) {
    ConstTimeCountUnit value{};
    // The unit comes back first, then the count; the unit must be below 7 or the formatter
    // asserts.
    TimeSplitInterval(seconds, &value.unit, &value.count);
    return ConstTimeFormatCountUnit(&value);
}

ConstEncodedText ConstTimeFormatHours(uint32_t seconds) {
    // Hours are not carried into days and the remainder is dropped: 90000 seconds gives 25, and
    // 3599 gives 0. Text 1638 is the same unit name that unit 2 selects above.
    ConstTextParam params[] = {pNumber(1, seconds / 3600), pText(10, pEncode(1638, nullptr, 0))};
    return pEncode(59835, params, 2);
}

ConstEncodedText ConstTimeFormatClock(uint32_t seconds) {
    // Each part needs a buffer of its own, because the parameters keep pointers to the digits
    // until the text is encoded.
    char16_t h[12], m[12], s[12];
    // The % 60 removes whole hours: 3725 seconds is 62 minutes, so 2 remain, and the parts are
    // "1", "02" and "05". At 3599 the short form gives "59" and "59"; 3600 is the first value with
    // hours.
    uint32_t minutes = seconds / 60 % 60;
    if (seconds < 3600) {
        ConstTextParam params[] = {pString(8, pDigits(m, minutes, true)),
                                   pString(9, pDigits(s, seconds % 60, true))};
        return pEncode(31896, params, 2);
    }
    ConstTextParam params[] = {pString(7, pDigits(h, seconds / 3600, false)),
                               pString(8, pDigits(m, minutes, true)),
                               pString(9, pDigits(s, seconds % 60, true))};
    return pEncode(31895, params, 3);
}

ConstEncodedText ConstTimeFormatDate(uint32_t flag, uint32_t fileTimeLow, uint32_t fileTimeHigh) {
    return pDate(flag > 0 ? 1630 : 61774, fileTimeLow, fileTimeHigh);
}

ConstEncodedText ConstTimeFormatDateText(uint32_t fileTimeLow, uint32_t fileTimeHigh) {
    return pDate(1631, fileTimeLow, fileTimeHigh);
}

ConstEncodedText ConstTimeFormatTimeOfDay(uint64_t fileTime) {
    OsDate date{};
    OsTimeFileTimeToLocalDate(&date, fileTime);
    char16_t m[12];
    // Hours 0 and 12 both become 12, and 13 becomes 1. Only the nested text 1632 or 1633 tells
    // midnight from noon on this clock.
    uint32_t hour12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
    ConstTextParam params[] = {pNumber(1, hour12), pString(7, pDigits(m, date.minute, true)),
                               pNumber(3, date.hour),
                               pText(11, pEncode(date.hour < 12 ? 1632 : 1633, nullptr, 0))};
    return pEncode(1634, params, 4);
}

ConstEncodedText ConstTimeGetMonthName(uint32_t month, uint32_t form) {
    ASSERTMSG(month >= 1 && month <= 12, "ConstTime: month out of range");
    // Months count from 1, so month 3 in form 0 is 1606 + 2 = 1608. Month 0 in form 1 would land
    // on 1617, the last name of form 0, which the assertion guards against. Any form other than 0
    // selects the second range.
    return pEncode((form == 0 ? 1606 : 1618) + month - 1, nullptr, 0);
}

uint32_t ConstTournamentGetNameText(uint32_t index) {
    ASSERTMSG(index < 32, "ConstTournament: text index out of range");
    if (index == 0) return 59135;
    if (index == 1) return 75506;
    // The first two ids lie outside the run, so index 2 starts it at 81892 and index 31 ends it at
    // 81921.
    return 81892 + (index - 2);
}

uint32_t ConstTournamentGetRulesText(uint32_t index) { return ConstTournamentGetNameText(index); }

ConstEncodedText ConstTournamentGetText(uint32_t type, uint32_t progressLimit, uint32_t progress) {
    static constexpr uint32_t kTexts[5] = {73504, 73499, 73500, 73501, 73497};
    // An unknown type gets a general text rather than an assertion, and both numbers are passed
    // whatever the type.
    uint32_t textId = type < 5 ? kTexts[type] : 73496;
    ConstTextParam params[] = {pNumber(1, progressLimit), pNumber(2, progress)};
    return pEncode(textId, params, 2);
}

uint32_t ConstObserveGetEventText(uint32_t event) {
    static constexpr uint32_t k15[5] = {59961, 59960, 59959, 59958, 59957};
    static constexpr uint32_t k20[5] = {59966, 59965, 59964, 59963, 59962};
    static constexpr uint32_t k100[3] = {2697, 2698, 31743};
    if (event >= 1 && event <= 13) return 2684 + (event - 1);
    if (event == 14) return 34457;
    // In this group and the next the ids fall as the event number rises: 15 gives 59961, 19 gives
    // 59957, and 20 starts again at 59966. Events 0, 25-99 and those above 102 reach the fallback
    // at the end.
    if (event >= 15 && event <= 19) return k15[event - 15];
    if (event >= 20 && event <= 24) return k20[event - 20];
    if (event >= 100 && event <= 102) return k100[event - 100];
    return 100267;
}

uint32_t ConstObserveGetTypeText(uint32_t type) {
    static constexpr uint32_t kTexts[10] = {2663, 2664, 2665,  2666,  2667,
                                            2668, 2669, 65454, 69103, 69104};
    // There is no fallback id here as there is for events, so the caller must keep the type below
    // 10.
    ASSERTMSG(type < 10, "ConstObserve: match type out of range");
    return kTexts[type];
}

const ConstFontTableHeader* ConstFontTable() {
    // One header is shared by all callers and filled again on each call, so a pointer obtained
    // earlier sees the rows of the latest call.
    static ConstFontTableHeader header;
    header.count = CONST_FONT_COUNT;
    header.rows = ConstTableRow(CONST_TABLE_FONT, 0);
    return &header;
}

const uint32_t* ConstFontGet(uint32_t font) {
    ASSERTMSG(font < CONST_FONT_COUNT, "ConstFont: font out of range");
    return ConstTableRow(CONST_TABLE_FONT, font);
}

const uint32_t* ConstTxtStyleGet(uint32_t style) {
    // Checked before the lookup so that a failure names the style rather than a general table row.
    ASSERTMSG(style < CONST_TEXT_STYLE_COUNT, "ConstTxtStyle: style out of range");
    return ConstTableRow(CONST_TABLE_TEXT_STYLE, style);
}
