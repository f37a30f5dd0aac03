/*
 * Keeps one heap-allocated guild UI context and one table of pending guild operations, each behind
 * an accessor that returns its pointer by reference. An operation is numbered and recorded by
 * GuildTransactionStart, then sent to the guild client; GuildTransactionComplete later takes the
 * record out by its id and reports the outcome. The report goes through replaceable hooks, with
 * texts looked up by operation and error code. The table must be created before the first start,
 * while a completion or a lookup without a table does nothing.
 */
#include "Products/Zv/Gu/GuildContext.h"

#include <iterator>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CommCli.h"
#include "client/game/GuCli.h"

namespace {

GuildContext*& pContext() {
    static GuildContext* context = nullptr;
    return context;
}

// Records stay here from start to completion, in start order. Ids begin at 1, so 0 stays free for
// GuildTransactionStart to mean that nothing is pending.
struct Table {
    uint32_t nextId = 1;
    Array<GuildTransactionRec> records{ArrayStep{3}};
};

Table*& pTable() {
    static Table* table = nullptr;
    return table;
}

// The hooks live apart from the table, so they survive its destruction and apply to the next one
// too.
GuildReportHooks& pHooks() {
    static GuildReportHooks hooks{};
    return hooks;
}

struct OpTexts {
    uint32_t success;
    uint32_t name;
};
// Row op - 1 belongs to operation op: op 5 reads kOpTexts[4], {1845, 592}. The rows must keep the
// order of the GuildOp enum.
constexpr OpTexts kOpTexts[GUILD_OP_COUNT] = {
    {1836, 595},  {1837, 596},  {27934, 605}, {1846, 593}, {1845, 592},    {27935, 599},
    {27932, 594}, {27933, 607}, {1840, 598},  {1841, 600}, {1847, 602},    {1848, 603},
    {1849, 604},  {27936, 610}, {27937, 624}, {1851, 606}, {27938, 27532}, {27939, 27533},
};
constexpr uint32_t kTextNoName = 100267, kTextGeneric = 617, kTextError11 = 71292;
constexpr uint32_t kTextDisbandOther = 641;

// One row can serve several operations: pBit(9) | pBit(10) is 0x600 and matches op 9 as well as op
// 10. GuildOpFailureText takes the first row that fits.
struct FailureRow {
    uint32_t opMask;  // bit op
    uint32_t error;
    uint32_t text;
};
constexpr uint32_t pBit(uint32_t op) { return 1u << op; }
constexpr FailureRow kFailures[] = {
    {pBit(1), 25, 619},
    {pBit(1), 26, 620},
    {pBit(1), 29, 621},
    {pBit(2), 25, 622},
    {pBit(2), 26, 623},
    {pBit(3), 10, 1852},
    {pBit(3), 19, 643},
    {pBit(4) | pBit(7), 3, 34372},
    {pBit(4) | pBit(7), 17, 642},
    {pBit(5) | pBit(8), 17, 1835},
    {pBit(6), 3, 1842},
    {pBit(6), 4, 32230},
    {pBit(6), 5, 1843},
    {pBit(6), 6, 32926},
    {pBit(6), 7, 28236},
    {pBit(6), 13, 28234},
    {pBit(6), 15, 28235},
    {pBit(6), 22, 31698},
    {pBit(6), 23, 28237},
    {pBit(6), 25, 632},
    {pBit(9) | pBit(10), 12, 629},
    {pBit(9) | pBit(10), 14, 625},
    {pBit(9) | pBit(10), 15, 626},
    {pBit(9) | pBit(10), 16, 628},
    {pBit(9) | pBit(10), 18, 627},
    {pBit(9) | pBit(10), 21, 630},
    {pBit(9) | pBit(10), 23, 631},
    {pBit(9) | pBit(10), 25, 632},
    {pBit(9) | pBit(10), 26, 633},
    {pBit(11) | pBit(13), 19, 643},
    {pBit(11) | pBit(13), 25, 634},
    {pBit(11) | pBit(13), 26, 635},
    {pBit(12), 13, 28239},
    {pBit(12), 25, 28238},
    {pBit(14), 20, 28240},
    {pBit(15), 19, 643},
    {pBit(15), 20, 28241},
    {pBit(16), 25, 637},
    {pBit(16), 26, 638},
    {pBit(16), 29, 639},
    {pBit(17), 17, 1838},
    {pBit(17), 25, 1839},
    {pBit(18), 17, 27928},
    {pBit(18), 25, 27929},
};

int32_t pIndexOf(const Table& t, uint32_t id) {
    for (uint32_t i = 0; i < t.records.Count(); ++i)
        if (t.records[i].id == id) return int32_t(i);
    return -1;
}

void pChat(EncodedText text) {
    if (pHooks().chat)
        pHooks().chat(GUILD_CHAT_CHANNEL, text);
    else
        CommCliPostMessage(GUILD_CHAT_CHANNEL, text);
}

// Without a hook the box needs a root frame; when there is none, the failure is dropped silently.
void pFailureBox(EncodedText text) {
    if (pHooks().failure)
        pHooks().failure(text);
    else if (const FrameId root = FrGetRoot())
        UiErrorMsgBoxCreate(root, 0, text, 0, 0);
}

void pSound(uint32_t fileId) {
    if (pHooks().sound) {
        pHooks().sound(fileId);
        return;
    }
    char16_t name[4] = {};
    FileMakeName(fileId, name);
    UiSoundPlay(name, 0);
}

// Gets a copy whose record has already left the table, because a hook or message box may lead to
// the table being destroyed.
void pReport(const GuildTransactionRec& r, uint32_t error) {
    if (error == 0) {
        const uint32_t success = GuildOpSuccessText(r.op);
        // Starts without a name leave name[0] at 0; the success text is then encoded without a
        // parameter.
        pChat(r.name[0] ? TextEncodeFmt(success, TEXT_PARAM_STR1, r.name, TEXT_PARAM_END)
                        : TextEncodeId(success));
        if (r.op == GUILD_OP_ACCEPT_GUILD_INVITE) pSound(GUILD_ACCEPT_SOUND_FILE);
        return;
    }
    const uint32_t text = GuildOpFailureText(r.op, error);
    if (text)
        pFailureBox(TextEncodeFmt(text, TEXT_PARAM_STR1, r.name, TEXT_PARAM_END));
    else
        pFailureBox(TextEncodeFmt(kTextGeneric, TEXT_PARAM_TEXT1,
                                  TextEncodeId(GuildOpNameText(r.op)), TEXT_PARAM_STR2, r.name,
                                  TEXT_PARAM_NUM1, error, TEXT_PARAM_END));
}

}  // namespace

