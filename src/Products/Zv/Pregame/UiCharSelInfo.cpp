/*
 * Fills and lays out a pane of seven text children describing one character. UiChInfoProc hands
 * messages to a CUiChInfo instance through CtlInstance; creation and UI_CHINFO_MSG_SHOW both end
 * in Show, which looks the character up by name, has UiChInfoRead reduce its record to a
 * UiChInfoFields, and sets the child texts from that. The fields stay in the instance, so the
 * query messages answer for the character shown last without parsing again. Measuring and placing
 * share one Layout walk.
 */
#include "Products/Zv/Pregame/UiCharSelInfo.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/game/CharData.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"

namespace {

constexpr uint32_t kTextName = 8, kTextLevel = 458, kTextLocation = 455, kTextNoSummary = 460;
constexpr uint32_t kTextPvpOnly = 457, kTextRolePlay = 456, kTextGuildHall = 511;
constexpr uint32_t kTextTwoProfessions = 767, kTextNoProfession = 3;
constexpr uint32_t kTextMale = 11, kTextFemale = 10;
constexpr uint32_t kMapNameWord = 29;
constexpr uint32_t kPlaceStack = MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT;  // 276
constexpr uint32_t kSideLeft = 4, kSideTop = 16;
constexpr float kLeftInset = 15, kMinWidth = 256, kMinHeight = 140;
// Children from the top down.
constexpr uint32_t kOrder[7] = {3, 4, 6, 0, 1, 2, 5};

// The state of one pane. name and fields change together in Show, so the query answers and the
// visible texts belong to the same character.
struct CUiChInfo {
    FrameId frame;
    char16_t name[GC_CHAR_NAME_CHARS + 1];
    UiChInfoFields fields;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // Texts other than the name and the location take the grammatical form of the sex.
    EncodedText Sexed(EncodedText text) const {
        // Reads fields.sex, so UiChInfoRead has to run before this in Show. An invalid summary
        // leaves sex at 0, which selects kTextMale.
        return TextAppendId(text, fields.sex ? kTextFemale : kTextMale);
    }
    void Set(uint32_t id, EncodedText text) { CtlTextSetText(Child(id), text); }

