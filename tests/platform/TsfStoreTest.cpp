// The text services' document against a stand-in sink that replays what a
// text service does inside its lock grants.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/rtl/Mem.h"
#include "platform/ImeBlock.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"
#include "platform/TsfStore.h"

namespace {

// Plays the text service behind the store's sink. Its address is the context of the callbacks,
// which log each call here; onGrant holds what the service does during a grant, and its return
// value becomes the result of that grant.
struct Recorder {
    std::vector<uint32_t> grants;  // flags of each OnLockGranted
    std::function<int32_t(uint32_t)> onGrant;
    uint32_t layoutChanges = 0;
    std::vector<std::pair<uint32_t, void*>> posted;
};

int32_t rGrant(void* c, uint32_t flags) {
    auto* r = static_cast<Recorder*>(c);
    // Logged before the handler runs, so a handler already finds its own grant in the list and
    // nested grants would appear in the order they began.
    r->grants.push_back(flags);
    return r->onGrant ? r->onGrant(flags) : 0;
}
void rLayout(void* c) { ++static_cast<Recorder*>(c)->layoutChanges; }
// The block behind data now belongs to the receiver. It is kept as a bare pointer and freed by the
// fixture.
void rPost(void* c, uint32_t message, void* data) {
    static_cast<Recorder*>(c)->posted.push_back({message, data});
}

class TsfStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TsfStoreInit(&store, TsfStoreSink{&rec, rGrant, rLayout, rPost}); }
    // Runs while both members still exist. This matters because rec is declared after store and so
    // is destroyed before it, while the store's sink points to rec.
    void TearDown() override {
        for (auto& p : rec.posted) MemFree(p.second);
        TsfStoreShutdown(&store);
    }
    // Takes the length from the store, so it does not depend on a terminator in the text buffer.
    std::u16string Document() { return std::u16string(store.text.Data(), TsfStoreLength(&store)); }
    // Runs f inside a granted lock of the given type.
    void Locked(uint32_t flags, std::function<void()> f) {
        rec.onGrant = [f](uint32_t) {
            f();
            return 0;
        };
        // Receives what the handler returned. The assertion below looks only at the answer to the
        // request itself, so f has to check its own results.
        int32_t result = -1;
        ASSERT_EQ(TsfStoreRequestLock(&store, flags, &result), TSF_S_OK);
        // The handler holds a copy of f, which usually refers to locals of the caller, so it must
        // not stay behind for a later grant.
        rec.onGrant = nullptr;
    }
    TsfStore store;
    Recorder rec;
};

TEST_F(TsfStoreTest, WriteRequestUnderAReadLockIsGrantedWhenTheReadLockEnds) {
    int32_t inner = 0, innerSync = 0;
    // Runs twice: for the read grant, where it makes both requests, and for the write grant that
    // was put off. The condition keeps the second run from asking again.
    rec.onGrant = [&](uint32_t flags) {
        if (flags == TSF_LF_READ) {
            EXPECT_EQ(TsfStoreRequestLock(&store, TSF_LF_READWRITE | TSF_LF_SYNC, &innerSync),
                      TSF_S_OK);
            EXPECT_EQ(TsfStoreRequestLock(&store, TSF_LF_READWRITE, &inner), TSF_S_OK);
            EXPECT_EQ(rec.grants.size(), 1u);  // not yet
        }
        return 7;
    };
    int32_t result = 0;
    EXPECT_EQ(TsfStoreRequestLock(&store, TSF_LF_READ, &result), TSF_S_OK);
    EXPECT_EQ(result, 7);
    // A synchronous request cannot wait for the read lock to end, so it is refused outright. The
    // plain one is put off and served before the outer call returns, which is why two grants are
    // logged.
    EXPECT_EQ(innerSync, TSF_E_SYNCHRONOUS);
    EXPECT_EQ(inner, TSF_S_ASYNC);
    EXPECT_EQ(rec.grants, (std::vector<uint32_t>{TSF_LF_READ, TSF_LF_READWRITE}));
    EXPECT_EQ(store.lock, 0u);
    // A read request under a write lock is refused; no sink, no lock.
    int32_t refused = 0;
    // Returns the answer to the nested request, so its refusal reaches result by way of the outer
    // grant.
    rec.onGrant = [&](uint32_t) { return TsfStoreRequestLock(&store, TSF_LF_READ, &refused); };
    TsfStoreRequestLock(&store, TSF_LF_READWRITE, &result);
    EXPECT_EQ(result, TSF_E_FAIL);
    EXPECT_EQ(TsfStoreRequestLock(&store, TSF_LF_READ, nullptr), TSF_E_INVALIDARG);
    TsfStore lone;
    // After the shutdown the store has no sink that could be granted a lock.
    TsfStoreShutdown(&lone);
    EXPECT_EQ(TsfStoreRequestLock(&lone, TSF_LF_READ, &result), TSF_E_UNEXPECTED);
}