void GuildContextCreate() {
    ASSERTMSG(!pContext(), "GuildContext: created twice");
    pContext() = new GuildContext{};
}

void GuildContextDestroy() {
    delete pContext();
    pContext() = nullptr;
}

// Clears the fields in place, so pointers handed out by GuildContextGet stay valid.
void GuildContextReset() {
    ASSERTMSG(pContext(), "GuildContext: reset without a context");
    *pContext() = GuildContext{};
}

GuildContext* GuildContextGet() {
    ASSERTMSG(pContext(), "GuildContext: used without a context");
    return pContext();
}

bool GuildContextExists() { return pContext() != nullptr; }

// The struct is copied, so the caller's may be temporary. Null puts all three defaults back.
void GuildTransactionSetReportHooks(const GuildReportHooks* hooks) {
    pHooks() = hooks ? *hooks : GuildReportHooks{};
}

void GuildTransactionCreate() {
    ASSERTMSG(!pTable(), "GuildTransaction: created twice");
    pTable() = new Table;
}

void GuildTransactionDestroy() {
    delete pTable();
    pTable() = nullptr;
}

bool GuildTransactionExists() { return pTable() != nullptr; }

uint32_t GuildTransactionStart(uint32_t op, uintptr_t argument, const char16_t* name) {
    ASSERTMSG(op >= 1 && op <= GUILD_OP_COUNT, "GuildTransaction: operation out of range");
    ASSERTMSG(pTable(), "GuildTransaction: started without a table");
    Table& t = *pTable();
    GuildTransactionRec r{};
    r.op = op;
    r.id = t.nextId++;
    if (name) StrCopyW(r.name, name, GUILD_TRANSACTION_NAME_CHARS);
    // The record must be in the table before the request goes out: a refusal can call
    // GuildTransactionComplete from inside GuCliRequest, and that finds the record by id.
    t.records.Append(r);
    const uint32_t id = r.id;
    // These three operations have no target to pass; their name serves only the result text.
    if (op == GUILD_OP_DISBAND || op == GUILD_OP_LEAVE_ALLIANCE || op == GUILD_OP_LEAVE_GUILD)
        ASSERTMSG(argument == 0, "GuildTransaction: this operation takes no argument");
    GuCliRequest(op, argument, id);
    // A refusal at once has completed (and removed) the record already; the
    // table may even be gone when the report closed the window.
    return pTable() && pIndexOf(*pTable(), id) >= 0 ? id : 0;
}

void GuildTransactionComplete(uint32_t id, uint32_t error) {
    Table* t = pTable();
    if (!t) return;
    const int32_t i = pIndexOf(*t, id);
    if (i < 0) return;
    // Copy, remove, then report, in this order. The report may close the window and destroy the
    // table, so neither t nor a reference into its records may be used afterwards. Removing first
    // also makes a second result with the same id a no-op.
    const GuildTransactionRec r = t->records[uint32_t(i)];
    t->records.RemoveOrdered(uint32_t(i));
    pReport(r, error);
}

// The pointer leads into the live array, so don't keep it across a start or a completion, which
// change that array.
const GuildTransactionRec* GuildTransactionFind(uint32_t id) {
    if (!pTable()) return nullptr;
    const int32_t i = pIndexOf(*pTable(), id);
    return i < 0 ? nullptr : &pTable()->records[uint32_t(i)];
}

uint32_t GuildTransactionPendingCount() { return pTable() ? pTable()->records.Count() : 0; }

uint32_t GuildOpSuccessText(uint32_t op) {
    return op >= 1 && op <= GUILD_OP_COUNT ? kOpTexts[op - 1].success : kTextNoName;
}

uint32_t GuildOpNameText(uint32_t op) {
    return op >= 1 && op <= GUILD_OP_COUNT ? kOpTexts[op - 1].name : kTextNoName;
}

// Op 5 with error 17 gives 1835 from the table. The bound on op keeps the shift in pBit defined.
uint32_t GuildOpFailureText(uint32_t op, uint32_t error) {
    if (op < 32)
        for (const FailureRow& f : kFailures)
            if ((f.opMask & pBit(op)) && f.error == error) return f.text;
    // Tested before error 11, so disbanding reports 641 for each error without a row of its own,
    // 11 included.
    if (op == GUILD_OP_DISBAND) return kTextDisbandOther;
    if (error == 11) return kTextError11;
    return 0;
}
