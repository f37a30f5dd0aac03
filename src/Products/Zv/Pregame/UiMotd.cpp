/*
 * Builds the login screen's announcement list and decides which announcements belong in it. CMotd
 * waits until the server region is known, reads the stored document and passes it with language,
 * region and time to ActMotdCollect, which returns the records in display order. CMotd keeps those
 * records and adds one CEntry frame for each, passing the record's address as the create argument.
 * CEntry turns the record into header and body text, then handles folding, links and its own
 * layout. Session and language events lead back to CMotd::Fill, which rebuilds the whole list.
 */
#include "Products/Zv/Pregame/UiMotd.h"

#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/net/GcApi.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kTextPlain = 8, kTextAnnounce = 33250;
constexpr uint32_t kTokenChars = 256;
// Minute 222660 is 154 days and 15 hours after the start of 2001, which is Monday 2001-06-04 15:00
// UTC, so a rotation week turns over on Mondays at 15:00 UTC.
constexpr uint32_t kWeekStartMinutes = 222660, kMinutesPerWeek = 10080;
constexpr float kFadeSeconds = 0.25f;
// Both the measuring and the placing of header and body use this width. If they differed, the text
// would wrap to another height than the one reserved for it.
constexpr float kEntryTextWidth = 310;
constexpr uint32_t kChildAnnounce = 0, kChildList = 1;
constexpr uint32_t kEntryButton = 0, kEntryHeader = 1, kEntryBody = 2;

struct FlagToken {
    const char16_t* token;
    uint32_t value;
};
// Bit n of the low half stands for language n, and bit n of the high half for region n.
// ActMotdCollect builds its mask by shifting with those numbers, so a new row must keep to this
// numbering.
const FlagToken kFlags[] = {
    {u"LangEnglish", 0x1},  {u"LangKorean", 0x2},    {u"LangFrench", 0x4},
    {u"LangGerman", 0x8},   {u"LangItalian", 0x10},  {u"LangSpanish", 0x20},
    {u"LangCHT", 0x40},     {u"LangCHS", 0x80},      {u"LangJPN", 0x100},
    {u"LangPolish", 0x200}, {u"LangRussian", 0x400}, {u"LocAmerica", 0x10000},
    {u"LocKorea", 0x20000}, {u"LocEurope", 0x40000}, {u"LocCHT", 0x80000},
    {u"LocJPN", 0x100000},  {u"LocCHS", 0x200000},   {u"LocCHN", 0x400000},
};

// A date of the seasonal table: month, day, hour, minute; year offset 0 or 1.
struct When {
    uint32_t month, day, hour, minute, nextYear;
};
struct Season {
    When from, to;
    uint32_t header, body;
};
// Rows may overlap, and each one that matches adds an entry in table order. The range from
// December 12 to January 2 needs two rows with the same texts: the fourth ends in the following
// year, and the fifth covers the days after New Year, when pYear already returns the new year and
// the fourth row would start in the coming December.
const Season kSeasons[14] = {
    {{1, 24, 20, 0, 0}, {2, 7, 20, 0, 0}, 99835, 99836},
    {{6, 20, 19, 0, 0}, {7, 4, 19, 0, 0}, 99845, 99846},
    {{10, 11, 19, 0, 0}, {11, 2, 20, 0, 0}, 99855, 99856},
    {{12, 12, 20, 0, 0}, {1, 2, 20, 0, 1}, 99859, 99860},
    {{1, 1, 0, 0, 0}, {1, 2, 20, 0, 0}, 99859, 99860},
    {{3, 7, 19, 0, 0}, {3, 21, 19, 0, 0}, 99837, 99838},
    {{4, 1, 7, 0, 0}, {4, 2, 7, 0, 0}, 99839, 99840},
    {{4, 3, 19, 0, 0}, {4, 17, 19, 0, 0}, 99841, 99842},
    {{4, 15, 19, 0, 0}, {5, 6, 19, 0, 0}, 99843, 99844},
    {{7, 17, 19, 0, 0}, {7, 31, 19, 0, 0}, 99847, 99848},
    {{8, 18, 19, 0, 0}, {9, 1, 19, 0, 0}, 99849, 99850},
    {{9, 6, 19, 0, 0}, {9, 20, 19, 0, 0}, 99851, 99852},
    {{10, 1, 7, 0, 0}, {11, 1, 8, 0, 0}, 99853, 99854},
    {{11, 14, 20, 0, 0}, {11, 28, 20, 0, 0}, 99857, 99858},
};

