// The general page of the options window: text and audio language, the chat
// filter, and check boxes and a slider that map one to one onto preferences.

#include <string>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "client/core/PrApi.h"
#include "client/net/GcAccount.h"

namespace {

constexpr uint32_t kStyleChild = 0x300;
constexpr uint32_t kStyleLabel = 0x8000;
constexpr uint32_t kStyleCheck = 0x2000;
constexpr uint32_t kHeaderFont = 8;
// Size of the native array and upper bound of the decoding loop. A language with id 11 or higher
// can still be listed, but only under its plain name.
constexpr uint32_t kNamedLanguages = 11;  // languages 0-10 have a native name
constexpr uint32_t kFlagAudioFollows = 19;
constexpr uint32_t kNumberFloaterScale = 7;
// Item value of the "follow the text language" entry in the audio list. pAudioChosen tells that
// entry from a real language by this number alone, so no language id may equal it.
constexpr uint32_t kAudioFollowValue = 65535;
constexpr uint32_t kMsgBoxChild = 23;

// One check box and the preference flag behind it. The inversion has to be applied both when the
// box is drawn (pCheck) and when it is clicked (OnChildNotify); if only one side did it, the box
// would show the opposite of what was stored.
struct CheckRow {
    uint32_t id, text;
    const char16_t* name;
    uint32_t flag;
    bool inverted;  // ticked stores 0
};

// Boxes are created in this order. A click is matched to its row by id alone, so two rows with the
// same id would both write their flags.
const CheckRow kChecks[] = {
    {UI_OPTGEN_CHECK_NO_WALK, 1393, u"CheckMouseDisableWalk", 23, true},
    {UI_OPTGEN_CHECK_INVERT, 1394, u"CheckMouseInvertVertical", 22, false},
    {18, 1415, u"CheckWalkDoubleTap", 66, false},
    {7, 1392, u"CheckMouseDisableAction", 21, true},
    {14, 73529, u"CheckTargetEnableAutoForCombat", 57, false},
    {15, 73530, u"CheckTargetEnableAutoForNonCombat", 58, false},
    {16, 1405, u"CheckTargetHighlight", 59, false},
    {19, 55111, u"CheckWindowDisableClose", 69, false},
    {13, 55110, u"CheckSkillHotkeyDisableTip", 52, false},
    {11, 76863, u"CheckSkillDescriptionUseConciseText", 50, false},
    {17, 78225, u"CheckTargetTagDistanceFadeEnable", 60, true},
    {12, 55297, u"CheckSkillEffectDisableTip", 51, false},
    {20, 56289, u"CheckFloaterSkillShowText", 17, false},
};
// Kept out of kChecks because the box is created only for account territory 1, while its click
// goes through the same store step as the others.
const CheckRow kKoreanRatings = {UI_OPTGEN_CHECK_RATINGS, 73953, u"CheckShowKoreanRatings", 18,
                                 false};

struct TextRow {
    uint32_t id, text, style;
    const char16_t* name;
};
const TextRow kTexts[] = {
    {0, 38702, kStyleChild, u"HeaderText"},
    {1, 1377, kStyleChild | kStyleLabel, u"LanguagesText"},
    {3, 56290, kStyleChild | kStyleLabel, u"LanguagesAudioText"},
    {5, 1378, kStyleChild | kStyleLabel, u"FilterText"},
    {21, 31686, kStyleChild, u"FloaterScaleLabel"},
};

// Indexed by filter level, 0 to 2. Items are added in this order, so in the filter list an item's
// index and its value are the same number.
const uint32_t kFilterTexts[3] = {1379, 1380, 1381};

// Decided by the chat filter level, not by the account territory: level 3 lies beyond the three
// levels the list offers.
bool pIsRestrictedTerritory() { return PrGetChatFilterLevel() == 3; }

// Returns the index of the first item with this value, or -1 when there is none, which includes an
// empty list.
int32_t pFindValue(FrameId list, uint32_t value) {
    const uint32_t count = CtlQuery68P(list);
    for (uint32_t i = 0; i < count; ++i)
        if (CtlQuery72Args(list, i) == value) return static_cast<int32_t>(i);
    return -1;
}

// Selects the item of value; false when no item has it.
bool pSelectValue(FrameId list, uint32_t value) {
    const int32_t i = pFindValue(list, value);
    if (i < 0) return false;
    CtlSend75W(list, static_cast<FrWord>(i));
    return true;
}

// OnCreate builds the controls from the tables and requests the native language names. pFillLists
// then fills both language lists, and runs again when the last name has arrived and when the
// locale changes. From there on OnChildNotify writes each choice to the preferences or through
// UiLanguageTrySet; there is no separate apply step.
class CDlgOptGeneral final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument is an optional pointer to a word. A null pointer counts as 0, and a nonzero
        // word disables the filter list further down.
        const FrWord createArg = arg ? *reinterpret_cast<const FrWord*>(arg) : 0;
        for (const TextRow& t : kTexts)
            CtlTextSetText(FrCreate(frameId, t.style, t.id, CtlTextProc, 0, t.name),
                           TextEncodeId(t.text));
        FrSetFont(Child(0), kHeaderFont);
        if (GcGetAccountTerritory() == 1) pCheck(kKoreanRatings);
        for (const CheckRow& c : kChecks) pCheck(c);
        // Both language lists start disabled; OnTextDecoded enables them once every native name is
        // in. The filter list needs no decoding and starts enabled.
        pList(UI_OPTGEN_TEXT_LANGUAGE, u"LanguagesDropList", false);
        pList(UI_OPTGEN_AUDIO_LANGUAGE, u"LanguagesAudioDropList", false);
        pList(UI_OPTGEN_FILTER, u"FilterDropList", true);
        const FrameId slider = FrCreate(frameId, kStyleChild, UI_OPTGEN_FLOATER_SCALE,
                                        UiCtlSliderSkin, 0, u"FloaterScaleSlider");
        CtlSliderSetRange(slider, 0, 100);
        CtlSliderSetValue(slider, static_cast<int32_t>(PrGetNumber(kNumberFloaterScale)));

