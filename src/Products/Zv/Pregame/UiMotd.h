#pragma once
// The message of the day on the login screen ("Motd"): a framed list of
// announcements, each a header that shows or hides its body. The entries
// come from the document the auth server stores as archive file 10 (a
// sectioned profile: every section but "ChatFilter" is one announcement
// with the keys "exact", "partial", "header" and "text"), then from the
// seasonal date ranges, then from the two weekly bonus rotations. The list
// is filled once the server region is known, and again when the text
// language changes; it stays invisible while it has no entry.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/Profile.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_MOTD_FILE = 10;
// Posted when a new document has been stored.
constexpr uint32_t UI_MOTD_EVENT_STORED = 51;
// The sound of opening or closing an entry.
constexpr uint32_t UI_MOTD_SOUND_FILE = 175330;
// A text id that means "use the entry's string".
constexpr uint32_t UI_MOTD_USE_STRING = 100267;

// One entry as the list shows it.
struct ActMotdEntryRecord {
    std::u16string header, body;
    uint32_t headerId = UI_MOTD_USE_STRING, bodyId = UI_MOTD_USE_STRING;
    uint32_t expanded = 0;
};

// The flag bits of a token list (split at spaces and tabs, tokens compared
// without regard to case). 0 when a token is not known (logged); an empty
// list gives mask 0.
uint32_t ActMotdParseFlags(const char16_t* value, uint32_t* mask);
// Every bit of exact is in the mask, and partial is 0 or shares a bit with it.
uint32_t ActMotdMatches(uint32_t mask, uint32_t exact, uint32_t partial);
// The rotation week of a time in minutes since 2001-01-01 00:00 UTC (0
// before the first week).
uint32_t ActMotdWeek(uint32_t minutes);
// The bonus ids of the two rotations in a week.
uint32_t ActMotdFirstRotation(uint32_t week);
uint32_t ActMotdSecondRotation(uint32_t week);
// The entries for a text language, a server region (-1 counts as 0) and a
// time (seconds since 2001-01-01 00:00 UTC): the document's (null: none),
// the seasonal ones, the weekly ones; the first starts expanded.
std::vector<ActMotdEntryRecord> ActMotdCollect(HProfile document, uint32_t language, int32_t region,
                                               uint32_t seconds);
// Seconds since 2001-01-01 00:00 UTC of a UTC date and time.
uint32_t ActMotdSeconds(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                        uint32_t second);

uint32_t ActMotd(FrameMsg* msg, FrWord w, FrWord l);
uint32_t ActMotdEntry(FrameMsg* msg, FrWord w, FrWord l);