// ActMotdFirstRotation and ActMotdSecondRotation take the week modulo 9 and 6, the lengths of
// these two arrays, so a change of length must be made there too. The pair of ids repeats after 18
// weeks.
const uint32_t kFirstIds[9] = {12, 130, 25, 24, 131, 129, 23, 132, 128};
const uint32_t kSecondIds[6] = {28, 9, 14, 92, 6, 30};
struct BonusText {
    uint32_t id, header, body;
};
const BonusText kBonusTexts[] = {
    {24, 100075, 100076},  {12, 100069, 100070},  {25, 100073, 100074},  {23, 100081, 100082},
    {128, 100085, 100086}, {129, 100079, 100080}, {130, 100071, 100072}, {131, 100077, 100078},
    {132, 100083, 100084}, {28, 100057, 100058},  {9, 100065, 100066},   {14, 100063, 100064},
    {92, 100067, 100068},  {6, 100059, 100060},   {30, 100061, 100062},
};

// Days from 2001-01-01 to the date (the proleptic Gregorian calendar).
int64_t pDays(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, which puts the leap day at its end. January and February
    // therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years as well, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 2001-01-01 becomes year 2000 with era 5, yoe 0 and doy 306, which gives 730485 + 306 -
    // 719468 - 11323 = 0.
    return era * 146097 + doe - 719468 - 11323;  // 11323 days from 1970 to 2001
}

// The UTC year of seconds since 2001.
uint32_t pYear(uint32_t seconds) {
    // Dividing by the length of a leap year can give a year that is too early but not one that is
    // too late, so stepping forward is enough. For 31536000 seconds (365 days) the division gives
    // 2001, and the loop moves on to 2002 because that year starts at exactly this second.
    uint32_t y = 2001 + seconds / (366u * 86400u);
    while (pDays(y + 1, 1, 1) * 86400 <= int64_t(seconds)) ++y;
    return y;
}

const BonusText* pBonus(uint32_t id) {
    for (const BonusText& b : kBonusTexts)
        if (b.id == id) return &b;
    return nullptr;
}

// Returns a copy of its own; a missing key and a null result both give an empty string, which
// ActMotdParseFlags reads as no condition.
std::u16string pValue(HProfile p, const char16_t* section, const char16_t* key) {
    const char16_t* v = ProfileGetString(p, section, key, u"", 0);
    return v ? std::u16string(v) : std::u16string();
}

// ---- Entry frame -------------------------------------------------------------------------

EncodedText pText(uint32_t id, const std::u16string& s) {
    if (id != UI_MOTD_USE_STRING) return TextEncodeId(id);
    // Downloaded text: characters below the first character word (a tab, a
    // control code) would break the encoded text, so they show as spaces.
    std::u16string shown = s;
    // Works on the copy, so the record keeps the text as it was downloaded.
    for (char16_t& c : shown)
        if (c < STRING_CHAR_FIRST) c = u' ';
    return TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, shown.c_str(), TEXT_PARAM_END);
}

