#pragma once
// The character client's purchases and donations: vendor transactions,
// faction donations and maxima, guild creation, capes and services, the
// gadget dialogue answer, and the score entries it holds.

#include <cstdint>

constexpr uint32_t CHAR_TRADE_ITEMS = 16;  // items on each side of a transaction

// Sends the vendor transaction: 81 without quantity lists, 84 with either
// (a missing list sends 1 per item; a given list that only repeats the items'
// own quantities is dropped). Nothing without a controlled character free to
// act. 1 when sent.
uint32_t CharCliTransact(uint32_t type, uint32_t goldGiven, uint32_t countGiven,
                         const uint32_t* idsGiven, const uint32_t* quantitiesGiven,
                         uint32_t goldReceived, uint32_t countReceived, const uint32_t* idsReceived,
                         const uint32_t* quantitiesReceived);

uint32_t CharCliFactionDonate(uint32_t word, uint32_t faction, uint32_t amount);  // 60
// The maxima of the faction counters 1, 3, 11 and 5.
void CharCliFactionSetMax(uint32_t counter, uint32_t max);
uint32_t CharCliFactionMax1();
uint32_t CharCliFactionMax2();
uint32_t CharCliFactionMax3();
uint32_t CharCliFactionMax4();

constexpr uint32_t CHAR_GUILD_NAME_CHARS = 32;
constexpr uint32_t CHAR_GUILD_TAG_CHARS = 6;
uint32_t CharCliGuildCreate(uint32_t price, const char16_t* name, const char16_t* tag);  // 61
uint32_t CharCliGuildCapeBuy(uint32_t price, const uint32_t cape[7]);                    // 63
void CharCliGuildServiceBuy(uint32_t service, uint32_t price, uint32_t count,
                            const uint32_t* words);  // 59

uint32_t CharCliDialogAnswerGadget(uint32_t answer);  // 0x5A

// Score entries by index (from 1): three words each.
constexpr uint32_t CHAR_SCORE_WORDS = 3;
void CharCliScoreSet(uint32_t index, const uint32_t words[CHAR_SCORE_WORDS]);
// The next index after the cursor whose third word is set, 0 when none.
uint32_t CharCliScoreEnum(uint32_t* cursor);

void CharCliTradeShutdown();
