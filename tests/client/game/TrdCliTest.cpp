// The trade client: one pending request at a time, and what each answer
// does to the offers and marks.
#include <gtest/gtest.h>

#include <vector>

#include "client/game/CharMsg.h"
#include "client/game/TrdCli.h"

namespace {

std::vector<std::vector<uint32_t>> g_requests;
std::vector<std::pair<uint32_t, uintptr_t>> g_trdCliEvents;
// The trade requests as they leave for the game server: 0x293 {request, word, word}.
void pRequest(const uintptr_t* words, uint32_t count) {
    ASSERT_EQ(count, 4u);
    ASSERT_EQ(words[0], 0x293u);
    g_requests.push_back({uint32_t(words[1]), uint32_t(words[2]), uint32_t(words[3])});
}
void pTrdCliRecord(uint32_t code, uintptr_t w0, uintptr_t) { g_trdCliEvents.push_back({code, w0}); }

class TrdCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_requests.clear();
        g_trdCliEvents.clear();
        CharMsgSetSender(pRequest);
        GameSetBroadcast(pTrdCliRecord);
        TrdCliOnStart(1, 77);
    }
    void TearDown() override {
        TrdCliShutdown();
        CharMsgSetSender(nullptr);
        GameSetBroadcast(nullptr);
    }
};

TEST_F(TrdCliTest, OfferFollowsTheAnswers) {
    EXPECT_EQ(g_trdCliEvents.back().first, uint32_t(TRD_EVENT_STARTED));
    EXPECT_EQ(g_trdCliEvents.back().second, 1u);
    EXPECT_TRUE(TrdCliOfferAddItem(0x11, 3));
    EXPECT_TRUE(TrdCliIsBusy());
    EXPECT_FALSE(TrdCliOfferAddItem(0x12, 1));  // one request at a time
    TrdCliOnAnswer(1);
    EXPECT_TRUE(TrdCliOfferAddItem(0x12, 1));
    TrdCliOnAnswer(0);                          // refused: not offered
    EXPECT_FALSE(TrdCliOfferRemoveItem(0x12));  // not offered: nothing sent
    EXPECT_TRUE(TrdCliSubmitOffer(500));
    EXPECT_FALSE(TrdCliSubmitOffer(600));
    TrdCliOnAnswer(1);
    EXPECT_FALSE(TrdCliSubmitOffer(600));  // already submitted
    EXPECT_TRUE(TrdCliOfferRemoveItem(0x11));
    TrdCliOnAnswer(1);
    const std::vector<std::vector<uint32_t>> expect = {{TRD_REQ_ADD_ITEM, 0x11, 3},
                                                       {TRD_REQ_ADD_ITEM, 0x12, 1},
                                                       {TRD_REQ_SUBMIT, 500, 0},
                                                       {TRD_REQ_REMOVE_ITEM, 0x11, 3}};
    EXPECT_EQ(g_requests, expect);
    uint32_t gold = 0, count = 9;
    const TrdCliOfferRecord* records = nullptr;
    TrdCliGetOwnOffer(&gold, &count, &records);
    EXPECT_EQ(gold, 500u);
    EXPECT_EQ(count, 0u);
    std::vector<uint32_t> codes;
    for (const auto& e : g_trdCliEvents) codes.push_back(e.first);
    EXPECT_EQ(codes,
              (std::vector<uint32_t>{TRD_EVENT_STARTED, TRD_EVENT_ITEM_ADDED, TRD_EVENT_SUCCEEDED,
                                     TRD_EVENT_FAILED, TRD_EVENT_SUCCEEDED, TRD_EVENT_ITEM_REMOVED,
                                     TRD_EVENT_SUCCEEDED}));
}