struct CEntry {
    FrameId frame;
    uint32_t expanded;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord w) {
        // The message word is the address of the create argument, and that argument is the address
        // of the record in CMotd::entries. The record is read here and its address is not kept, so
        // a later Fill may replace the vector.
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        const auto* r = reinterpret_cast<const ActMotdEntryRecord*>(param);
        FrCreate(frame, 0, kEntryButton, UiCtlBtnExpand, 0, nullptr);
        const FrameId header =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kEntryHeader, CtlTextMlProc, 0, nullptr);
        const FrameId body = FrCreate(frame, FRAME_STYLE_HIDDEN | FRAME_STYLE_LAYOUT_PARENT,
                                      kEntryBody, CtlTextMlProc, 0, nullptr);
        if (r) {
            CtlTextMlSetText(header, pText(r->headerId, r->header));
            CtlTextMlSetText(body, pText(r->bodyId, r->body));
        }
        FrShow(body, 0);
        // Goes through Toggle instead of setting the flag, so that body, button and frame size
        // follow it. It is silent because no user action caused it.
        if (r && r->expanded) Toggle(false);
    }

    void Toggle(bool sound) {
        if (sound) {
            char16_t name[8];
            FileMakeName(UI_MOTD_SOUND_FILE, name);
            UiSoundPlay(name, 0);
        }
        // The flag changes before the size update, since measuring and layout both read it to
        // decide whether the body counts.
        expanded = expanded ? 0u : 1u;
        FrShow(Child(kEntryBody), expanded);
        CtlSend65W(Child(kEntryButton), expanded);
        FrUpdateSize(frame);
    }

    void OnChild(const FrameNotify* n) {
        // Button and header both fold the entry, but they report a click with different codes
        // beside the shared 5.
        if (n->childId == kEntryButton && (n->code == 5 || n->code == FR_NOTIFY_ACTIVATED))
            Toggle(true);
        else if (n->childId == kEntryHeader && (n->code == 5 || n->code == 7))
            Toggle(true);
        else if (n->childId == kEntryBody && n->code == CTLTEXTML_NOTIFY_LINK) {
            // The notify word is the downloaded markup's link id: the control
            // looks the link up by it and fills at most the buffer.
            char16_t target[256] = {};
            // Passes the buffer's length along with the link id. The buffer starts zeroed, so a
            // link without text leaves target empty and nothing is opened.
            const CtlTextMlLinkTextMsg q{static_cast<uint32_t>(n->word1), 256};
            FrSendMsg(Child(kEntryBody), CTLTEXTML_GETLINKTEXT, reinterpret_cast<FrWord>(&q),
                      reinterpret_cast<FrWord>(target));
            if (target[0]) UiUrlOpenW(target);
        }
    }

    float Height(uint32_t id) const {
        // The width is fixed and the height practically unlimited, so the result is the height of
        // the wrapped text.
        return FrMeasure(Child(id), FrSize{kEntryTextWidth, 100000}).height;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnChild(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                // Positions are worked out as distances from the top edge and then turned round by
                // subtracting them and the child's height from the client height. With a body of
                // 50, a header of 20 and a client height of 100, the body lands at y 40 and the
                // header, 70 from the top, at y 10.
                const float hh = Height(kEntryHeader);
                // Top-down positions in a frame whose y grows upwards.
                const float top = m ? m->clientHeight : 0;
                float headerY = 10;
                if (expanded) {
                    const float bh = Height(kEntryBody);
                    FrSetPosition(Child(kEntryBody), FrPoint{20, top - 10 - bh},
                                  FrSize{kEntryTextWidth, bh});
                    headerY = 10 + bh + 10;
                }
                FrSetPosition(Child(kEntryHeader), FrPoint{20, top - headerY - hh},
                              FrSize{kEntryTextWidth, hh});
                // Places the bottom of the 16 unit button 3 units below that of the header. A
                // header 20 high at distance 10 ends at 30; the button starts at 17 and ends at
                // 33.
                const float buttonY = headerY + hh - 16 + 3;
                FrSetPosition(Child(kEntryButton), FrPoint{0, top - buttonY - 16}, FrSize{16, 16});
                break;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (!m || !m->size) break;
                // Must add up to the same spacing as the layout: 10 above and 10 below the header,
                // and 10 more between body and header when expanded. Header 20 and body 50 give 40
                // folded and 100 expanded.
                float height = Height(kEntryHeader) + 20;
                if (expanded) height += Height(kEntryBody) + 10;
                m->size[0] = FrMeasure(Child(kEntryHeader), FrSize{kEntryTextWidth, 100000}).width;
                m->size[1] = height;
                break;
            }
            default:
                break;
        }
    }
};

// ---- The list frame ------------------------------------------------------------------------

struct CMotd {
    FrameId frame;
    // Holds the records whose addresses are handed to the entry frames, so it must not grow or
    // shrink while Fill is adding items.
    std::vector<ActMotdEntryRecord> entries;

    // Asks the view for its content frame. The result stays 0 if the view does not fill it in.
    FrameId List() const {
        FrameId content = 0;
        FrSendMsg(FrGetChild(frame, kChildList), CTLVIEW_GETCONTENT, 0,
                  reinterpret_cast<FrWord>(&content));
        return content;
    }

