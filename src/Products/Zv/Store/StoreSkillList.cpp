// The store's skill list: the skills a product unlocks, grouped by chapter
// and profession under a header each, two skills to a row, each with its
// image and its name (elite skills in gold), sorted by name once every name
// of a group has been decoded.
#include <algorithm>
#include <string_view>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstSkill.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Groups are stored flat under the index chapter * kProfessions + profession, so chapter 2,
// profession 3 is group 25 of 66.
constexpr uint32_t kChapters = 6, kProfessions = 11, kGroups = kChapters * kProfessions;
constexpr uint32_t kFileOverlay = 104946, kFileDivider = 200559;
constexpr uint32_t kTextNote = 353;
constexpr uint32_t kHeaderTexts[kProfessions] = {57818, 2041, 2042, 2043,  2044, 2045,
                                                 2046,  2047, 2048, 31548, 31549};
constexpr uint32_t kColourElite = 0xFFE6B932u, kColourName = 0xFFF0F0F0u, kColourNote = 0xFFFFEAB8u;
constexpr uint32_t kFlagHidden = 0x80000;

// professions is a count: groups for professions 0 up to professions - 1 are filled. When
// withChapter0 is set, the chapter 0 skills of each profession are merged into that same group
// instead of getting a header of their own.
struct ProductSkills {
    uint32_t product, chapter, professions, withChapter0;
};
constexpr ProductSkills kProducts[] = {
    {27, 1, 7, 1}, {28, 2, 9, 1}, {29, 3, 11, 1}, {49, 0, 7, 0},
    {50, 1, 7, 0}, {51, 2, 9, 0}, {52, 3, 11, 0}, {53, 4, 11, 0},
};

// A skill without a table row gets flags 0, so callers treat it as neither hidden nor elite.
uint32_t pSkillFlags(uint32_t skill) {
    const ConstSkillRow* row = ConstSkillGet(skill);
    return row ? row[CONST_SKILL_WORD_FLAGS] : 0;
}

// ---- Header ---------------------------------------------------------------------------

class CStoreSkillHeaderObj final : public UiCtlInstance {
public:
    // arg is the address of a word that holds the profession, not the profession itself; a null
    // address gives profession 0.
    void OnCreate(FrWord arg) override {
        const uint32_t profession = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 0;
        const FrameId name = FrCreate(frameId, 0x1300, 0, CtlTextProc, 0, nullptr);
        // A profession past the table falls back to the first text, which keeps the index inside
        // kHeaderTexts.
        CtlTextSetText(name,
                       TextEncodeId(kHeaderTexts[profession < kProfessions ? profession : 0]));
        FrSetFont(name, 8);
        const FrameId divider =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 1, CtlImgProc, 0, nullptr);
        StorePageSetImage(divider, kFileDivider, 16, 16, 1, 1);
    }
    // Works downwards from the top edge, with y growing upwards: one font height of space, the
    // centred name, then the 16-high divider. With font height 20, a name 24 high and a client
    // height of 100, the name spans y 56 to 80 and the divider 40 to 56.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        float top = m->clientHeight - 2 * half;
        const FrameId name = FrGetChild(frameId, 0);
        const FrSize ns = FrMeasure(name, FrSize{m->clientWidth, top});
        FrSetPosition(name, FrPoint{(m->clientWidth - ns.width) / 2, top - ns.height}, ns);
        top -= ns.height;
        FrSetPosition(FrGetChild(frameId, 1), FrPoint{half, top - 16},
                      FrSize{m->clientWidth - 2 * half, 16});
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float half = FrGetFontHeight(frameId) / 2;
        const FrSize ns = FrMeasure(FrGetChild(frameId, 0), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = m->maxWidth;
        // Reserves one font height above the name and two below the divider. For font height 20
        // and a name 24 high this is 20 + 24 + 16 + 40 = 100. It must stay in step with the
        // offsets used in OnLayout.
        m->size[1] = 2 * half + ns.height + 16 + 4 * half;
    }
};

// ---- Row ------------------------------------------------------------------------------

// The rows' overlay pictures, 56 x 56 cells on a 256 x 128 texture.
constexpr UiArtListFile kOverlayFiles[1] = {{7, 7, 18, {56, 56}, {256, 128}, kFileOverlay, 5}};
// One set shared by all rows, constructed on the first call. CStoreSkillRow fills it at class
// start and releases it at class stop.
UiArtListSet<1>& pOverlaySet() {
    static UiArtListSet<1> l;
    return l;
}

