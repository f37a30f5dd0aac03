#pragma once
// The character client's vendor and transaction events, and the promotion
// the game server offers (events 0x10000142-0x10000144, one per mode). The receive side
// hands each answer of a trader over through one call; the call keeps the
// lists it was given (their addresses travel in the event) until the next
// event of the same kind, and broadcasts the event. A count above its bound
// is logged and the answer ignored.

#include <cstdint>

enum : uint32_t {
    CH_EVENT_VENDOR_OPEN = 0x100000b2,     // {kind, agent, word, open}
    CH_EVENT_VENDOR_FAILED = 0x100000b3,   // {transaction type, result code}
    CH_EVENT_VENDOR_HEROES = 0x100000b4,   // {kind, hero count, address of 30-word records}
    CH_EVENT_VENDOR_ITEMS = 0x100000b5,    // {kind, item count, address of item ids}
    CH_EVENT_VENDOR_PRICES = 0x100000b6,   // {type, count, address of ids, address of prices}
    CH_EVENT_VENDOR_SKILLS = 0x100000b7,   // {kind, count A, address A, count B, address B}
    CH_EVENT_VENDOR_DONE = 0x100000b8,     // {transaction type}
    CH_EVENT_VENDOR_CHANGED = 0x100000b9,  // {kind, old item id, new item id}
    CH_EVENT_VENDOR_QUOTE = 0x100000ba,    // {item id, price}
};

// The promotion events of modes 0-2: {address of the record {account row,
// remaining seconds, countdown flag, end time (s since 2001-01-01)}}.
constexpr uint32_t CH_EVENT_PROMOTION_FIRST = 0x10000142;
constexpr uint32_t CH_PROMOTION_MODES = 3;
constexpr uint32_t CH_PROMOTION_ROWS = 10;  // account constant rows

constexpr uint32_t CH_VENDOR_LIST_MAX = 256;
constexpr uint32_t CH_VENDOR_HEROES_MAX = 32;
constexpr uint32_t CH_VENDOR_HERO_WORDS = 30;

// The record of a vendor interaction that opens.
struct VnOpenRecord {
    uint32_t kind;
    uint32_t agentId;
    uint32_t word;
    uint32_t open;
    // The kind's own words after the header (values, counts, addresses),
    // valid only during the broadcast: words[0] is the faction (kind 6) or the
    // services offered (kind 5), words[1] the services owned (kind 5).
    uintptr_t words[5] = {};
};

void ChCliVendorOpen(const VnOpenRecord* record);
void ChCliVendorFailed(uint32_t type, uint32_t result);
void ChCliVendorHeroes(uint32_t kind, uint32_t count, const uint32_t* records);
void ChCliVendorItems(uint32_t kind, uint32_t count, const uint32_t* itemIds);
void ChCliVendorPrices(uint32_t type, uint32_t count, const uint32_t* itemIds,
                       const uint32_t* prices);
void ChCliVendorSkills(uint32_t kind, uint32_t countA, const uint32_t* skillsA, uint32_t countB,
                       const uint32_t* skillsB);
void ChCliVendorDone(uint32_t type);
void ChCliVendorChanged(uint32_t kind, uint32_t oldItemId, uint32_t newItemId);
void ChCliVendorQuote(uint32_t itemId, uint32_t price);

// Keeps the record (its address travels in the event, valid until the next
// promotion) and broadcasts the mode's event. A mode or row out of range is
// logged and ignored.
void ChCliPromotion(uint32_t mode, uint32_t row, uint32_t remaining, uint32_t flag,
                    uint32_t endTime);

// The receive table of the game server's promotion message.
void ChCliApiRegister();
uint32_t ChCliOnPromotion(const uint32_t* message, void*);

void ChCliApiShutdown();
