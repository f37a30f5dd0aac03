#include "Products/Zv/Pregame/UiCreatePages.h"

#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreateArt.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kFileSoundType = 175334;
constexpr uint32_t kFileFaces[3] = {164429, 164431, 205456};
constexpr uint32_t kFileProfessions[10] = {164455, 164451, 164447, 164449, 164445,
                                           164443, 164441, 164453, 205464, 205462};
constexpr uint32_t kProfessionDescriptions[10] = {425, 428, 429, 430,   431,
                                                  432, 426, 427, 31546, 31547};
constexpr uint32_t kFileSexes[2] = {164467, 164465};
constexpr uint32_t kTextSexes[2] = {421, 420};
constexpr uint32_t kFilePvp[2] = {164471, 164473};
constexpr uint32_t kTextPvp[2] = {380, 382};
constexpr uint32_t kNameLanguageLatin = 2;
constexpr uint32_t kCardRowChild = 0;

CrContext* pContextArg(FrWord w) {
    auto* cx = w ? reinterpret_cast<CrContext*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(cx != nullptr, "CharCreate: a page without its creation context");
    return cx;
}

// ---- Card row -----------------------------------------------------------------------------
// The choice pages' cards: one card frame per choice side by side, each its
// picture and its text. Notifies the page with code 6 {1, index} when a
// card is highlighted, 7 {double click, index} when a selectable card is
// chosen and 8 {index} when an unselectable one is clicked.

struct CardDef {
    uint32_t selectable;
    uint32_t fileId;
    uint32_t text;
};

struct CardRow {
    std::vector<CardDef> cards;
    uint32_t current = 0;
};

std::unordered_map<FrameId, CardRow>& pRows() {
    static std::unordered_map<FrameId, CardRow> rows;
    return rows;
}

void pCardRowLayout(FrameId row) {
    const auto it = pRows().find(row);
    if (it == pRows().end()) return;
    const FrSize size = CrFrameSize(row);
    const uint32_t n = uint32_t(it->second.cards.size());
    if (n == 0) return;
    const float w = size.width / float(n);
    for (uint32_t i = 0; i < n; ++i)
        if (const FrameId c = FrGetChild(row, i))
            FrSetPosition(c, FrPoint{w * float(i) + 4, 0}, FrSize{w - 8, size.height});
}

void pCardMark(FrameId row) {
    const auto it = pRows().find(row);
    if (it == pRows().end()) return;
    for (uint32_t i = 0; i < it->second.cards.size(); ++i)
        if (const FrameId c = FrGetChild(row, i))
            FrSetAlpha(c, i == it->second.current ? 1.0f : 0.6f);
}