TEST_F(TsfStoreTest, GetTextReadsInsideTheDocumentOnly) {
    TsfStoreSetDocument(&store, u"abcde", 5);
    char16_t buffer[16];
    uint32_t length = 0, run = 0;
    int32_t next = 0;
    EXPECT_EQ(TsfStoreGetText(&store, 0, -1, buffer, 16, &length, true, &run, &next), TSF_E_NOLOCK);
    // An end of -1 means the document's end, and next is where a reader goes on. For 1 to 4 with
    // room for two characters, two are copied, run is 2 and next is 1 + 2 = 3. A start at the
    // length, 5, is valid and gives nothing; 6 is refused and next stays at the start that was
    // asked for.
    struct {
        int32_t start, end;
        uint32_t size;
        int32_t hr;
        std::u16string text;
        uint32_t run;
        int32_t next;
    } cases[] = {
        {2, -1, 16, TSF_S_OK, u"cde", 3, 5},  // to the document end
        {1, 3, 16, TSF_S_OK, u"bc", 2, 3},
        {1, 4, 2, TSF_S_OK, u"bc", 2, 3},      // cut to the buffer
        {3, 1000, 16, TSF_S_OK, u"de", 2, 5},  // past the end: cut to the document
        {5, -1, 16, TSF_S_OK, u"", 0, 5},
        {6, -1, 16, TSF_E_INVALIDPOS, u"", 0, 6},
        {-1, 2, 16, TSF_E_INVALIDPOS, u"", 0, -1},
        {1, 3, 0, TSF_S_OK, u"", 2, 3},  // no buffer: nothing copied, the run still reported
    };
    for (auto& c : cases) {
        Locked(TSF_LF_READ, [&] {
            EXPECT_EQ(
                TsfStoreGetText(&store, c.start, c.end, buffer, c.size, &length, true, &run, &next),
                c.hr);
        });
        // Built from the reported length, because the buffer may still hold characters from the
        // case before.
        EXPECT_EQ(std::u16string(buffer, length), c.text) << c.start << " " << c.end;
        EXPECT_EQ(run, c.run) << c.start << " " << c.end;
        EXPECT_EQ(next, c.next) << c.start << " " << c.end;
    }
}

