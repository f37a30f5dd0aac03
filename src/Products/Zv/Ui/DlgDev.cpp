/*
 * Implements two developer windows. DlgDevSound shows sliders for 3D sound settings and category
 * volumes; a moved slider comes back as a child notification, is stored in the shared DevState,
 * rewrites its value text and, for a setting, is applied to the sound system. DlgDevText lists a
 * sample and a description for each text style, followed by the named markup colours. DevState
 * outlives the sound window, so the public getters answer whether or not it is open.
 */
#include "Products/Zv/Ui/DlgDev.h"

#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstText.h"

namespace {

// Text 8 shows its first string argument as it is: the literal texts.
constexpr uint32_t kTextLiteral = 8;
constexpr uint32_t kTextSample = 41;
// Height of one form row, and also the starting offset of the first.
constexpr float kRow = 24;

struct Setting {
    const char16_t* label;
    int32_t minimum, maximum;
    uint32_t initial;
};
// The order is that of the setting indices, which also fixes the child ids and the argument order
// in pApply.
constexpr Setting kSettings[DLG_DEV_SOUND_SETTINGS] = {{u"FallOff", 0, 1000, 100},
                                                       {u"MinDist", 0, 100, 30},
                                                       {u"MaxDist", 1, 10000, 1200},
                                                       {u"DefDist", 1, 500, 90}};

struct Category {
    const char* name;
    // Filled in by DevState's constructor, not by the initialiser list.
    uint32_t hash = 0;
    // From -4000 to 0, the range of the category sliders.
    int32_t volume = 0;
};

// One instance for the whole program. The settings keep their values when the window closes, while
// the volumes go back to 0 each time it is created.
struct DevState {
    uint32_t settings[DLG_DEV_SOUND_SETTINGS] = {100, 30, 1200, 90};
    Category categories[DLG_DEV_SOUND_CATEGORIES] = {
        {"default"}, {"fires"},   {"watfall"}, {"shrine"},  {"skillb"}, {"skills"},
        {"skillw"},  {"axehit"},  {"hamhit"},  {"swohit"},  {"arrhit"}, {"maghit"},
        {"woosh"},   {"plyvoc"},  {"monvoc"},  {"ambloop"}, {"ambone"}, {"feet"},
        {"chamhit"}, {"caxehit"}, {"cmaghit"}, {"carrhit"}, {"speech"}};
    // The open sound window, or 0; this is what limits it to one at a time.
    FrameId sound = 0;
    // Null means that SndSet3dParams is used.
    void (*apply)(float, float, float, float) = nullptr;
    DevState() {
        for (Category& c : categories) c.hash = StrHashA(c.name);
    }
};

DevState& pDev() {
    static DevState s;
    return s;
}

EncodedText pLiteral(const char16_t* text) {
    return TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
}

// A child that does not exist is skipped silently.
void pSetText(FrameId frame, uint32_t child, const char16_t* text) {
    const FrameId c = FrGetChild(frame, child);
    if (c) CtlTextSetPlain(c, text);
}

// Settings are stored as whole numbers and formatted by kind: fall-off 100 shows as 1.00, the
// default distance 90 as 90', and the two others as percentages. The value text is the third child
// of its row, hence 3 * setting + 2.
void pSettingText(FrameId frame, uint32_t setting) {
    const uint32_t v = pDev().settings[setting];
    char16_t buf[64];
    if (setting == DLG_DEV_FALL_OFF)
        StrPrintfW(buf, 64, u"%.2f", v * 0.01);
    else if (setting == DLG_DEV_DEF_DIST)
        StrPrintfW(buf, 64, u"%u'", v);
    else
        StrPrintfW(buf, 64, u"%u%%", v);
    pSetText(frame, 3 * setting + 2, buf);
    // Fall-off plays no part in the two derived distances, so their texts need no update.
    if (setting == DLG_DEV_FALL_OFF) return;
    const uint32_t* s = pDev().settings;
    // The minimum is a percentage of the default distance: 90 * 30 * 0.01 gives 27.00. The maximum
    // works alike: 1200 * 90 * 0.01 gives 1080.00.
    StrPrintfW(buf, 64, u"DefMinDist: %.2f'", s[DLG_DEV_DEF_DIST] * s[DLG_DEV_MIN_DIST] * 0.01);
    pSetText(frame, DLG_DEV_CHILD_DEF_MIN, buf);
    StrPrintfW(buf, 64, u"DefMaxDist: %.2f'", s[DLG_DEV_MAX_DIST] * s[DLG_DEV_DEF_DIST] * 0.01);
    pSetText(frame, DLG_DEV_CHILD_DEF_MAX, buf);
}

void pCategoryText(FrameId frame, uint32_t c) {
    char16_t buf[32];
    StrPrintfW(buf, 32, u"%d", pDev().categories[c].volume);
    pSetText(frame, DLG_DEV_CHILD_FIRST_CATEGORY + 3 * c + 2, buf);
}

// Sends all four settings at once, whichever changed. The first three are divided by 100 and the
// last multiplied by 12, so the starting values 100, 30, 1200 and 90 go out as 1, 0.3, 12 and
// 1080.
void pApply() {
    const uint32_t* s = pDev().settings;
    void (*apply)(float, float, float, float) = pDev().apply ? pDev().apply : SndSet3dParams;
    apply(s[0] * 0.01f, s[1] * 0.01f, s[2] * 0.01f, static_cast<float>(s[3]) * 12.0f);
}

void pSlider(FrameId frame, uint32_t id, int32_t minimum, int32_t maximum, int32_t value) {
    const FrameId s = FrCreate(frame, 0x8000, id, UiCtlSliderSkin, 0, nullptr);
    CtlSliderSetRange(s, minimum, maximum);
    CtlSliderSetValue(s, value);
}

// A null text leaves the label empty, to be filled in later by pSettingText or pCategoryText.
void pLabel(FrameId frame, uint32_t id, uint32_t style, const char16_t* text) {
    const FrameId t = FrCreate(frame, style, id, CtlTextProc, 0, nullptr);
    if (text) CtlTextSetPlain(t, text);
}

// Creates the children and collects their form entries side by side, then defines the form and
// finally writes the values. Child ids come in threes (name, slider, value), and pSoundNotify
// relies on that pattern.
void pSoundCreate(FrameId frame) {
    DevState& d = pDev();
    ASSERTMSG(d.sound == 0, "DlgDevSound: a second one");
    d.sound = frame;
    FrSetCaption(frame, pLiteral(u"DlgDevSound"));
    Array<FrFormDefinition> form;
    float y = kRow;
    // Places three neighbouring children on one line: 64 wide at 20, 256 at 84 and 64 at 340. They
    // end at 404, the width given to the form.
    auto row = [&](uint32_t first) {
        const uint32_t yy = static_cast<uint32_t>(y);
        form.Append(FrFormDefinition{first, 20, yy, 64, 24, 0, 0, 0});
        form.Append(FrFormDefinition{first + 1, 84, yy, 256, 24, 0, 0, 0});
        form.Append(FrFormDefinition{first + 2, 340, yy, 64, 24, 0, 0, 0});
        y += kRow;
    };
    for (uint32_t s = 0; s < DLG_DEV_SOUND_SETTINGS; ++s) {
        pLabel(frame, 3 * s, s == 0 ? 0x28000 : 0x8000, kSettings[s].label);
        pSlider(frame, 3 * s + 1, kSettings[s].minimum, kSettings[s].maximum,
                static_cast<int32_t>(d.settings[s]));
        pLabel(frame, 3 * s + 2, 0x8000, nullptr);
        row(3 * s);
    }
    pLabel(frame, DLG_DEV_CHILD_DEF_MIN, 0x8000, nullptr);
    pLabel(frame, DLG_DEV_CHILD_DEF_MAX, 0x8000, nullptr);
    const uint32_t yy = static_cast<uint32_t>(y);
    form.Append(FrFormDefinition{DLG_DEV_CHILD_DEF_MIN, 20, yy, 192, 24, 0, 0, 0});
    form.Append(FrFormDefinition{DLG_DEV_CHILD_DEF_MAX, 212, yy, 192, 24, 0, 0, 0});
    y += kRow;
    for (uint32_t c = 0; c < DLG_DEV_SOUND_CATEGORIES; ++c) {
        const uint32_t id = DLG_DEV_CHILD_FIRST_CATEGORY + 3 * c;
        char16_t name[16] = {};
        // Widens the name character by character and stops at 15, so the zeroed buffer keeps its
        // terminator.
        for (uint32_t i = 0; i < 15 && d.categories[c].name[i]; ++i)
            name[i] = static_cast<char16_t>(d.categories[c].name[i]);
        pLabel(frame, id, 0x8000, name);
        d.categories[c].volume = 0;
        pSlider(frame, id + 1, -4000, 0, 0);
        pLabel(frame, id + 2, 0x8000, nullptr);
        row(id);
    }
    // Sets the anchors of every entry in one pass, after the list is complete.
    for (FrFormDefinition& f : form) f.anchors = FR_FORM_BY_CHILD_ID;
    // y begins at 24 and grows by 24 for 4 settings, the line of derived distances and 23
    // categories, reaching 696; less one row and plus 48, the height is 720.
    const uint32_t height = static_cast<uint32_t>(y - kRow) + 48;
    FrDefineForm(frame, u"GmView-DlgDevSound", 404, height, form.Count(), form.Data());
    form.Free();
    // Comes after all children exist, because each setting may also write the two derived labels
    // and pSetText ignores absent ones.
    for (uint32_t s = 0; s < DLG_DEV_SOUND_SETTINGS; ++s) pSettingText(frame, s);
    for (uint32_t c = 0; c < DLG_DEV_SOUND_CATEGORIES; ++c) pCategoryText(frame, c);
    FrMoveTo(frame, FrPoint{0, 0});
}

// Recovers the setting or category from the child id alone. In each row of three only the middle
// child is a slider, so the remainder by 3 must be 1: child 7 is the slider of setting 2, MaxDist.
void pSoundNotify(FrameId frame, const FrameNotify* n) {
    if (n->code != CTLSLIDER_NOTIFY_CHANGED) return;
    const int32_t value = static_cast<int32_t>(n->word1);
    DevState& d = pDev();
    if (n->childId < DLG_DEV_CHILD_DEF_MIN && n->childId % 3 == 1) {
        const uint32_t s = n->childId / 3;
        // A negative value is raised to 0 before the conversion; otherwise -1 would be stored as
        // 4294967295.
        d.settings[s] = static_cast<uint32_t>(value < 0 ? 0 : value);
        pSettingText(frame, s);
        pApply();
    } else if (n->childId >= DLG_DEV_CHILD_FIRST_CATEGORY &&
               (n->childId - DLG_DEV_CHILD_FIRST_CATEGORY) % 3 == 1) {
        const uint32_t c = (n->childId - DLG_DEV_CHILD_FIRST_CATEGORY) / 3;
        // Ids past the last category would index beyond the array.
        if (c >= DLG_DEV_SOUND_CATEGORIES) return;
        // Held to the slider's range. A volume is only stored and displayed here; other code reads
        // it through DlgDevSoundGetVolume.
        d.categories[c].volume = value < -4000 ? -4000 : value > 0 ? 0 : value;
        pCategoryText(frame, c);
    }
}

// ---- Text window ----------------------------------------------------------------

const char16_t* const kStyleNames[12] = {u"BODY",       u"BODY_EMPHASIS",    u"BODY_DEEMPHASIS",
                                         u"CONTROL",    u"CONTROL_DISABLED", u"CONTROL_HIGHLIGHT",
                                         u"TITLEBAR",   u"HEADER_1",         u"HEADER_2",
                                         u"BANNER_SUB", u"BANNER",           u"CINECAPTION"};
const char16_t* const kFontNames[8] = {u"BODY",     u"BODY_EMPHASIS", u"TITLEBAR",   u"HEADER_1",
                                       u"HEADER_2", u"CINECAPTION",   u"BANNER_SUB", u"BANNER"};
// Indexed by bit number within the effects value: bit 0 is Bold, bit 4 is Shadow.
const char16_t* const kEffectNames[9] = {u"Bold",        u"Hotkey",    u"Inverse",
                                         u"Outline",     u"Shadow",    u"Shadow Inverse",
                                         u"Shadow Soft", u"Strikeout", u"Underline"};
const char16_t* const kMarkupColours[15] = {
    u"@CinName",    u"@ItemCommon",   u"@ItemEnhance", u"@ItemUncommon", u"@ItemRare",
    u"@ItemUnique", u"@ItemDull",     u"@ItemBasic",   u"@ItemBonus",    u"@ItemAssign",
    u"@ItemCustom", u"@ItemRestrict", u"@Label",       u"@Quest",        u"@Warning"};

// Builds a scroll view whose content is a frame list, then appends lines to that list. One running
// id numbers samples, descriptions and markup lines, so no two share an id.
void pTextCreate(FrameId frame) {
    const CtlViewContent content{0, CtlFrameListProc, 0};
    const FrameId view =
        FrCreate(frame, 0x8380, 0, UiCtlViewSkin, reinterpret_cast<FrWord>(&content), nullptr);
    const FrameId list = CtlQuery7FFFFFFC(view);
    uint32_t id = 0;
    Array<char16_t> description;
    for (uint32_t s = 0; s < CONST_TEXT_STYLE_COUNT; ++s) {
        const FrameId sample = CtlQuery65Args4(list, 0x300, id++, CtlTextProc, 0);
        FrSetFont(sample, s);
        CtlTextSetText(sample, TextEncodeId(kTextSample));
        const uint32_t* row = ConstTxtStyleGet(s);
        // Only the low byte of each colour channel is kept, while the height is queried from the
        // font itself.
        const DlgDevStyle style{row[0],        row[1],        row[2] & 0xFF,
                                row[3] & 0xFF, row[4] & 0xFF, FrQueryFontHeight(s)};
        // DlgDevTextDescribe appends, so the reused buffer has to be emptied for each style.
        description.Clear();
        DlgDevTextDescribe(description, s, style);
        const FrameId line = CtlQuery65Args4(list, 0x300, id++, CtlTextProc, 0);
        // The message carries the colour's address; static storage keeps that address valid after
        // the loop body ends.
        static const uint32_t kDescriptionColour = 0xFFC7F0FEu;
        FrSendMsg(line, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kDescriptionColour), 0);
        CtlTextSetPlain(line, description.Data());
    }
    description.Free();
    for (const char16_t* name : kMarkupColours) {
        char16_t markup[96];
        // Each name is both the colour and the visible text, as in <c=@Quest>@Quest</c>, so a line
        // shows its own colour.
        StrPrintfW(markup, 96, u"<c=%s>%s</c>", name, name);
        const FrameId line = CtlQuery65Args4(list, 0x300, id++, CtlTextMlProc, 0);
        FrSetFont(line, 9);
        CtlTextMlSetText(line, pLiteral(markup));
    }
    // 89 is 0x59: UI_DLG_TITLE (0x40), UI_DLG_SIZE_Y (0x10), UI_DLG_SIZE_X (0x08) and
    // UI_DLG_CLOSABLE (0x01).
    FrPushHandler(frame, UiCtlDlg, 89);
    FrSetCaption(frame, pLiteral(u"DlgDevText"));
}

}  // namespace