uint32_t pCardProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId card = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (!m || m->button != 0) return 1;
            const FrameId row = FrGetParent(card);
            const auto it = pRows().find(row);
            const uint32_t index = FrGetChildId(card);
            if (it == pRows().end() || index >= it->second.cards.size()) return 1;
            if (!it->second.cards[index].selectable) {
                FrNotifyParent(row, 8, index, 0);
                return 1;
            }
            it->second.current = index;
            pCardMark(row);
            FrNotifyParent(row, 7, m->dbl, index);
            return 1;
        }
        case FR_MSG_MOUSE_OVER: {
            const FrameId row = FrGetParent(card);
            FrNotifyParent(row, 6, FrIsMouseOver(card), FrGetChildId(card));
            break;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = CrFrameSize(card);
            if (const FrameId pic = FrGetChild(card, 0))
                FrSetPosition(pic, FrPoint{0, 28}, FrSize{s.width, s.height - 28});
            if (const FrameId text = FrGetChild(card, 1))
                FrSetPosition(text, FrPoint{0, 0}, FrSize{s.width, 24});
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pCardRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId row = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pRows()[row] = CardRow{};
            break;
        case FR_MSG_DESTROY:
            pRows().erase(row);
            break;
        case FR_MSG_LAYOUT:
            pCardRowLayout(row);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            // Card notices go on to the page unchanged.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code >= 6) FrNotifyParent(row, n->code, n->word1, n->word2);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// The page's own layout, then its card row over the whole page where the
// form leaves it without a size.
uint32_t pLayoutWithRow(FrameMsg* msg, FrWord w, FrWord l, uint32_t rowChild) {
    const uint32_t r = FrDefProc(msg, w, l);
    const FrameId row = FrGetChild(msg->frameId, rowChild);
    if (row && CrFrameSize(row).width <= 0) {
        FrSetPosition(row, FrPoint{0, 0}, CrFrameSize(msg->frameId));
        pCardRowLayout(row);
    }
    return r;
}

FrameId pCardRowCreate(FrameId page, uint32_t childId) {
    FrDestroy(FrGetChild(page, childId));
    return FrCreate(page, 128, childId, pCardRowProc, 0, u"Cards");
}

void pCardAdd(FrameId row, const CardDef& def) {
    CardRow& r = pRows()[row];
    const uint32_t index = uint32_t(r.cards.size());
    r.cards.push_back(def);
    const FrameId card = FrCreate(row, 0, index, pCardProc, 0, nullptr);
    const uint32_t flags = def.selectable ? 0u : uint32_t(CR_IMAGE_GREY);
    CrImageCreate(card, 0, 0, def.fileId, nullptr, flags | CR_IMAGE_PARENT_MOUSE);
    const FrameId text = FrCreate(card, 0x9000, 1, CtlTextProc, 0, nullptr);
    CtlTextSetText(text, TextEncodeId(def.text));
    FrSetMouseFlags(text, 0, ~0u);
    pCardRowLayout(row);
}

void pCardSetCurrent(FrameId row, uint32_t index) {
    CardRow& r = pRows()[row];
    if (index < r.cards.size()) r.current = index;
    pCardMark(row);
}

uint32_t pCardCurrent(FrameId row) {
    const auto it = pRows().find(row);
    return it == pRows().end() ? 0 : it->second.current;
}

void pPlayFile(uint32_t fileId) {
    char16_t name[32];
    FileMakeName(fileId, name);
    UiSoundPlay(name, 0);
}

// ---- Chapter page --------------------------------------------------------------------------

struct ChapterPage {
    CrContext* context;
};
std::unordered_map<FrameId, ChapterPage>& pChapters() {
    static std::unordered_map<FrameId, ChapterPage> pages;
    return pages;
}

void pChapterBuild(FrameId page, CrContext* cx) {
    const uint32_t mask = CrContextIsPvp(cx) ? MsCliGetChapterMaskAlt() : MsCliGetChapterMask();
    const FrameId row = pCardRowCreate(page, kCardRowChild);
    for (uint32_t k = 1; k <= 3; ++k)
        pCardAdd(row, CardDef{(mask >> k) & 1u, kFileFaces[k - 1], ConstChapterGetCardText(k)});
    const uint32_t current = CrChapterCurrentCard(mask);
    pCardSetCurrent(row, current);
    CrContextSetChapter(cx, current + 1);
}

// ---- Profession page -----------------------------------------------------------------------

struct ProfessionPage {
    CrContext* context;
    std::vector<uint32_t> professions;
};
std::unordered_map<FrameId, ProfessionPage>& pProfessions() {
    static std::unordered_map<FrameId, ProfessionPage> pages;
    return pages;
}

void pProfessionBuild(FrameId page, ProfessionPage& p) {
    const FrameId row = pCardRowCreate(page, kCardRowChild);
    uint32_t list[10];
    const uint32_t n = CrProfessionCards(CrContextGetChapter(p.context), list, 10);
    p.professions.assign(list, list + n);
    for (uint32_t i = 0; i < n; ++i) {
        pCardAdd(row, CardDef{1, kFileProfessions[list[i] - 1],
                              ConstCharGetProfessionCardText(list[i])});
        if (list[i] == CrContextGetProfession(p.context)) pCardSetCurrent(row, i);
    }
}

void pProfessionTexts(FrameId page, const ProfessionPage& p) {
    const uint32_t prof = CrContextGetProfession(p.context);
    if (prof < 1 || prof > 10) return;
    const EncodedText name = TextEncodeId(ConstCharGetProfessionName(prof));
    if (const FrameId n = FrGetChild(page, 2)) CtlTextSetText(n, name);
    if (const FrameId d = FrGetChild(page, 1)) {
        CtlTextSetText(d, TextEncodeFmt(kProfessionDescriptions[prof - 1], TEXT_PARAM_TEXT1, name,
                                        TEXT_PARAM_END));
    }
}

// ---- Sex page ------------------------------------------------------------------------------

std::unordered_map<FrameId, CrContext*>& pSexes() {
    static std::unordered_map<FrameId, CrContext*> pages;
    return pages;
}

// ---- Name page -----------------------------------------------------------------------------

std::unordered_map<FrameId, CrContext*>& pNames() {
    static std::unordered_map<FrameId, CrContext*> pages;
    return pages;
}

uint32_t pNameValid(FrameId edit) {
    char16_t name[21] = {};
    CtlEditGetText(edit, 20, name);
    char16_t out[32];
    uint32_t bits = 0, left = 0;
    GmNameCheck(out, name, 21, kNameLanguageLatin, &bits, &left);
    return name[0] && bits == 0 ? 1u : 0u;
}

}  // namespace