    void Fill() {
        FrFadeAlpha(frame, 0, 1, 0, kFadeSeconds);
        int32_t region = -1;
        const ActLoginHooks& h = ActLoginGetHooks();
        const int32_t known = h.serverRegion ? h.serverRegion(&region) : GcGetServerRegion(&region);
        // The region decides which announcements match, so nothing is collected before it is
        // known. The subscription brings the session event to OnSystem, which calls Fill again.
        if (known == -1) {
            FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
            return;
        }
        HProfile document = nullptr;
        if (HFile file = FileOpenId(UI_MOTD_FILE, FILE_FLAG_READ, nullptr)) {
            uint32_t length = 0;
            if (const char16_t* text = FileReadText(file, &length)) {
                document = ProfileCreate();
                // A document that fails to parse is treated like an absent one: the seasonal and
                // weekly entries still appear.
                if (!ProfileParseText(document, text, length)) {
                    HandleClose(document);
                    document = nullptr;
                }
                FileUnlockData(file, text);
            }
            HandleClose(file);
        }
        entries = ActMotdCollect(document, TextGetLanguage(), region, TimeGetSeconds());
        HandleCloseSafe(document);
        const CtlViewContent content{0, CtlFrameListProc, 0};
        FrSendMsg(FrGetChild(frame, kChildList), CTLVIEW_SETCONTENT,
                  reinterpret_cast<FrWord>(&content), 0);
        // Has to follow the SETCONTENT message, because it fetches the list frame which that
        // message has just put into the view.
        const FrameId list = List();
        for (uint32_t i = 0; i < entries.size(); ++i) {
            const CtlFrameListAddItem item{0, i, ActMotdEntry,
                                           reinterpret_cast<FrWord>(&entries[i])};
            FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&item), 0);
        }
        if (!entries.empty()) FrFadeAlpha(frame, 0, 0, 1, kFadeSeconds);
    }

    void OnCreate(FrWord) {
        FrCreate(frame, 0, kChildAnnounce, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextAnnounce)), u"Announce");
        FrCreate(frame, 0x8000, kChildList, UiCtlViewSkin, 0, u"List");
        // The frame starts invisible, and both children must exist before Fill, which sends its
        // messages to the list child.
        FrSetAlpha(frame, 0);
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        Fill();
        FrSetForm(frame, u"Motd");
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LOCALE_CHANGED) Fill();
        if (msg->msgId == FR_MSG_PLATFORM_EVENT && w) {
            const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
            if (m->words[0] != GC_EVENT_SESSION) return;
            // Unsubscribes before Fill, not after it: if the region is still unknown, Fill
            // subscribes again, and that subscription has to last.
            FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
            Fill();
        }
    }
};

}  // namespace

// "LangGerman LocEurope" gives 0x8 | 0x40000 = 0x40008. On an unknown token the mask keeps the
// bits found so far, so a caller must look at the result before using it. A null value counts as
// an empty list.
uint32_t ActMotdParseFlags(const char16_t* value, uint32_t* mask) {
    *mask = 0;
    if (!value) return 1;
    const char16_t* p = value;
    while (*p) {
        while (*p == u' ' || *p == u'\t') ++p;
        if (!*p) break;
        char16_t token[kTokenChars + 1] = {};
        uint32_t n = 0;
        while (*p && *p != u' ' && *p != u'\t') {
            // Characters past the 256th are skipped but still consumed, so the next token starts
            // in the right place. The array's extra element keeps the text terminated.
            if (n < kTokenChars) token[n++] = *p;
            ++p;
        }
        bool known = false;
        for (const FlagToken& f : kFlags)
            if (StrCmpIW(token, f.token) == 0) {
                *mask |= f.value;
                known = true;
            }
        if (!known) {
            char narrow[kTokenChars + 1] = {};
            for (uint32_t i = 0; i < n; ++i) narrow[i] = token[i] < 128 ? char(token[i]) : '?';
            LogPrintfA(kLogError, "Unknown flag token '%s' in MotD file", narrow);
            return 0;
        }
    }
    return 1;
}

