#pragma once
// What the store calls outside itself, in one table: its requests to the
// auth server, what it reads of the account, the product images' file calls,
// the quote request and the clock its date checks count from. Every null
// member (and a null table) is the real call: the server client's, the
// download front end's and the archive's, FrBroadcast, the clock. Tests put
// stand-ins in; the program leaves it empty.

#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StoreOrder.h"

struct StoreHooks {
    StoreRequestHooks requests;
    StoreAccountHooks account;
    StoreFileHooks files;
    StoreQuoteProc quote;
    // The current year of the expiry and start lists.
    uint32_t (*payYear)();
    // Today's date {year, month, day} the birth date is checked against.
    void (*accountDate)(uint32_t date[3]);
};

void StoreSetHooks(const StoreHooks* hooks);  // null: every real call
const StoreHooks& StoreGetHooks();
