/*
 * Checks the handle table, in which a record ties a reference-counted object to an access key, a
 * type name and optional callbacks. The tests follow objects from creation through lookup and
 * duplication to the last close, and CCounted shows when they are deleted. A closed record stays
 * readable with a null object, which is how a stale handle is recognised. Live and page counts are
 * shared by the whole process, so tests compare them with values read at their start, and a later
 * test needs a live count of 0. Each test therefore closes the handles it opens.
 */
#include "Base/rtl/Handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kKeyTx = HandleMakeKey('g', 'r', 't', 'x');

// Counts deletions in an int outside the object, so that it can be read after the object is gone.
struct CCounted : CRefObject {
    explicit CCounted(int* deletions) : m_deletions(deletions) {}
    ~CCounted() override { ++*m_deletions; }
    int* m_deletions;
};

// The callbacks get only handles and no context, so they leave what they saw in these variables
// for the test to read.
HHandle s_closed = nullptr;
HHandle s_dupOld = nullptr;
HHandle s_dupNew = nullptr;
void pOnClose(HHandle h) { s_closed = h; }
void pOnDuplicate(HHandle oldHandle, HHandle newHandle) {
    s_dupOld = oldHandle;
    s_dupNew = newHandle;
}

}  // namespace

TEST(Handle, KeyIsFirstCharacterInHighByte) {
    EXPECT_EQ(HandleMakeKey('g', 'r', 't', 'x'), 0x67727478u);
    // Keys of three letters fill the fourth byte in two ways: cmd has a zero in front, mdl a space
    // behind.
    EXPECT_EQ(HANDLE_KEY_CMDPARSER, 0x00636D64u);
    EXPECT_EQ(HANDLE_KEY_MODEL, 0x6D646C20u);
}

TEST(Handle, CreateGetCloseLifecycle) {
    int deletions = 0;
    CCounted* object = new CCounted(&deletions);
    uint32_t liveBefore = HandleLiveCount();
    HHandle h = HandleCreate(object, "HGrTexture", kKeyTx, &pOnClose, nullptr);
    ASSERT_NE(h, nullptr);
    // The one reference belongs to the handle, so closing it deletes the object and the test must
    // not release it itself.
    EXPECT_EQ(object->RefCount(), 1u);
    EXPECT_EQ(HandleLiveCount(), liveBefore + 1);
    EXPECT_EQ(HandleGet(h, kKeyTx), object);
    EXPECT_EQ(HandleGetAs<CCounted>(h, kKeyTx), object);
    EXPECT_STREQ(h->typeName, "HGrTexture");

    s_closed = nullptr;
    HandleClose(h);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(s_closed, h);
    EXPECT_EQ(h->object, nullptr);
    EXPECT_EQ(h->accessKey, HANDLE_KEY_FREE);
    EXPECT_EQ(HandleLiveCount(), liveBefore);
}

TEST(Handle, NullHandleAndUncheckedKey) {
    // Looking up a null handle gives null, and HandleCloseSafe accepts one; HandleClose on null is
    // fatal, as a death test below shows.
    EXPECT_EQ(HandleGet(nullptr, kKeyTx), nullptr);
    HandleCloseSafe(nullptr);

    int deletions = 0;
    CCounted* object = new CCounted(&deletions);
    HHandle h = HandleCreate(object, "HRiff", HANDLE_KEY_NONE, nullptr, nullptr);
    // A record made with HANDLE_KEY_NONE is not checked, so two different keys both find the
    // object.
    EXPECT_EQ(HandleGet(h, kKeyTx), object);
    EXPECT_EQ(HandleGet(h, HANDLE_KEY_FILE), object);
    HandleCloseSafe(h);
    EXPECT_EQ(deletions, 1);
}

TEST(Handle, DuplicateSharesObjectUntilLastClose) {
    int deletions = 0;
    CCounted* object = new CCounted(&deletions);
    HHandle a = HandleCreate(object, "HFile", HANDLE_KEY_FILE, nullptr, &pOnDuplicate);
    // The duplicate is a record of its own with the same object, type name, key and callbacks. The
    // object now has two references and lives until both handles are closed, in whatever order.
    HHandle b = HandleDuplicate(a);
    EXPECT_NE(a, b);
    EXPECT_EQ(object->RefCount(), 2u);
    EXPECT_EQ(s_dupOld, a);
    EXPECT_EQ(s_dupNew, b);
    EXPECT_EQ(HandleGet(b, HANDLE_KEY_FILE), object);
    EXPECT_STREQ(b->typeName, "HFile");
    EXPECT_EQ(b->duplicateProc, &pOnDuplicate);

    HandleClose(a);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->RefCount(), 1u);
    HandleClose(b);
    EXPECT_EQ(deletions, 1);
}