TEST_F(TsfStoreTest, InsertAtSelectionReplacesTheSelectionAndReportsTheChange) {
    TsfStoreSetDocument(&store, u"abcdef", 6);
    TsfStoreSetEditSelection(&store, 4, 4, 2);  // given in either order
    EXPECT_EQ(store.selStart, 2u);
    EXPECT_EQ(store.selEnd, 4u);
    int32_t s = 0, e = 0;
    TsfChange change{};
    EXPECT_EQ(TsfStoreInsertAtSelection(&store, 0, u"WXYZ", 4, &s, &e, &change), TSF_E_NOLOCK);
    Locked(TSF_LF_READWRITE, [&] {
        // Without the query flag there has to be text to insert, and the two flags exclude each
        // other.
        EXPECT_EQ(TsfStoreInsertAtSelection(&store, TSF_IAS_NOQUERY, nullptr, 0, &s, &e, &change),
                  TSF_E_INVALIDARG);
        EXPECT_EQ(TsfStoreInsertAtSelection(&store, TSF_IAS_NOQUERY | TSF_IAS_QUERYONLY, u"x", 1,
                                            &s, &e, &change),
                  TSF_E_INVALIDARG);
        // A query reports the range but leaves the document as it was, which the next check
        // confirms.
        EXPECT_EQ(TsfStoreInsertAtSelection(&store, TSF_IAS_QUERYONLY, u"x", 1, &s, &e, &change),
                  TSF_S_OK);
        EXPECT_EQ(Document(), u"abcdef");
        EXPECT_EQ(TsfStoreInsertAtSelection(&store, 0, u"WXYZ", 4, &s, &e, &change), TSF_S_OK);
    });
    EXPECT_EQ(Document(), u"abWXYZef");
    // Four characters replace positions 2 to 4, so the new text ends at 2 + 4 = 6. The change
    // record gives the same as start 2, old end 4 and new end 6.
    EXPECT_EQ((std::vector<int32_t>{s, e}), (std::vector<int32_t>{2, 6}));
    EXPECT_EQ((std::vector<uint32_t>{change.start, change.oldEnd, change.newEnd}),
              (std::vector<uint32_t>{2, 4, 6}));
    EXPECT_EQ(rec.layoutChanges, 1u);  // sent when the lock was released
    // SetText selects the range (cut to the document) and inserts there.
    Locked(TSF_LF_READWRITE,
           [&] { EXPECT_EQ(TsfStoreSetText(&store, 6, 99, u"!", 1, &change), TSF_S_OK); });
    // The text had 8 characters, so 6 to 99 is cut to 6 to 8: the two last characters give way to
    // one, which leaves 7.
    EXPECT_EQ(Document(), u"abWXYZ!");
    int32_t end = 0;
    Locked(TSF_LF_READ, [&] { TsfStoreGetEnd(&store, &end); });
    EXPECT_EQ(end, 7);
    Locked(TSF_LF_READ, [&] {
        // The document now has 7 characters. An end of 7 is still inside; 8 is refused here, where
        // setting text would cut it.
        EXPECT_EQ(TsfStoreQueryInsert(&store, 2, 7, &s, &e), TSF_S_OK);
        EXPECT_EQ(TsfStoreQueryInsert(&store, 2, 8, &s, &e), TSF_E_INVALIDARG);
    });
}

TEST_F(TsfStoreTest, SelectionNoticeUnlessAComposition) {
    TsfStoreSetDocument(&store, u"hello", 5);
    TsfSelection sel{1, 99, TSF_AE_START, false};
    Locked(TSF_LF_READWRITE, [&] { EXPECT_EQ(TsfStoreSetSelection(&store, 1, &sel), TSF_S_OK); });
    ASSERT_EQ(rec.posted.size(), 1u);
    EXPECT_EQ(rec.posted[0].first, IME_MSG_EVENT);
    auto* e = static_cast<OsInputEvent*>(rec.posted[0].second);
    // End cut to the document; the active end is the start.
    EXPECT_EQ((std::vector<uint32_t>{e->kind, static_cast<uint32_t>(e->x), e->code, e->flag}),
              (std::vector<uint32_t>{OS_INPUT_IME_WORDS_B, 1, 1, 5}));
    TsfSelection got{};
    uint32_t fetched = 0;
    Locked(TSF_LF_READ, [&] {
        // TSF_DEFAULT_SELECTION stands for the one selection the store keeps. An index of 2, tried
        // below, names none and is refused.
        EXPECT_EQ(TsfStoreGetSelection(&store, TSF_DEFAULT_SELECTION, 1, &got, &fetched), 0);
    });
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got.activeEnd, TSF_AE_START);
    Locked(TSF_LF_READ, [&] {
        EXPECT_EQ(TsfStoreGetSelection(&store, 2, 1, &got, &fetched), TSF_E_INVALIDARG);
    });

    TsfStoreCompositionStart(&store);
    Locked(TSF_LF_READWRITE, [&] { TsfStoreSetSelection(&store, 1, &sel); });
    // Still the one notice from before: a selection set while a composition runs is not announced
    // on its own.
    EXPECT_EQ(rec.posted.size(), 1u);
    TsfSelection two[2] = {sel, sel};
    Locked(TSF_LF_READWRITE,
           [&] { EXPECT_EQ(TsfStoreSetSelection(&store, 2, two), TSF_E_INVALIDARG); });
    // The same call succeeded above inside a write lock; outside a grant it is refused.
    EXPECT_EQ(TsfStoreSetSelection(&store, 1, &sel), TSF_E_NOLOCK);
}

