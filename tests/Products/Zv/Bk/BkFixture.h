// The book windows' test world: a book table written here (apart from the
// client's loader), the player's inventory with book and page items, and the
// item client's requests as the book windows send them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "BkTestBooks.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Bk/BkContext.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace bkfix {

inline std::vector<std::vector<uintptr_t>>& Sent() {
    static std::vector<std::vector<uintptr_t>> s;
    return s;
}

class CBookTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The scroll's roller is a model view: its model comes from a default
        // in-memory archive, which lacks it (the model library's placeholder shows).
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        TimeUseContextClock();
        TimeSetContextTime(50000, 1);
        const std::vector<uint8_t> table = BookTable();
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
        Sent().clear();
        CharMsgSetSender([](const uintptr_t* w, uint32_t n) {
            Sent().push_back(std::vector<uintptr_t>(w, w + n));
        });
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        ItCliInventorySet(kInv, 1);
        ItCliBagSet(kInv, 0, 0x600, 0, 20);
        SetItem(kBookItem, 40, kPaged, 0x1);   // page 1 present
        SetItem(kOtherBook, 41, kPaged, 0x3);  // pages 1 and 2
        SetItem(kNoteItem, 42, kNote, 0);
        SetItem(kCollItem, 43, kCollection, 0x11);  // pages 1 and 5
        SetItem(kCoveredItem, 44, kCovered, 0);
        SetItem(kEmptyItem, 45, kEmptyRow, 0);
        SetItem(kSingleItem, 46, kSingle, 0x7);  // 3 bits, 2 pages
        SetItem(kPlainItem, 47);
        SetItem(kScrollItem, 49, kScroll, 0);
        SetItem(kScrollPage2, 702);
        SetItem(kPageItem3, 503);
        SetItem(kCollPage2, 602);
        SetItem(kCollPage5, 605);
        uint32_t slot = 0;
        for (uint32_t id :
             {kBookItem, kOtherBook, kNoteItem, kCollItem, kCoveredItem, kEmptyItem, kSingleItem,
              kPlainItem, kPageItem3, kCollPage2, kCollPage5, kScrollItem, kScrollPage2})
            ItCliItemPlace(kInv, id, 0, slot++);
    }
    void TearDown() override {
        if (BkContextExists()) BkContextDestroy();
        TextReleaseTempBuffers();
        ControlTextTest::TearDown();
        ItemNameShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        CharMsgSetSender(nullptr);
        ConstTableReset();
        TimeUseRealClock();
        EXPECT_EQ(ModelGetInstanceCount(), 0u);
        ModelShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    HArchive m_archive = nullptr;
    // Opens the context on a book item as the book window fills it.
    static void OpenContext(uint32_t item, uint32_t book, uint32_t mask) {
        if (!BkContextExists()) BkContextCreate();
        const ConstBookRow* row = ConstItemGetBook(book);
        const uint32_t entries = uint32_t((row->endPage - row->firstPage) / 4);
        *BkContextGet() =
            BkContext{item, book, row->flags, row->cover, row->title, row->kind, entries + 1, mask};
    }
};

}  // namespace bkfix