TEST(Handle, ClosedRecordIsNotReusedWhileOtherListHasRecords) {
    int deletions = 0;
    HHandle a =
        HandleCreate(new CCounted(&deletions), "HSound", HANDLE_KEY_SOUND, nullptr, nullptr);
    // Keeps the live count above 0 while a is closed.
    HHandle keep =
        HandleCreate(new CCounted(&deletions), "HSound", HANDLE_KEY_SOUND, nullptr, nullptr);
    HandleClose(a);
    // Several creates in a row still hand out other records.
    std::vector<HHandle> next;
    for (int i = 0; i < 8; ++i) {
        next.push_back(
            HandleCreate(new CCounted(&deletions), "HSound", HANDLE_KEY_SOUND, nullptr, nullptr));
        // If the record came back at once, the stale handle a would reach a foreign object.
        EXPECT_NE(next.back(), a);
    }
    for (HHandle h : next) HandleClose(h);
    HandleClose(keep);
    // One for a, one for keep and eight from the loop.
    EXPECT_EQ(deletions, 10);
}

TEST(Handle, PagesOf256AreKeptWhenAllHandlesClose) {
    int deletions = 0;
    uint32_t pages = HandlePageCount();
    uint32_t live = HandleLiveCount();
    // Use up every free record, then exactly 257 more: two new pages.
    uint32_t n = HANDLE_PAGE_RECORDS * pages - live + 257;
    std::vector<HHandle> handles;
    for (uint32_t i = 0; i < n; ++i)
        handles.push_back(
            HandleCreate(new CCounted(&deletions), "HModel", HANDLE_KEY_MODEL, nullptr, nullptr));
    EXPECT_EQ(HandlePageCount(), pages + 2);
    EXPECT_EQ(HandleLiveCount(), live + n);
    for (HHandle h : handles) HandleClose(h);
    EXPECT_EQ(deletions, static_cast<int>(n));
    EXPECT_EQ(HandleLiveCount(), live);
    // The records stay readable, so a stale handle is recognised as closed.
    EXPECT_EQ(HandlePageCount(), pages + 2);
    EXPECT_EQ(handles.back()->object, nullptr);
}

TEST(HandleDeathTest, WrongKeyIsFatalWithMessage) {
    int deletions = 0;
    HHandle h = HandleCreate(new CCounted(&deletions), "HFile", HANDLE_KEY_FILE, nullptr, nullptr);
    // The message gives the key asked for, grtx, and then the key in the record, file. The
    // object's address varies, so the pattern takes any.
    EXPECT_EXIT(
        HandleGet(h, kKeyTx), testing::ExitedWithCode(1),
        "accessKey \\(0x67727478\\) != rec->accessKey \\(0x66696c65\\),  recObject \\(0x\\w+\\)");
    // The fatal lookup ran in a child process, so the handle is still open here.
    HandleClose(h);
}

TEST(HandleDeathTest, ClosedHandleIsFatal) {
    int deletions = 0;
    HHandle h = HandleCreate(new CCounted(&deletions), "HFile", HANDLE_KEY_FILE, nullptr, nullptr);
    HandleClose(h);
    EXPECT_EXIT(HandleGet(h, HANDLE_KEY_FILE), testing::ExitedWithCode(1), "Handle\\.cpp");
    EXPECT_EXIT(HandleClose(h), testing::ExitedWithCode(1), "Handle\\.cpp");
    EXPECT_EXIT(HandleDuplicate(h), testing::ExitedWithCode(1), "Handle\\.cpp");
}

TEST(HandleDeathTest, StaleHandleAfterLastCloseIsCaught) {
    // The close that brings the live count to 0 must not free the pages
    // under a stale handle (under the sanitizer a read of freed memory would
    // end the child differently).
    ASSERT_EQ(HandleLiveCount(), 0u) << "every test closes its handles";
    // If the live count did not reach 0, the lookup is skipped, the child does not exit and the
    // test fails.
    EXPECT_EXIT(
        {
            int deletions = 0;
            HHandle h =
                HandleCreate(new CCounted(&deletions), "HFile", HANDLE_KEY_FILE, nullptr, nullptr);
            HandleClose(h);
            if (HandleLiveCount() == 0) HandleGet(h, HANDLE_KEY_FILE);
        },
        testing::ExitedWithCode(1), "Handle\\.cpp");
}

TEST(HandleDeathTest, NullObjectIsFatal) {
    EXPECT_EXIT(HandleCreate(nullptr, "HFile", HANDLE_KEY_FILE, nullptr, nullptr),
                testing::ExitedWithCode(1), "Handle\\.cpp");
    EXPECT_EXIT(HandleClose(nullptr), testing::ExitedWithCode(1), "Handle\\.cpp");
}

TEST(HandleDeathTest, DestroyingReferencedObjectIsFatal) {
    int deletions = 0;
    // The extra reference is still held when the destructor runs, which must be caught there.
    EXPECT_EXIT(
        {
            CCounted* object = new CCounted(&deletions);
            object->AddRef();
            delete object;
        },
        testing::ExitedWithCode(1), "Handle\\.cpp");
    // A fresh object has no references, so Release has none to give back.
    EXPECT_EXIT(
        {
            CCounted object(&deletions);
            object.Release();
        },
        testing::ExitedWithCode(1), "Handle\\.cpp");
}