uint32_t DlgDevSoundGetSetting(uint32_t setting) {
    ASSERT(setting < DLG_DEV_SOUND_SETTINGS);
    return pDev().settings[setting];
}

int32_t DlgDevSoundGetVolume(uint32_t category) {
    ASSERT(category < DLG_DEV_SOUND_CATEGORIES);
    return pDev().categories[category].volume;
}

const char* DlgDevSoundCategoryName(uint32_t category) {
    ASSERT(category < DLG_DEV_SOUND_CATEGORIES);
    return pDev().categories[category].name;
}

// Takes effect at the next change of a setting, as nothing is sent here. Null brings back
// SndSet3dParams.
void DlgDevSoundSetApply(void (*apply)(float, float, float, float)) { pDev().apply = apply; }

// Appends to out without clearing it. Style and font numbers outside the name tables are shown as
// "?" next to the number. Effects of 0x11 read "0x11 (Bold, Shadow)", and 0 gets no brackets.
void DlgDevTextDescribe(Array<char16_t>& out, uint32_t style, const DlgDevStyle& s) {
    const char16_t* styleName = style < 12 ? kStyleNames[style] : u"?";
    const char16_t* fontName = s.font < 8 ? kFontNames[s.font] : u"?";
    StrBufPrintfW(out, u"    * Style: %s (%d)\n    * Font: %s (%d)\n", styleName, style, fontName,
                  s.font);
    StrBufPrintfW(out, u"    * Effects: %#x", s.effects);
    if (s.effects) {
        StrBufPrintfW(out, u" (");
        uint32_t left = s.effects;
        for (uint32_t b = 0; b < 9; ++b) {
            if (!(left & (1u << b))) continue;
            // Cleared before the test for the last name, so left holds what is still to come,
            // including bits above the nine named ones.
            left &= ~(1u << b);
            // Each name is followed by ", " unless it is the last named bit.
            const bool last = left == 0;
            StrBufPrintfW(out, last ? u"%s)" : u"%s, ", kEffectNames[b]);
        }
        // Unnamed bits close the bracket together as one "?": 0x201 gives "(Bold, ?)".
        if (left) {
            StrBufPrintfW(out, u"?)");
        }
    }
    StrBufPrintfW(out, u"\n    * Color (RGB): 0x%X%X%X (%u, %u, %u)\n    * Height: %.1f\n\n", s.red,
                  s.green, s.blue, s.red, s.green, s.blue, static_cast<double>(s.height));
}