class CStoreSkillRowObj final : public UiCtlInstance {
public:
    // Skill 0 marks an empty slot, which is neither polled nor painted.
    uint32_t skill[2] = {0, 0};
    // Set to 1 once the slot's image file is available, and back to 0 when Set assigns a new
    // skill.
    uint32_t ready[2] = {0, 0};
    // Each slot owns a list with one image, in which the skill picture and its overlays are
    // combined before drawing.
    HFrameImageList iconList[2] = {nullptr, nullptr};
    uint32_t iconIndex[2] = {0, 0};

    void OnCreate(FrWord) override {
        for (uint32_t i = 0; i < 2; ++i) {
            // The child ids 0 and 1 equal the slot numbers; Set, OnLayout and OnMeasure find the
            // names by them.
            FrCreate(frameId, 0x8300, i, CtlTextProc, 0, nullptr);
            iconList[i] = UiIconListCreate(1, 0);
            if (iconList[i]) iconIndex[i] = FrImageListAllocIndex(iconList[i]);
        }
        // The tick drives OnTimeTick, which is how a row notices that an image file has become
        // available.
        FrSubscribe(frameId, FR_MSG_TIME_TICK);
    }
    void OnDestroy() override {
        for (HFrameImageList& l : iconList)
            if (l) {
                FrImageListDestroy(l);
                l = nullptr;
            }
    }

    // entries must point at two entries, even when the row shows one skill; the second then has
    // skill 0.
    void Set(const StoreSkillEntry* entries) {
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t s = entries[i].skill;
            if (s >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "Store: skill %u is past the skill table", s);
                // An id past the table turns into an empty slot, so later table and image lookups
                // don't see it.
                s = 0;
            }
            skill[i] = s;
            // ready has to be cleared, and skill assigned, before TestReady runs: it returns at
            // once for a slot already marked ready, and would leave the mark of the previous skill
            // in place.
            ready[i] = 0;
            TestReady(i);
            const FrameId name = FrGetChild(frameId, i);
            if (s) {
                CtlTextSetPlain(name, entries[i].name);
                const uint32_t colour =
                    (pSkillFlags(s) & CONST_SKILL_FLAG_ELITE) ? kColourElite : kColourName;
                FrSendMsg(name, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
            } else {
                CtlTextSetPlain(name, u"");
            }
        }
        FrInvalidateLayout(frameId);
    }

    // Does nothing for empty slots and for those already ready, so polling a slot ends with the
    // first success, which also requests a repaint.
    void TestReady(uint32_t i) {
        if (!skill[i] || ready[i]) return;
        if (StoreFileIsReady(UiSkillGetImageFile(skill[i]))) {
            ready[i] = 1;
            FrInvalidate(frameId);
        }
    }

    void OnTimeTick(FrWord) override {
        for (uint32_t i = 0; i < 2; ++i) TestReady(i);
    }

    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        const float half = FrGetFontHeight(frameId) / 2;
        for (uint32_t i = 0; i < 2; ++i) {
            if (!ready[i] || !skill[i] || !iconList[i]) continue;
            // The second slot starts at half the width: for a row 400 wide the images begin at x 0
            // and 200. Both are 32 x 32 and sit half a font height above the bottom edge.
            const float left = i * size.width / 2, bottom = half;
            const float rect[4] = {left, bottom, left + 32, bottom + 32};
            char16_t name[8] = {};
            FileMakeName(UiSkillGetImageFile(skill[i]), name);
            // The picture is loaded again on every paint of a ready slot, and the handle is closed
            // as soon as the image list has been given it.
            if (HHandle t = GrTextureCreateFromFile(name, 48)) {
                const uint32_t at[2] = {4, 4};
                FrImageListSetImage(iconList[i], iconIndex[i], t, at, 0, 0);
                HandleClose(t);
            }
            // Overlays are copied after the picture has been set. Each skill gets overlay image 0,
            // and elite ones get image 2 as well.
            if (HFrameImageList overlay = pOverlaySet()[0]) {
                FrImageListCopyImage(iconList[i], iconIndex[i], overlay, 0, 2);
                if (pSkillFlags(skill[i]) & CONST_SKILL_FLAG_ELITE)
                    FrImageListCopyImage(iconList[i], iconIndex[i], overlay, 2, 3);
            }
            FrContentAddImage(frameId, rect, iconList[i], iconIndex[i], 1, nullptr);
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth == 0 || m->clientHeight == 0) return;
        const float half = FrGetFontHeight(frameId) / 2, cell = m->clientWidth / 2;
        // The name starts to the right of the 32-wide image plus a gap of half a font height. With
        // width 400 and font height 20, cell is 200 and inset 42, so the names start at x 42 and
        // 242, each 158 wide. A cell narrower than the inset gives width 0 rather than a negative
        // one.
        const float inset = half + 32;
        for (uint32_t i = 0; i < 2; ++i) {
            const FrameId name = FrGetChild(frameId, i);
            FrSetPosition(name, FrPoint{i * cell + inset, half},
                          FrSize{cell > inset ? cell - inset : 0, m->clientHeight - half});
        }
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float half = FrGetFontHeight(frameId) / 2;
        float h = 0;
        for (uint32_t i = 0; i < 2; ++i) {
            const FrSize s =
                FrMeasure(FrGetChild(frameId, i), FrSize{m->maxWidth / 2, m->maxHeight});
            if (s.height > h) h = s.height;
        }
        m->size[0] = m->maxWidth;
        // The row is as high as the taller name but at least as high as the image, plus half a
        // font height. At font height 20, names 18 high give 42 and a name 40 high gives 50.
        m->size[1] = half + h > half + 32 ? half + h : half + 32;
    }
};