TEST_F(TsfStoreTest, CompositionFollowsTheRangeAndPostsRunsOfEqualAttributes) {
    TsfStoreSetDocument(&store, u"xxkanjiyy", 9);
    // Positions count from the start of the document, so 2 to 7 is the middle word between the two
    // pairs of other letters.
    TsfStoreSetEditSelection(&store, 7, 2, 7);
    TsfStoreCompositionStart(&store);
    TsfStoreCompositionUpdate(&store, 2, 7, 2, 7);
    EXPECT_EQ(std::u16string(store.compText), u"kanji");
    EXPECT_EQ((std::vector<uint32_t>{store.compStart, store.compEnd}),
              (std::vector<uint32_t>{2, 7}));
    TsfStoreSetAttribute(&store, 2, 4, 1);
    TsfStoreSetAttribute(&store, 4, 7, 9);  // any other value: 6
    // Had this been applied, or cut to 5 to 7, the second run would split at position 5 and the
    // block would report three runs instead of two.
    TsfStoreSetAttribute(&store, 5, 8, 3);  // ends past the composition: ignored
    TsfStorePostComposition(&store);
    ASSERT_EQ(rec.posted.size(), 1u);
    EXPECT_EQ(rec.posted[0].first, IME_MSG_COMPOSITION);
    auto* b = static_cast<const ImeCompositionBlock*>(rec.posted[0].second);
    // The block carries the whole document, not only the composed part, so the range, the cursor
    // and the runs below are document positions.
    EXPECT_EQ(std::u16string(ImeCompositionBlockText(b)), u"xxkanjiyy");
    EXPECT_EQ((std::vector<uint32_t>{b->start, b->end, b->cursor, b->composing, b->runCount}),
              (std::vector<uint32_t>{2, 7, 7, 1, 2}));
    ImeRun r0 = ImeCompositionBlockRun(b, 0), r1 = ImeCompositionBlockRun(b, 1);
    EXPECT_EQ(
        (std::vector<uint32_t>{r0.start, r0.end, r0.attribute, r1.start, r1.end, r1.attribute}),
        (std::vector<uint32_t>{2, 4, 1, 4, 7, IME_ATTR_OTHER}));
    // A range past the document is cut to it.
    TsfStoreCompositionUpdate(&store, 2, 7, 5, 500);
    // The last two arguments are the new range of the composition: 5 to 500 is cut to 5 to 9, the
    // final four characters.
    EXPECT_EQ(std::u16string(store.compText), u"jiyy");
    TsfStoreCompositionEnd(&store, true, 9);
    EXPECT_FALSE(store.composing);
    EXPECT_EQ(store.compLength, 0u);
    EXPECT_EQ(store.activeEnd, 7u);
    // While the store is closing nothing more is posted, so the count stays at the one block from
    // above.
    store.closing = true;
    TsfStorePostComposition(&store);
    EXPECT_EQ(rec.posted.size(), 1u);
}