        // Each language's name in that language, decoded into its buffer.
        const uint32_t current = TextGetLanguage();
        // Runs from 10 down to 0. The test compares before it decrements, so the unsigned id never
        // wraps inside the body.
        for (uint32_t id = kNamedLanguages; id-- > 0;) {
            TextSetLanguage(id);
            // The id travels with the request and comes back as the message's word, which is how
            // OnTextDecoded knows whose name it received. The language lists must already exist
            // here, because that handler enables them.
            FrRequestText(frameId, TextEncodeId(LangGetNameText(id)), id);
        }
        // Language 0 was the last one set in the loop and would stay in force without this.
        TextSetLanguage(current);

        const FrameId filter = Child(UI_OPTGEN_FILTER);
        for (uint32_t level = 0; level < 3; ++level)
            CtlDropListAddItem(filter, TextEncodeId(kFilterTexts[level]), level);
        const uint32_t level = PrGetChatFilterLevel();
        // The selection goes by index, which equals the level here. Level 3 has no item of its own
        // and shows as the last one, index 2.
        CtlSend75W(filter, level < 2 ? level : 2);
        if (createArg != 0 || pIsRestrictedTerritory()) FrEnable(filter, 0);

        pFillLists();
        FrSetForm(frameId, u"Options-General");
        FrSubscribe(frameId, FR_MSG_LOCALE_CHANGED);
    }

    // Stores one native name under the language id in the message's word. The id must be below 11,
    // since it indexes native directly.
    void OnTextDecoded(FrWord w) override {
        const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
        ASSERTMSG(d->word < kNamedLanguages, "DlgOptGeneral: language id out of range");
        Array<char16_t>& name = native[d->word];
        name.Clear();
        const char16_t* s = d->text ? d->text : u"";
        // The terminator is copied too, so Data() can be passed on as a C string. A name of 7
        // characters gives a Count of 8, an empty or null one gives 1, and one that has not
        // arrived gives 0.
        name.Append(s, static_cast<uint32_t>(std::char_traits<char16_t>::length(s)) + 1);
        // A Count below 2 means missing or empty, so a single such name keeps both lists disabled.
        for (const Array<char16_t>& n : native)
            if (n.Count() < 2) return;
        FrEnable(Child(UI_OPTGEN_TEXT_LANGUAGE), 1);
        FrEnable(Child(UI_OPTGEN_AUDIO_LANGUAGE), 1);
        // The lists were first filled before all the names were in, so the items are rebuilt to
        // include them.
        pFillLists();
    }

    // Item texts are made when the lists are filled, and the locale affects them, so both lists
    // are built anew.
    void OnLocaleChanged(FrWord) override { pFillLists(); }

    // Sorts notifications by child id and code. For the language lists word1 is an item index,
    // which the handlers turn into a value; for the filter list it serves directly as the level.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == UI_OPTGEN_TEXT_LANGUAGE && n->code == CTLDROPLIST_NOTIFY_SELECTED) {
            pTextChosen(static_cast<uint32_t>(n->word1));
            return;
        }
        if (n->childId == UI_OPTGEN_AUDIO_LANGUAGE && n->code == CTLDROPLIST_NOTIFY_SELECTED) {
            pAudioChosen(static_cast<uint32_t>(n->word1));
            return;
        }
        if (n->childId == UI_OPTGEN_FILTER && n->code == CTLDROPLIST_NOTIFY_SELECTED) {
            uint32_t level = static_cast<uint32_t>(n->word1);
            PrSetChatFilterLevel(level);
            // Receivers get the address of a local variable, so they must read the level during
            // the broadcast and not keep the pointer.
            FrBroadcast(UI_OPTGEN_EVENT_FILTER, reinterpret_cast<FrWord>(&level), 0);
            return;
        }
        // The scale is stored when the slider is released; its other notifications fall through
        // and are dropped by the check box test below.
        if (n->childId == UI_OPTGEN_FLOATER_SCALE && n->code == CTLSLIDER_NOTIFY_RELEASED) {
            PrSetNumber(kNumberFloaterScale, static_cast<uint32_t>(n->word1));
            return;
        }
        if (n->code != CTLBTN_NOTIFY_CHECKED && n->code != CTLBTN_NOTIFY_UNCHECKED) return;
        const bool ticked = n->code == CTLBTN_NOTIFY_CHECKED;
        // Ticking an inverted box stores 0 and unticking it stores 1; an ordinary box stores 1 and
        // 0. With ticked = true and inverted = true the two are equal, so the flag becomes 0.
        auto store = [&](const CheckRow& c) {
            if (c.id == n->childId) PrSetFlag(c.flag, (ticked != c.inverted) ? 1 : 0);
        };
        store(kKoreanRatings);
        for (const CheckRow& c : kChecks) store(c);
    }

    // Each language's name in its own language; filled as the decodings arrive.
    Array<char16_t> native[kNamedLanguages] = {
        Array<char16_t>{ArrayStep{128}}, Array<char16_t>{ArrayStep{128}},
        Array<char16_t>{ArrayStep{128}}, Array<char16_t>{ArrayStep{128}},
        Array<char16_t>{ArrayStep{128}}, Array<char16_t>{ArrayStep{128}},
        Array<char16_t>{ArrayStep{128}}, Array<char16_t>{ArrayStep{128}},
        Array<char16_t>{ArrayStep{128}}, Array<char16_t>{ArrayStep{128}},
        Array<char16_t>{ArrayStep{128}}};

private:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void pCheck(const CheckRow& c) {
        const FrameId b = FrCreate(frameId, kStyleChild | kStyleCheck, c.id, UiCtlBtn, 0, c.name);
        CtlBtnSetText(b, TextEncodeId(c.text));
        // Reduced to exactly 0 or 1, because the inverted case computes 1 - flag in unsigned
        // arithmetic and any larger value would wrap.
        const uint32_t flag = PrGetFlag(c.flag) ? 1 : 0;
        CtlSend65W(b, c.inverted ? 1 - flag : flag);
    }

    void pList(uint32_t id, const char16_t* name, bool enabled) {
        const FrameId l = FrCreate(frameId, kStyleChild, id, UiCtlDropListSkin, 0, name);
        if (!enabled) FrEnable(l, 0);
    }

    // Builds an item's label: the name in the current text language, followed by the native name
    // where that adds something. The chosen language, ids from 11 up and names not yet decoded get
    // the plain name.
    EncodedText pItemText(uint32_t id) {
        EncodedText name = TextEncodeId(LangGetNameText(id));
        if (id == 7) name = TextEncodeFmt(2573, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        const int32_t chosen = UiLanguageGetChosen(UI_LANGUAGE_TEXT);
        // The id is checked against the array size before native is indexed, so the order of these
        // tests matters.
        if (static_cast<int32_t>(id) != chosen && id < kNamedLanguages && native[id].Count() >= 2)
            return TextEncodeFmt(71289, TEXT_PARAM_TEXT1, name, TEXT_PARAM_STR2, native[id].Data(),
                                 TEXT_PARAM_END);
        return name;
    }

    // Rebuilds both lists from scratch and selects what is in force. Clearing comes first because
    // this runs several times on the same controls and would otherwise add every item again.
    void pFillLists() {
        const FrameId text = Child(UI_OPTGEN_TEXT_LANGUAGE);
        const FrameId audio = Child(UI_OPTGEN_AUDIO_LANGUAGE);
        FrSendMsg(text, CTLDROPLIST_CLEAR, 0, 0);
        FrSendMsg(audio, CTLDROPLIST_CLEAR, 0, 0);
        // Must be the first item: this method and pAudioChosen select it as index 0.
        CtlDropListAddItem(audio, TextEncodeId(56291), kAudioFollowValue);
        for (uint32_t i = 0; i < LangGetCount(); ++i) {
            const uint32_t id = LangGetByIndex(i);
            // A language that is not a text language is skipped for both lists, even if it has
            // audio.
            if (!LangIsTextLanguage(id)) continue;
            if (UiLanguageIsAllowed(id, UI_LANGUAGE_TEXT, nullptr))
                CtlDropListAddItem(text, pItemText(id), id);
            if (LangIsAudioLanguage(id) && UiLanguageIsAllowed(id, UI_LANGUAGE_AUDIO, nullptr))
                CtlDropListAddItem(audio, pItemText(id), id);
        }
        // When the chosen language is not among the allowed items, pSelectValue finds nothing and
        // sends no selection.
        pSelectValue(text, static_cast<uint32_t>(UiLanguageGetChosen(UI_LANGUAGE_TEXT)));
        if (PrGetFlag(kFlagAudioFollows))
            CtlSend75W(audio, 0);
        else
            pSelectValue(audio, static_cast<uint32_t>(UiLanguageGetChosen(UI_LANGUAGE_AUDIO)));
    }

    // Only the two refusal reasons below have a message; for any other reason no box appears.
    void pExplain(uint32_t reason, uint32_t language) {
        uint32_t text = 0;
        if (reason == UI_LANGUAGE_REFUSED_RESERVED) text = 1382;
        if (reason == UI_LANGUAGE_REFUSED_STORE) text = 40930;
        if (!text) return;
        UiErrorMsgBoxCreate(frameId, kMsgBoxChild,
                            TextEncodeFmt(text, TEXT_PARAM_TEXT1,
                                          TextEncodeId(LangGetNameText(language)), TEXT_PARAM_END),
                            0, 0);
    }

    void pTextChosen(uint32_t index) {
        const FrameId list = Child(UI_OPTGEN_TEXT_LANGUAGE);
        const uint32_t wanted = CtlQuery72Args(list, index);
        const uint32_t chosen = static_cast<uint32_t>(UiLanguageGetChosen(UI_LANGUAGE_TEXT));
        // Picking the language already in force ends here, so nothing is set and no refusal can be
        // reported.
        if (wanted == chosen) return;
        uint32_t reason = 0;
        if (UiLanguageTrySet(wanted, UI_LANGUAGE_TEXT, &reason)) {
            // While audio follows, the new text language is tried for audio as well. A refusal
            // there is not reported, hence the null reason.
            if (PrGetFlag(kFlagAudioFollows)) UiLanguageTrySet(wanted, UI_LANGUAGE_AUDIO, nullptr);
            return;
        }
        // The list already shows the refused item, so the selection goes back to the language
        // still in force before the reason is explained.
        if (!pSelectValue(list, chosen)) return;
        pExplain(reason, wanted);
    }

    // Handles two things at once: whether audio follows the text language, and which audio
    // language results from that.
    void pAudioChosen(uint32_t index) {
        const FrameId list = Child(UI_OPTGEN_AUDIO_LANGUAGE);
        const uint32_t value = CtlQuery72Args(list, index);
        const bool follow = value == kAudioFollowValue;
        const bool wasFollowing = PrGetFlag(kFlagAudioFollows) != 0;
        if (wasFollowing && follow) return;
        PrSetFlag(kFlagAudioFollows, follow ? 1 : 0);
        const uint32_t wanted =
            follow ? static_cast<uint32_t>(UiLanguageGetChosen(UI_LANGUAGE_TEXT)) : value;
        const uint32_t chosen = static_cast<uint32_t>(UiLanguageGetChosen(UI_LANGUAGE_AUDIO));
        // Often only the flag changes. If text and audio are both language 2 and the user picks 2
        // explicitly instead of following, the flag becomes 0 and no language is set.
        if (wanted == chosen) return;
        uint32_t reason = 0;
        if (UiLanguageTrySet(wanted, UI_LANGUAGE_AUDIO, &reason)) return;
        // A page that was following had its flag cleared above, so a refusal sets it again and
        // reselects the follow entry at index 0.
        if (wasFollowing) {
            PrSetFlag(kFlagAudioFollows, 1);
            CtlSend75W(list, 0);
        } else if (!pSelectValue(list, chosen)) {
            return;
        }
        pExplain(reason, wanted);
    }
};

}  // namespace

uint32_t DlgOptGeneral(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CDlgOptGeneral>(msg, w, l);
}