// ---- List -----------------------------------------------------------------------------

class CStoreSkillListObj final : public UiCtlInstance {
public:
    // Headers and rows draw their item ids from this one sequence, in the order they are added;
    // Distribute counts through it again to find the rows.
    uint32_t nextItemId = 0;
    // Marks the groups that were given a header. An empty group still takes up a header id, so its
    // skill count alone can't tell.
    uint32_t used[kGroups] = {};
    Array<StoreSkillEntry> groups[kGroups];

    // Returns the frame inside the scroll view that holds the headers and rows, or 0 when there is
    // no view.
    FrameId Items() const {
        const FrameId view = FrGetChild(frameId, STORE_SKILLS_CHILD_VIEW);
        return view ? CtlQuery7FFFFFFC(view) : 0;
    }

    void OnCreate(FrWord) override {
        const FrameId note = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_SKILLS_CHILD_NOTE,
                                      CtlTextProc, 0, nullptr);
        CtlTextSetText(note, TextEncodeId(kTextNote));
        FrSetFont(note, 8);
        FrSendMsg(note, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourNote), 0);
        FrSendMsg(note, CTLTEXT_SETSTYLE, 16, 0);
        const CtlViewContent content{0x300, CtlFrameListProc, 0};
        FrCreate(frameId, 0x8300, STORE_SKILLS_CHILD_VIEW, CtlViewProc,
                 reinterpret_cast<FrWord>(&content), nullptr);
    }

    // Old items are cleared before ids restart at 0, so they can't be mixed up with new ones.
    // results[0] receives the number of chapter 0 skills added and results[1] the number from the
    // product's own chapter. A product not in kProducts leaves the list empty and both counts 0.
    void Fill(uint32_t product, uint32_t* results) {
        if (const FrameId items = Items()) FrSendMsg(items, CTLFRAMELIST_CLEAR, 0, 0);
        nextItemId = 0;
        for (uint32_t g = 0; g < kGroups; ++g) {
            groups[g].Clear();
            used[g] = 0;
        }
        results[0] = results[1] = 0;
        for (const ProductSkills& p : kProducts) {
            if (p.product != product) continue;
            for (uint32_t prof = 0; prof < p.professions; ++prof)
                results[1] += FillGroup(p.chapter, prof, p.withChapter0 != 0, &results[0]);
        }
    }

    // from is the chapter whose skills are enumerated, chapter the one whose group receives them:
    // Append(0, 2, 3) puts chapter 0 skills into group 25. Returns how many were added, not
    // counting hidden or rejected ones.
    uint32_t Append(uint32_t from, uint32_t chapter, uint32_t profession) {
        uint32_t cursor = 0, skill = 0, count = 0;
        Array<StoreSkillEntry>& group = groups[chapter * kProfessions + profession];
        while (CharCliSkillEnumNext(from, profession, &cursor, &skill)) {
            // The 0xFFFF limit comes from the text key built in FillGroup, which has 16 bits for
            // the skill; a larger id would spill into the profession bits.
            if (skill >= CONST_SKILL_COUNT || skill > 0xFFFF) {
                LogPrintfA(kLogError, "Store: skill %u is past the skill table", skill);
                continue;
            }
            if (pSkillFlags(skill) & kFlagHidden) continue;
            // The entry starts with an empty name, which Decoded reads as "not decoded yet".
            StoreSkillEntry e{};
            e.chapter = chapter;
            e.profession = profession;
            e.skill = skill;
            group.Append(e);
            ++count;
        }
        return count;
    }

    uint32_t FillGroup(uint32_t chapter, uint32_t profession, bool withChapter0,
                       uint32_t* chapter0) {
        // Each of the two gets one byte of the text key.
        ASSERT(chapter < 255 && profession < 255);
        const FrameId items = Items();
        const uint32_t g = chapter * kProfessions + profession;
        // The header must take its id before the rows of its group, because Distribute steps over
        // one id per used group before it reaches the rows.
        const uint32_t header = nextItemId++;
        if (items) CtlQuery65Args4(items, 0x300, header, CStoreSkillHeader, profession);
        used[g] = 1;
        if (withChapter0) *chapter0 += Append(0, chapter, profession);
        const uint32_t own = Append(chapter, chapter, profession);
        const uint32_t count = groups[g].Count();
        // Rounds up, so five skills need three rows. The rows are created blank and get their
        // skills from Distribute.
        const uint32_t rows = count / 2 + (count & 1);
        for (uint32_t r = 0; r < rows; ++r)
            if (items)
                CtlQuery65Args4(items, 0x300, nextItemId++, CStoreSkillRow, 0);
            else
                ++nextItemId;
        // Names are requested only after the whole group has been appended, since Decoded judges
        // completeness by the entries present.
        for (const StoreSkillEntry& e : groups[g]) {
            const ConstSkillRow* row = ConstSkillGet(e.skill);
            // The key travels with the request and leads Decoded back to the entry: chapter 2,
            // profession 3, skill 100 becomes 0x02030064.
            const uint32_t key = (chapter << 24) | (profession << 16) | e.skill;
            if (row) FrRequestText(frameId, TextEncodeId(row[CONST_SKILL_WORD_NAME]), key);
        }
        // This applies only to an empty group without chapter 0 skills. The group keeps its id and
        // its used mark, so the numbering of later items doesn't shift.
        if (count == 0 && !withChapter0 && items) CtlSend79Args2(items, header, 0);
        // With chapter 0 merged in, those skills are already counted through chapter0, so only the
        // chapter's own are returned.
        return withChapter0 ? own : count;
    }

    void OnTextDecoded(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTextDecodedMsg*>(w);
        if (!t) return;
        // A length of -1 means the text runs up to its terminating zero.
        Decoded(t->word, t->text, -1);
    }

    // Stores one name, then sorts and shows the group once none of its names is empty. Names may
    // arrive in any order, and keys outside the group table are ignored.
    void Decoded(uint32_t key, const char16_t* text, int32_t length) {
        const uint32_t chapter = key >> 24, profession = (key >> 16) & 0xFF, skill = key & 0xFFFF;
        if (chapter >= kChapters || profession >= kProfessions) return;
        const uint32_t g = chapter * kProfessions + profession;
        bool complete = true;
        for (StoreSkillEntry& e : groups[g]) {
            if (e.skill == skill) {
                uint32_t n = 0;
                // Copies at most STORE_SKILL_NAME_CHARS - 1 characters, leaving room for the
                // terminator; longer names are cut, and null text gives an empty name.
                while (text && n + 1 < STORE_SKILL_NAME_CHARS &&
                       (length < 0 || int32_t(n) < length) && text[n]) {
                    e.name[n] = text[n];
                    ++n;
                }
                e.name[n] = 0;
            }
        }
        for (const StoreSkillEntry& e : groups[g])
            if (!e.name[0]) complete = false;
        if (!complete) return;
        if (groups[g].Count() >= 2)
            std::sort(groups[g].begin(), groups[g].end(),
                      [](const StoreSkillEntry& a, const StoreSkillEntry& b) {
                          // The views compare contents, not array addresses, by plain character
                          // value: "Z" sorts before "a", whatever the language.
                          return std::u16string_view(a.name) < std::u16string_view(b.name);
                      });
        Distribute();
    }

    // Repeats the numbering of FillGroup: one id per used group, then one per pair of skills.
    // Groups of 3 and 2 skills give header 0, rows 1 and 2, header 3, row 4. This works because
    // Fill adds groups in ascending index order. Groups still waiting for names are sent too, in
    // their current order, and again when they complete.
    void Distribute() {
        const FrameId items = Items();
        if (!items) return;
        uint32_t counter = 0;
        for (uint32_t g = 0; g < kGroups; ++g) {
            if (used[g]) ++counter;
            const uint32_t count = groups[g].Count();
            for (uint32_t k = 0; k < count; k += 2) {
                // With an odd count the last row's second entry stays zeroed, which Set shows as
                // an empty slot.
                StoreSkillEntry pair[2] = {groups[g][k], StoreSkillEntry{}};
                if (k + 1 < count) pair[1] = groups[g][k + 1];
                if (const FrameId row = CtlQuery69W(items, counter))
                    FrSendMsg(row, STORE_SKILL_ROW_MSG_SET, reinterpret_cast<FrWord>(pair), 0);
                // Advances even if no row was found, so that later rows keep their ids.
                ++counter;
            }
        }
    }

    // The note takes its measured height at the top, and the view gets the rest less half a font
    // height. With height 300, a note 40 high and font height 20, the note sits at y 260 and the
    // view is 250 high.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        const FrameId note = FrGetChild(frameId, STORE_SKILLS_CHILD_NOTE);
        const FrSize ns = FrMeasure(note, FrSize{m->clientWidth, m->clientHeight});
        FrSetPosition(note, FrPoint{0, m->clientHeight - ns.height}, ns);
        const float rest = m->clientHeight - ns.height - half;
        FrSetPosition(FrGetChild(frameId, STORE_SKILLS_CHILD_VIEW), FrPoint{0, 0},
                      FrSize{m->clientWidth, rest > 0 ? rest : 0});
    }
};