    // A null who gives an empty name. who must not point into name, because name is emptied before
    // the copy.
    void Show(const char16_t* who) {
        name[0] = 0;
        if (who) StrCopyW(name, who, GC_CHAR_NAME_CHARS + 1);
        GcCharInfo info{};
        // The name of the returned record is compared too, so a record for another character is
        // not shown under this name. On failure the zeroed info has dataSize 0, which UiChInfoRead
        // reports as invalid, and the pane falls back to the no-summary text.
        if (!GcGetCharacterInfo(name, &info) || StrCmpW(info.name, name, GC_CHAR_NAME_CHARS) != 0) {
            LogPrintfA(kLogError, "UiChInfo: a character that is not in the list");
            info = GcCharInfo{};
        }
        UiChInfoRead(&info, &fields);
        Set(UI_CHINFO_CHILD_NAME, TextEncodeFmt(kTextName, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
        const uint32_t valid = (fields.infoFlags & UI_CHINFO_VALID) != 0;
        // The name (3) is left out because it stays visible either way. This also brings back the
        // campaign row that an earlier PvP-only character had hidden, so it must come before the
        // PvP-only case below.
        for (uint32_t id : {0u, 1u, 2u, 4u, 6u}) FrShow(Child(id), valid);
        FrShow(Child(UI_CHINFO_CHILD_NO_SUMMARY), !valid);
        if (!valid) {
            Set(UI_CHINFO_CHILD_NO_SUMMARY, Sexed(TextEncodeId(kTextNoSummary)));
            // The rows are hidden at this point, so their old texts can stay.
            return;
        }
        if (fields.locationText)
            Set(UI_CHINFO_CHILD_LOCATION,
                TextEncodeFmt(kTextLocation, TEXT_PARAM_TEXT1, TextEncodeId(fields.locationText),
                              TEXT_PARAM_END));
        Set(UI_CHINFO_CHILD_KIND, Sexed(TextEncodeId(fields.kindText)));
        // Hidden rather than emptied, since Layout leaves out hidden children and the rows below
        // then move up.
        if (fields.infoFlags & UI_CHINFO_PVP_ONLY)
            FrShow(Child(UI_CHINFO_CHILD_CAMPAIGN), 0);
        else if (fields.campaignLabel)
            Set(UI_CHINFO_CHILD_CAMPAIGN, Sexed(TextEncodeId(fields.campaignLabel)));
        Set(UI_CHINFO_CHILD_LEVEL,
            Sexed(TextEncodeFmt(kTextLevel, TEXT_PARAM_NUM1, fields.level, TEXT_PARAM_END)));
        // A primary of 11 or more is treated as 0 so that it never indexes the profession names.
        // Primary 3 with secondary 0 shows the one name, primary 3 with secondary 5 shows both,
        // and primary 0 without a secondary shows kTextNoProfession.
        const uint32_t p = fields.primary < UI_CHINFO_NO_PROFESSION ? fields.primary : 0;
        const uint32_t s = fields.secondary;
        EncodedText professions;
        if (s > 0 && s < UI_CHINFO_NO_PROFESSION)
            professions = TextEncodeFmt(
                kTextTwoProfessions, TEXT_PARAM_TEXT1, TextEncodeId(ConstCharGetProfessionName(p)),
                TEXT_PARAM_TEXT2, TextEncodeId(ConstCharGetProfessionName(s)), TEXT_PARAM_END);
        else
            professions = TextEncodeId(p ? ConstCharGetProfessionName(p) : kTextNoProfession);
        Set(UI_CHINFO_CHILD_PROFESSIONS, Sexed(professions));
    }

    void OnCreate(FrWord w) {
        // w points to a word that holds the address of the name; without it the pane starts with
        // an empty name.
        const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
        static const char16_t* const kNames[7] = {
            u"Campaign", u"Level", u"Location", u"Name", u"Professions", u"NoSummary", u"Kind"};
        // Created in display order, while kNames is indexed by child id. The children must exist
        // before Show, which sets their texts.
        for (uint32_t id : kOrder)
            FrCreate(frame, id == UI_CHINFO_CHILD_NO_SUMMARY ? 0 : 768, id, CtlTextProc, 0,
                     kNames[id]);
        FrSetFont(Child(UI_CHINFO_CHILD_NAME), 8);
        Show(reinterpret_cast<const char16_t*>(param));
    }

    // With an extent this measures and adds up the space used; without one it places the children.
    // Both modes take the same steps so that the measured height fits what is later placed. Half a
    // line of the pane's font separates the rows.
    void Layout(FrameRect r, FrSize* extent) {
        const float half = FrGetFontHeight(frame) * 0.5f;
        if (extent)
            MarginsInsetAccumulate(kSideLeft, &r, kLeftInset, extent);
        else
            MarginsInset(kSideLeft, &r, kLeftInset);
        for (uint32_t id : kOrder) {
            // The rows the pane itself hides; a row still fading in, or
            // empty and so clipped for now, keeps its place in the stack.
            const FrameId c = Child(id);
            if (!FrIsVisible(c)) continue;
            if (extent) {
                MarginsInsetAccumulate(kSideTop, &r, half, extent);
                MarginsMeasure(c, kPlaceStack, &r, extent, nullptr);
            } else {
                MarginsInset(kSideTop, &r, half);
                MarginsPlace(c, kPlaceStack, &r, nullptr);
            }
        }
        // Only measuring needs the gap below the last row; in placement nothing follows it.
        if (extent) MarginsInsetAccumulate(kSideTop, &r, half, extent);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT && w) {
            const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (lm->clientWidth > 0 && lm->clientHeight > 0)
                Layout(FrameRect{0, 0, lm->clientWidth, lm->clientHeight}, nullptr);
        } else if (msg->msgId == FR_MSG_MEASURE && w) {
            const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            FrSize extent{0, 0};
            Layout(FrameRect{0, 0, mm->maxWidth, mm->maxHeight}, &extent);
            // The left inset is added once more as room on the right. An extent width of 300 gives
            // 315, while 200 gives 215 and is raised to kMinWidth, 256.
            const float width = extent.width + kLeftInset;
            mm->size[0] = width > kMinWidth ? width : kMinWidth;
            mm->size[1] = extent.height > kMinHeight ? extent.height : kMinHeight;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == UI_CHINFO_MSG_SHOW) {
            Show(reinterpret_cast<const char16_t*>(w));
            return;
        }
        // Messages outside 64 to 68 are ignored before the assert, so only the queries need a
        // result address in l.
        if (msg->msgId < UI_CHINFO_MSG_CAMPAIGN || msg->msgId > UI_CHINFO_MSG_VALID) return;
        ASSERTMSG(l != 0, "UiChInfo: no result word");
        auto* out = reinterpret_cast<uint32_t*>(l);
        switch (msg->msgId) {
            // The campaign is signed; the -1 of an invalid summary arrives as 0xFFFFFFFF in the
            // result word.
            case UI_CHINFO_MSG_CAMPAIGN:
                *out = uint32_t(fields.campaign);
                break;
            case UI_CHINFO_MSG_PVP_ONLY:
                *out = fields.infoFlags & UI_CHINFO_PVP_ONLY;
                break;
            case UI_CHINFO_MSG_PRIMARY:
                *out = fields.primary;
                break;
            case UI_CHINFO_MSG_SECONDARY:
                *out = fields.secondary;
                break;
            // Only UI_CHINFO_MSG_VALID gets here, because the range check above excludes the rest.
            default:
                *out = (fields.infoFlags & UI_CHINFO_VALID) ? 1 : 0;
                break;
        }
    }
};

}  // namespace

// Starts from the invalid values and overwrites them only after a successful parse, so on any
// failure the caller gets campaign -1, both professions 11 and no UI_CHINFO_VALID flag.
void UiChInfoRead(const GcCharInfo* info, UiChInfoFields* out) {
    ASSERT(info != nullptr && out != nullptr);
    *out = UiChInfoFields{-1, 0, UI_CHINFO_NO_PROFESSION, UI_CHINFO_NO_PROFESSION, 0, 0, 0, 0, 0};
    // The size is checked against the data array before the parser reads it. Returning here is
    // fine without a shutdown because the summary is not initialised yet.
    if (info->dataSize == 0 || info->dataSize > GC_CHAR_DATA_BYTES) return;
    UiChSummary s;
    UiChSummaryInit(&s);
    uint32_t converted = 0;
    // A summary that parses but is reported as converted counts as invalid too.
    if (UiChSummaryParse(&s, info->dataSize, info->data, &converted) && !converted) {
        out->campaign = int32_t(s.campaign);
        out->primary = CharDataAppearanceGet(CHAR_APPEAR_PROFESSION, s.appearance);
        out->secondary = s.secondaryProfession;
        out->sex = CharDataAppearanceGet(CHAR_APPEAR_SEX, s.appearance);
        out->level = s.level;
        out->infoFlags = UI_CHINFO_VALID | (s.pvpOnly ? UI_CHINFO_PVP_ONLY : 0u) |
                         (s.charFlag3 ? UI_CHINFO_FLAG3 : 0u);
        // A guild hall takes precedence over the map id. The id is range-checked before the table
        // lookup, and locationText stays 0 when no map row is found.
        if (UiChSummaryHasGuildKey(&s)) {
            out->locationText = kTextGuildHall;
        } else if (s.mapId != 0 && s.mapId < CONST_MAP_COUNT) {
            if (const ConstMapRow* row = ConstMissionGetMap(s.mapId))
                out->locationText = row[kMapNameWord];
        }
        out->kindText = s.pvpOnly ? kTextPvpOnly : kTextRolePlay;
        if (!s.pvpOnly && s.campaign >= 1 && s.campaign <= 5)
            out->campaignLabel = ConstChapterGetLabel(s.campaign);
    }
    UiChSummaryShutdown(&s);
}

uint32_t UiChInfoProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChInfo>::Proc(msg, w, l);
}