TEST_F(TsfStoreTest, CandidateListsArePagedAnewAndShownPagesStayInsideTheList) {
    // 25 entries paged by 12: the first page holds more than 9, so pages of 10.
    uint32_t by12[] = {0, 12, 24};
    Array<uint32_t> starts;
    EXPECT_EQ(TsfPageCandidates(by12, 3, 25, &starts), 10u);
    EXPECT_EQ(std::vector<uint32_t>(starts.begin(), starts.end()),
              (std::vector<uint32_t>{0, 10, 20}));
    // A first page of 5 is not above 9, so pages of 9 are made, the last with 25 - 18 = 7 entries.
    // The array from the call before is filled anew, not added to.
    uint32_t by5[] = {0, 5, 10, 15, 20};
    EXPECT_EQ(TsfPageCandidates(by5, 5, 25, &starts), 9u);
    EXPECT_EQ(std::vector<uint32_t>(starts.begin(), starts.end()),
              (std::vector<uint32_t>{0, 9, 18}));
    // A page runs from its start to the next start or to the end of the list, with at most 10
    // entries: 0 to 12 is cut to 10. A start of 40 in a list of 5 becomes 5 with nothing left. For
    // starts 3 and 1 the unsigned difference would wrap, so the page is empty. Without starts the
    // list is one page.
    struct {
        uint32_t count, page;
        std::vector<uint32_t> starts;
        uint32_t start, entries;
    } cases[] = {
        {25, 2, {0, 10, 20}, 20, 5},
        {25, 0, {0, 12, 24}, 0, 10},  // at most 10
        {25, 7, {0, 10, 20}, 20, 5},  // a page past the last: the last
        {5, 1, {0, 40}, 5, 0},        // a start past the list
        {5, 0, {3, 1}, 3, 0},         // starts out of order
        {4, 0, {}, 0, 4},
    };
    for (auto& c : cases) {
        uint32_t start = 0, entries = 0;
        TsfCandidatePage(c.count, c.page, c.starts.data(), static_cast<uint32_t>(c.starts.size()),
                         &start, &entries);
        EXPECT_EQ(start, c.start) << c.count << " " << c.page;
        EXPECT_EQ(entries, c.entries) << c.count << " " << c.page;
    }
    const char16_t* strings[] = {u" a", u"b"};
    uint32_t lengths[] = {2, 1};
    auto* b =
        static_cast<ImeCandidateBlock*>(TsfCandidateBlock(1, 0, 25, 21, 20, strings, lengths, 2));
    // The last word counts bytes with terminators. The leading blank of the first string is
    // dropped, so each string takes two 2-byte units: 2 * 4 = 8.
    EXPECT_EQ((std::vector<uint32_t>{b->flagA, b->count, b->flagB, b->selection, b->pageStart,
                                     b->pageSize, b->strings, b->stringBytes}),
              (std::vector<uint32_t>{1, 25, 0, 21, 20, 9, 2, 8}));
    EXPECT_EQ(std::u16string(ImeCandidateBlockString(b, 0)), u"a");
    MemFree(b);
}

TEST(TsfModeEvent, PreparedModeRecordCarriesTheLanguageClass) {
    // 0x0404 and 0x0804 share the primary language in their low ten bits and differ only above
    // them, so the class cannot be chosen from the primary language alone. A language without a
    // class still gets a record, with IME_LANG_NONE.
    struct {
        uint32_t language;
        bool on;
        uint32_t flag;
    } cases[] = {{0x0412, true, IME_LANG_KOREAN},
                 {0x0411, false, IME_LANG_JAPANESE},
                 {0x0404, true, IME_LANG_CHT},
                 {0x0804, true, IME_LANG_CHS},
                 {0x0409, false, IME_LANG_NONE}};
    for (auto c : cases) {
        auto* e = static_cast<OsInputEvent*>(TsfModeEventBlock(c.language, c.on));
        EXPECT_EQ((std::vector<uint32_t>{e->kind, static_cast<uint32_t>(e->x), e->code, e->flag}),
                  (std::vector<uint32_t>{OS_INPUT_IME_WORDS, 1, c.on ? 1u : 0u, c.flag}));
        // The record is allocated for the receiver, who frees it; here that is the test.
        MemFree(e);
    }
}

}  // namespace