template <class T>
T* pObj(FrameMsg* msg) {
    // Both the slot pointer and the object in it can be null, so callers have to handle a null
    // result.
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

}  // namespace

uint32_t CStoreSkillHeader(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreSkillHeaderObj>(msg, w, l);
}

uint32_t CStoreSkillRow(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            // Class start and stop are handled before the per-frame dispatch, so the overlay
            // images are held once for the class, not per row.
            pOverlaySet().Take(kOverlayFiles,
                               "StoreSkillList: the overlay images are loaded already");
            return 0;
        case FR_MSG_CLASS_STOP:
            pOverlaySet().Release();
            return 0;
        // w is the address of two StoreSkillEntry values, as built by Distribute.
        case STORE_SKILL_ROW_MSG_SET:
            if (auto* row = pObj<CStoreSkillRowObj>(msg); row && w)
                row->Set(reinterpret_cast<const StoreSkillEntry*>(w));
            return 1;
        // Copies both skill ids to the two words at l; returns 1 only if they were written.
        case 0x7FFF0004:
            if (auto* row = pObj<CStoreSkillRowObj>(msg); row && l) {
                auto* out = reinterpret_cast<uint32_t*>(l);
                out[0] = row->skill[0];
                out[1] = row->skill[1];
                return 1;
            }
            return 0;
    }
    return UiCtlInstanceProc<CStoreSkillRowObj>(msg, w, l);
}

uint32_t CStoreSkillList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == STORE_SKILLS_MSG_FILL) {
        auto* list = pObj<CStoreSkillListObj>(msg);
        auto* results = reinterpret_cast<uint32_t*>(l);
        // Takes the counts when the sender passes no result address, as Fill writes to results
        // unconditionally.
        uint32_t dummy[2];
        if (list) list->Fill(uint32_t(w), results ? results : dummy);
        return 1;
    }
    return UiCtlInstanceProc<CStoreSkillListObj>(msg, w, l);
}

FrameId StoreSkillListGetItems(FrameId list) {
    const FrameId view = FrGetChild(list, STORE_SKILLS_CHILD_VIEW);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}

uint32_t StoreSkillRowGet(FrameId row, uint32_t skills[2]) {
    // Zeroed first, so the caller reads two empty slots whenever the query fails.
    skills[0] = skills[1] = 0;
    // The handler check ensures that the private message number goes only to a frame run by
    // CStoreSkillRow.
    if (!FrIsValid(row) || !FrHasHandler(row, CStoreSkillRow)) return 0;
    return FrSendMsg(row, 0x7FFF0004, 0, reinterpret_cast<FrWord>(skills));
}