// Uses the tooltip skin as its base. Every message still goes on to FrDefProc after the handling
// here, so the base sees creation and destruction too.
uint32_t DlgDevSound(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = UiCtlTip;
            *info->style |= 0x20;
            break;
        }
        case FR_MSG_CREATE:
            pSoundCreate(msg->frameId);
            break;
        case FR_MSG_DESTROY:
            // Only the registered window may clear the entry; once it is 0 a new window can be
            // created.
            ASSERTMSG(pDev().sound == msg->frameId, "DlgDevSound: not the one that exists");
            pDev().sound = 0;
            break;
        case FR_MSG_CHILD_NOTIFY:
            pSoundNotify(msg->frameId, reinterpret_cast<const FrameNotify*>(w));
            break;
    }
    return FrDefProc(msg, w, l);
}

// Passes nothing on to FrDefProc and answers 0 throughout; the dialog look comes from UiCtlDlg,
// pushed on the frame in pTextCreate.
uint32_t DlgDevText(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= FRAME_STYLE_TOPLEVEL;
            return 0;
        case FR_MSG_CREATE:
            pTextCreate(msg->frameId);
            return 0;
        // The window is as large as its scroll view wants to be within the given limits, or zero
        // in both directions without a view.
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId view = FrGetChild(msg->frameId, 0);
            const FrSize s = view ? FrMeasure(view, FrSize{m->maxWidth, m->maxHeight}) : FrSize{};
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
    }
    return 0;
}