// Without a sender or a game connection the request cannot leave: it is
// answered as refused at once, so the trade window does not wait for ever.
TEST_F(TrdCliTest, ARequestThatCannotLeaveIsRefusedAtOnce) {
    CharMsgSetSender(nullptr);
    g_trdCliEvents.clear();
    TrdCliOfferAddItem(0x11, 3);
    EXPECT_FALSE(TrdCliIsBusy());
    uint32_t gold = 0, count = 9;
    const TrdCliOfferRecord* records = nullptr;
    TrdCliGetOwnOffer(&gold, &count, &records);
    EXPECT_EQ(count, 0u);
    ASSERT_FALSE(g_trdCliEvents.empty());
    EXPECT_EQ(g_trdCliEvents.back().first, uint32_t(TRD_EVENT_FAILED));
    // The next request is not held back by the refused one.
    CharMsgSetSender(pRequest);
    EXPECT_TRUE(TrdCliSubmitOffer(500));
    EXPECT_EQ(g_requests, (std::vector<std::vector<uint32_t>>{{TRD_REQ_SUBMIT, 500, 0}}));
}

TEST_F(TrdCliTest, MarksFollowTheAnswers) {
    // {request, answer, accepted after, submitted after}, from accepted and submitted.
    const struct {
        int request;  // 0 accept, 1 withdraw acceptance, 2 withdraw offer, 3 submit
        uint32_t success;
        bool accepted, submitted;
    } cases[] = {
        {0, 1, true, true}, {0, 0, false, true}, {1, 1, false, false},
        {1, 0, true, true}, {2, 1, true, false}, {2, 0, true, true},
    };
    for (const auto& c : cases) {
        TrdCliOnStart(0, 77);
        ASSERT_TRUE(TrdCliSubmitOffer(10));
        TrdCliOnAnswer(1);
        ASSERT_TRUE(TrdCliAccept());
        TrdCliOnAnswer(1);
        if (c.request == 0) {
            ASSERT_TRUE(TrdCliWithdrawAcceptance());
            TrdCliOnAnswer(1);
            ASSERT_TRUE(TrdCliSubmitOffer(10));
            TrdCliOnAnswer(1);
            ASSERT_TRUE(TrdCliAccept());
        }
        if (c.request == 1) {
            ASSERT_TRUE(TrdCliWithdrawAcceptance());
        }
        if (c.request == 2) {
            ASSERT_TRUE(TrdCliWithdrawOffer());
        }
        TrdCliOnAnswer(c.success);
        EXPECT_EQ(TrdCliIsAccepted(), c.accepted) << c.request << " " << c.success;
        EXPECT_EQ(TrdCliIsSubmitted(), c.submitted) << c.request << " " << c.success;
    }
    TrdCliOnStart(0, 77);
    EXPECT_FALSE(TrdCliWithdrawAcceptance());  // not accepted
    EXPECT_FALSE(TrdCliWithdrawOffer());       // not submitted
}

TEST_F(TrdCliTest, PartnerOfferAndEnd) {
    const TrdCliOfferRecord good[2] = {{0x31, 1}, {0x32, 20}};
    const TrdCliOfferRecord zero[1] = {{0, 1}};
    TrdCliOnPartnerOffer(70, 2, good);
    TrdCliOnPartnerOffer(1, 1, zero);                  // an item id of 0: ignored
    TrdCliOnPartnerOffer(1, TRD_OFFER_MAX + 1, good);  // too many: ignored, nothing read
    uint32_t gold = 0, count = 0;
    const TrdCliOfferRecord* records = nullptr;
    TrdCliGetPartnerOffer(&gold, &count, &records);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(gold, 70u);
    EXPECT_EQ(records[1].quantity, 20u);

    ASSERT_TRUE(TrdCliOfferAddItem(0x11, 1));
    TrdCliOnAnswer(1);
    g_trdCliEvents.clear();
    TrdCliOnEnd();
    ASSERT_EQ(g_trdCliEvents.size(), 2u);
    EXPECT_EQ(g_trdCliEvents[0].first, uint32_t(TRD_EVENT_ITEM_REMOVED));
    EXPECT_EQ(g_trdCliEvents[0].second, 0x11u);
    EXPECT_EQ(g_trdCliEvents[1].first, uint32_t(TRD_EVENT_ENDED));
    TrdCliGetPartnerOffer(&gold, &count, &records);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(TrdCliIsOpen());
    g_requests.clear();
    EXPECT_TRUE(TrdCliCancel());  // no trade: nothing to cancel
    EXPECT_TRUE(g_requests.empty());
    TrdCliOnAnswer(1);  // no request pending: ignored
    EXPECT_EQ(g_trdCliEvents.back().first, uint32_t(TRD_EVENT_ENDED));
}

}  // namespace