uint32_t ActMotdMatches(uint32_t mask, uint32_t exact, uint32_t partial) {
    // With mask 0x40008, exact 0x8 and partial 0x50000 match, because the two share bit 0x40000.
    // With both conditions 0 everything matches.
    return (mask & exact) == exact && (partial == 0 || (mask & partial) != 0) ? 1u : 0u;
}

uint32_t ActMotdWeek(uint32_t minutes) {
    // The test comes first because the unsigned subtraction would wrap below the start. Minute
    // 232739 is still week 0, and 232740 is week 1.
    return minutes < kWeekStartMinutes ? 0 : (minutes - kWeekStartMinutes) / kMinutesPerWeek;
}

uint32_t ActMotdFirstRotation(uint32_t week) { return kFirstIds[week % 9]; }
uint32_t ActMotdSecondRotation(uint32_t week) { return kSecondIds[week % 6]; }

uint32_t ActMotdSeconds(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                        uint32_t second) {
    const int64_t s = pDays(year, month, day) * 86400 + int64_t(hour) * 3600 + minute * 60 + second;
    // A date before 2001 becomes 0 instead of wrapping to a huge time.
    return s < 0 ? 0 : uint32_t(s);
}

std::vector<ActMotdEntryRecord> ActMotdCollect(HProfile document, uint32_t language, int32_t region,
                                               uint32_t seconds) {
    std::vector<ActMotdEntryRecord> out;
    const uint32_t r = region < 0 ? 0u : uint32_t(region);
    // Language 3 in region 2 gives 0x8 | 0x40000. The limits of 16 keep a language bit out of the
    // region half and the shifts in range; a larger number sets no bit, so flags in that half
    // cannot match.
    const uint32_t mask = (language < 16 ? 1u << language : 0u) | (r < 16 ? 0x10000u << r : 0u);
    if (document) {
        HProfSectionEnum e = ProfileSectionEnumCreate(document);
        while (const char16_t* section = ProfileSectionEnumNext(e)) {
            if (StrCmpIW(section, u"ChatFilter") == 0) continue;
            uint32_t exact = 0, partial = 0;
            // An unknown token in either list drops the whole section. The temporary string lives
            // until the call has returned, so its c_str() may be passed directly.
            if (!ActMotdParseFlags(pValue(document, section, u"exact").c_str(), &exact)) continue;
            if (!ActMotdParseFlags(pValue(document, section, u"partial").c_str(), &partial))
                continue;
            if (!ActMotdMatches(mask, exact, partial)) continue;
            // headerId and bodyId keep their default UI_MOTD_USE_STRING, which makes pText take
            // the strings. The seasonal and weekly records below do the reverse.
            ActMotdEntryRecord rec;
            rec.header = pValue(document, section, u"header");
            rec.body = pValue(document, section, u"text");
            out.push_back(rec);
        }
        HandleClose(e);
    }
    const uint32_t year = pYear(seconds);
    for (const Season& s : kSeasons) {
        const uint32_t from = ActMotdSeconds(year + s.from.nextYear, s.from.month, s.from.day,
                                             s.from.hour, s.from.minute, 0);
        const uint32_t to =
            ActMotdSeconds(year + s.to.nextYear, s.to.month, s.to.day, s.to.hour, s.to.minute, 0);
        // Both ends are exclusive.
        if (from < seconds && seconds < to) {
            ActMotdEntryRecord rec;
            rec.headerId = s.header;
            rec.bodyId = s.body;
            out.push_back(rec);
        }
    }
    const uint32_t week = ActMotdWeek(seconds / 60);
    for (const uint32_t id : {ActMotdFirstRotation(week), ActMotdSecondRotation(week)}) {
        // Each id in the two rotations has a row in kBonusTexts, so two entries are added every
        // week. An id without a row would be left out.
        if (const BonusText* b = pBonus(id)) {
            ActMotdEntryRecord rec;
            rec.headerId = b->header;
            rec.bodyId = b->body;
            out.push_back(rec);
        }
    }
    if (!out.empty()) out[0].expanded = 1;
    return out;
}

uint32_t ActMotd(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CMotd>::Proc(msg, w, l); }
uint32_t ActMotdEntry(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CEntry>::Proc(msg, w, l);
}