uint32_t CrChapterCurrentCard(uint32_t mask) {
    uint32_t current = 0;
    for (uint32_t k = 1; k <= 3; ++k)
        if ((mask >> k) & 1u) current = k - 1;
    return current;
}

uint32_t CrProfessionCards(uint32_t chapter, uint32_t* out, uint32_t max) {
    uint32_t n = 0;
    for (uint32_t p = 1; p <= 10 && n < max; ++p) {
        const uint32_t c = ConstCharGetProfessionChapter(p);
        if (c == 0 || c == chapter) out[n++] = p;
    }
    return n;
}

uint32_t CrChapterPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CrContext* cx = pContextArg(w);
            pChapters()[page] = ChapterPage{cx};
            pChapterBuild(page, cx);
            FrSetForm(page, u"CharCreate-Chapter");
            FrSubscribe(page, MS_EVENT_CHAPTERS);
            break;
        }
        case FR_MSG_DESTROY:
            pChapters().erase(page);
            break;
        case MS_EVENT_CHAPTERS:
            if (pChapters().count(page)) pChapterBuild(page, pChapters()[page].context);
            return 0;
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pChapters().find(page);
            if (it == pChapters().end() || n->childId != kCardRowChild) return 0;
            if (n->code == 7) {
                CrContextSetChapter(it->second.context, uint32_t(n->word2) + 1);
                if (n->word1) FrNotifyParent(page, 6, 0, 0);
            }
            if (n->code == 8) {
                FrDestroy(FrGetChild(page, 1));
                static uint32_t s_card;
                s_card = uint32_t(n->word1);
                FrCreate(page, 0, 1, CrAdFactions, reinterpret_cast<FrWord>(&s_card),
                         u"Advertisement");
                FrSetForm(page, u"CharCreate-Chapter");
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CrProfessionPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ProfessionPage& p = pProfessions()[page];
            p.context = pContextArg(w);
            FrCreate(page, 0x9100, 1, CtlTextProc, 0, nullptr);
            FrCreate(page, 0x9000, 2, CtlTextProc, 0, u"Name");
            pProfessionBuild(page, p);
            pProfessionTexts(page, p);
            FrSetForm(page, u"CharCreate-Profession");
            for (uint32_t e : {uint32_t(CR_EVENT_SEX), uint32_t(CR_EVENT_CHAPTER),
                               uint32_t(CR_EVENT_PROFESSION), uint32_t(FR_MSG_LOCALE_CHANGED)})
                FrSubscribe(page, e);
            break;
        }
        case FR_MSG_DESTROY:
            pProfessions().erase(page);
            break;
        case CR_EVENT_SEX:
        case CR_EVENT_CHAPTER:
        case CR_EVENT_PROFESSION: {
            const auto it = pProfessions().find(page);
            if (it == pProfessions().end()) return 0;
            if (msg->msgId != CR_EVENT_PROFESSION) pProfessionBuild(page, it->second);
            if (msg->msgId != CR_EVENT_CHAPTER) pProfessionTexts(page, it->second);
            return 0;
        }
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pProfessions().find(page);
            if (it == pProfessions().end() || n->childId != kCardRowChild || n->code != 7) return 0;
            const uint32_t index = uint32_t(n->word2);
            if (index < it->second.professions.size())
                CrContextRequestProfession(it->second.context, it->second.professions[index]);
            if (n->word1) FrNotifyParent(page, 6, 0, 0);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CrSexPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CrContext* cx = pContextArg(w);
            pSexes()[page] = cx;
            const FrameId row = pCardRowCreate(page, kCardRowChild);
            for (uint32_t s = 0; s < 2; ++s)
                pCardAdd(row, CardDef{1, kFileSexes[s], kTextSexes[s]});
            pCardSetCurrent(row, CrContextGetSex(cx));
            FrSetForm(page, u"CharCreate-Sex");
            break;
        }
        case FR_MSG_DESTROY:
            pSexes().erase(page);
            break;
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pSexes().find(page);
            if (it == pSexes().end() || n->childId != kCardRowChild || n->code != 7) return 0;
            CrContextSetSex(it->second, uint32_t(n->word2) & 1u);
            if (n->word1) FrNotifyParent(page, 6, 0, 0);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CrNamePage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            pNames()[page] = pContextArg(w);
            const FrameId label = FrCreate(page, 0x300, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(label, TextEncodeId(359));
            const FrameId edit = FrCreate(page, 0x300, 1, CtlEditProc, 0, nullptr);
            CtlSend68W(edit, 19);
            FrActivate(edit);
            break;
        }
        case FR_MSG_DESTROY:
            pNames().erase(page);
            break;
        case CR_NAME_MSG_GET: {
            const uint32_t length = uint32_t(w);
            auto* buffer = reinterpret_cast<char16_t*>(l);
            if (!buffer || length == 0) return 0;
            buffer[0] = 0;
            if (const FrameId edit = FrGetChild(page, 1)) CtlEditGetText(edit, length, buffer);
            return 1;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pNames().find(page);
            if (it == pNames().end() || n->childId != 1 || n->code != CTLEDIT_NOTIFY_CHANGED)
                return 0;
            pPlayFile(kFileSoundType);
            CrContextSetNameValid(it->second, pNameValid(n->frame));
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = CrFrameSize(page);
            const FrameId label = FrGetChild(page, 0), edit = FrGetChild(page, 1);
            const FrSize ls = label ? FrMeasure(label, s) : FrSize{0, 0};
            if (label) FrSetPosition(label, FrPoint{0, s.height - ls.height}, ls);
            const float rest = s.height - ls.height - 4;
            if (edit) {
                const FrSize es = FrMeasure(edit, FrSize{s.width, rest});
                FrSetPosition(edit, FrPoint{0, rest - es.height}, FrSize{s.width, es.height});
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CrPvpChoice(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId back = FrCreate(page, 0x8800, 3, UiCtlBtn, 0, u"Back");
            CtlBtnSetText(back, TextEncodeId(27));
            const FrameId next = FrCreate(page, 0x9000, 4, UiCtlBtn, 0, u"Next");
            CtlBtnSetText(next, TextEncodeId(28));
            const FrameId title = FrCreate(page, 0x9000, 1, CtlTextProc, 0, u"Title");
            CtlTextSetText(title, TextEncodeId(379));
            FrSetZOrder(title, 1);
            FrDestroy(FrGetChild(page, 2));
            const FrameId row = FrCreate(page, 128, 2, pCardRowProc, 0, u"Cards");
            FrSetZOrder(row, -1);
            const uint32_t open[2] = {MsCliGetChapterMask() != 0, MsCliGetChapterMaskAlt() != 0};
            for (uint32_t i = 0; i < 2; ++i)
                pCardAdd(row, CardDef{open[i], kFilePvp[i], kTextPvp[i]});
            if (open[0] || open[1]) pCardSetCurrent(row, open[0] ? 0 : 1);
            FrSetForm(page, u"CharCreate-PvpPvm");
            break;
        }
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, 2);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == 2 && n->code == 7 && n->word1)
                FrNotifyParent(page, 7, pCardCurrent(n->frame), 0);
            if (n->childId == 4 && n->code == 6) {
                pPlayFile(CR_FILE_CLICK);
                FrNotifyParent(page, 7, pCardCurrent(FrGetChild(page, 2)), 0);
            }
            if (n->childId == 3 && n->code == 6) {
                pPlayFile(CR_FILE_CLICK);
                FrEnable(page, 0);
                FrNotifyParent(page, 6, 0, 0);
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CrAdFactions(FrameMsg* msg, FrWord w, FrWord l) {
    static constexpr uint32_t kPictures[3] = {205458, 164433, 205460};
    const FrameId ad = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= 0x30;
            break;
        case FR_MSG_CREATE: {
            const auto* card =
                w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            const uint32_t index = card && *card < 3 ? *card : 0;
            CrImageCreate(ad, 128, 1, kPictures[index], nullptr, 0);
            const FrameId ok = FrCreate(ad, 0x9800, 2, UiCtlBtn, 0, u"Ok");
            CtlBtnSetText(ok, TextEncodeId(23));
            const FrameId soon = FrCreate(ad, 0x1000, 0, CtlTextProc, 0, u"ComingSoon");
            CtlTextSetText(soon, TextEncodeId(181));
            FrSetZOrder(soon, 1);
            FrSetForm(ad, u"CharCreate-AdFactions");
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == 2 && n->code == 6) FrDestroy(ad);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
