// The book window.
#include "Products/Zv/Bk/BkMain.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkBook.h"
#include "Products/Zv/Bk/BkCollection.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkNote.h"
#include "Products/Zv/Bk/BkScroll.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Runs the book window: it opens a book item, hosts the child frame that shows it and turns the
// child's notifications into item messages. BkMainOpen checks the item into a local record, copies
// that to the shared BkContext, and then tells the child to show it. A page request does not alter
// the view; the BK_MAIN events refresh it. The shared record lasts from OnCreate to
// FR_MSG_DESTROY, and the handlers in between rely on it.
constexpr uint32_t kBkMainActionClose = 9;

struct CBkMain {
    FrameId frame;

    void OnCreate(FrWord) {
        // The record comes before the subscriptions, because the event handlers read it.
        BkContextCreate();
        for (uint32_t e : {BK_MAIN_EVENT_PLACED, BK_MAIN_EVENT_LEFT, BK_MAIN_EVENT_CLOSE,
                           BK_MAIN_EVENT_CHANGED, BK_MAIN_EVENT_PREF})
            FrSubscribe(frame, e);
        UiCtlDlgBindClose(frame, 1, 1);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    FrameId Book() const { return FrGetChild(frame, 0); }
    void Refresh() {
        // There is no child until the first book opens, and a refresh then has nothing to do.
        if (const FrameId b = Book()) FrSendMsg(b, BK_BOOK_REFRESH, 0, 0);
    }
    void Notify(const FrameNotify* n) {
        // Children report their destruction after the record is gone.
        if (n->code < 6 || !BkContextExists()) return;
        const BkContext* c = BkContextGet();
        // Only codes 8 and 9 use this as a page number.
        const uint32_t page = static_cast<uint32_t>(n->word1);
        switch (n->code) {
            case 6:
                FrClose(frame);
                break;
            case 7:
                ItCliSendMsg107(c->item);
                break;
            // Page 0 is refused first, so the subtraction in the last test cannot wrap around.
            case 8:
                // The server's page indexes stop at 18: a longer row's page is refused.
                if (page == 0 || page >= c->pageCount || page - 1 >= ITEM_BOOK_PAGES) {
                    LogPrintfA(kLogError, "BkMain: page %u cannot be taken out", page);
                    break;
                }
                ItCliSendMsg109(c->item, BkPageIndex(page), -1, 0xFFFFFFFFu);
                break;
            case 9: {
                if (page == 0 || page >= c->pageCount) break;
                // A result of 0 means no item is held for the page, and nothing is sent.
                if (const uint32_t held = BkUtilGetHeldPageItem(page))
                    ItCliSendMsg108(c->item, held, BkPageIndex(page));
                break;
            }
            default:
                break;
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_ACTION_DOWN:
                if (reinterpret_cast<const FrameActionMsg*>(w)->action == kBkMainActionClose)
                    FrClose(frame);
                break;
            case FR_MSG_CHILD_NOTIFY:
                Notify(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                if (const FrameId b = Book())
                    FrSetPosition(b, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
                break;
            }
            case FR_MSG_MEASURE:
                // The window takes its size from the child, so it can change when a book of
                // another kind opens.
                CtlMeasureAsChild0(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
                break;
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // Valid as a pointer only for messages that carry a record. The preference event passes a
        // plain number in w, so rec must not be read there.
        const auto* rec = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case BK_MAIN_OPEN:
                if (rec) BkMainOpen(frame, rec[0], 1, rec[1]);
                break;
            case BK_MAIN_EVENT_PLACED:
                Refresh();
                break;
            case BK_MAIN_EVENT_LEFT:
                // The second word is the item that left. If it is the open book the window closes;
                // otherwise it may have been a page item, so the view is refreshed.
                if (rec && rec[1] == BkContextGet()->item)
                    FrClose(frame);
                else
                    Refresh();
                break;
            case BK_MAIN_EVENT_CLOSE:
                // The voice of the server's closing sound needs the agent
                // presentation's voices, which this client lacks: it closes silently.
                FrClose(frame);
                break;
            case BK_MAIN_EVENT_CHANGED:
                // Reloads the open book with open set to 0, since with 1 BkMainOpen would take the
                // same item as a request to close.
                if (rec && rec[0] == BkContextGet()->item && BkContextGet()->book < BK_BOOK_NONE)
                    BkMainOpen(frame, rec[0], 0, 0);
                break;
            case BK_MAIN_EVENT_PREF:
                if (static_cast<uint32_t>(w) == BK_MAIN_PREF_CLOSE_OFF)
                    UiCtlDlgBindClose(frame, 1, 1);
                break;
            default:
                break;
        }
    }
};

// The window closes when it shows no book after a refused open.
void pBkMainRefuse(FrameId window) {
    // A refused open leaves the shared record untouched, so a window already showing a book keeps
    // it.
    if (BkContextGet()->book >= BK_BOOK_NONE) FrClose(window);
}

}  // namespace

uint32_t BkMain(FrameMsg* msg, FrWord w, FrWord l) {
    // Art and record are freed before the message is passed on. Notifications arriving after this
    // find no record, which is why Notify asks BkContextExists.
    if (msg->msgId == FR_MSG_DESTROY) {
        BkArtDestroy();
        BkContextDestroy();
    }
    return CtlInstance<CBkMain>::Proc(msg, w, l);
}

FrameProc BkGetPageProc(uint32_t kind) {
    ASSERTMSG(kind < 4, "BkMain: book kind out of range");
    switch (kind) {
        case BK_KIND_PAGED:
            return BkBook;
        case BK_KIND_SCROLL:
            return BkScrollBook;
        case BK_KIND_COLLECTION:
            return BkCollection;
        default:
            return BkNote;
    }
}

// Every check comes before the write to out, so a return of 0 leaves the caller's record as it
// was.
uint32_t BkMainFillRecord(uint32_t item, BkContext* out) {
    // The item and its book row come from the server: a word for an item
    // that is not a readable book is logged and refused.
    uint32_t type = 0;
    if (!ItCliItemExists(item) || !ItCliItemGetType(item, &type)) {
        LogPrintfA(kLogError, "BkMain: item %u is not known, no book opened", item);
        return 0;
    }
    const uint32_t book = ItCliItemGetBookIndex(item);
    // Must come before the row lookup: the constant table has 33 rows, so 32 is the last valid
    // index.
    if (book >= BK_BOOK_NONE) {
        LogPrintfA(kLogError, "BkMain: item %u is not a book", item);
        return 0;
    }
    const ConstBookRow* row = ConstItemGetBook(book);
    // Each entry takes 4 of the range: a first page of 100 and an end of 140 give 10 entries and a
    // pageCount of 11. If either bound is 0 the book has no entries.
    const uint32_t entries =
        row->firstPage && row->endPage ? uint32_t((row->endPage - row->firstPage) / 4) : 0;
    const uint32_t mask = ItCliItemGetPageMask(item);
    // Compares the number of set bits, not their positions: with 10 entries, 11 bits pass and 12
    // are refused.
    if (BkUtilBitCount(mask) > entries + 1) {
        LogPrintfA(kLogError, "BkMain: book %u holds more pages (mask %08x) than it has", book,
                   mask);
        return 0;
    }
    // The range test comes first because BkGetPageProc asserts on a kind of 4 or more.
    if (row->kind >= 4 || !BkGetPageProc(row->kind)) {
        LogPrintfA(kLogError, "BkMain: book %u of kind %u cannot be shown", book, row->kind);
        return 0;
    }
    *out = BkContext{item, book, row->flags, row->cover, row->title, row->kind, entries + 1, mask};
    return 1;
}

void BkMainOpen(FrameId window, uint32_t item, uint32_t open, uint32_t sound) {
    (void)sound;
    BkContext* c = BkContextGet();
    if (open && c->book < BK_BOOK_NONE && item == c->item) {
        FrClose(window);  // opening the open book again closes it
        return;
    }
    // Filled locally first, so that a refused item cannot damage the record of the book on show.
    BkContext record{};
    if (!BkMainFillRecord(item, &record)) return pBkMainRefuse(window);
    *c = record;
    const FrameProc proc = BkGetPageProc(c->kind);
    const uint32_t msgId = open ? 64 : 65;
    const FrameId child = FrGetChild(window, 0);
    // A child of the right kind is kept and only told to show the new record.
    if (child && FrHasHandler(child, proc)) {
        FrSendMsg(child, msgId, 0, 0);
        return;
    }
    // The old child goes first, because its replacement takes the same child id 0.
    if (child) FrDestroy(child);
    // The shared record is already filled here, so the new child can read it while it is being
    // created.
    FrSendMsg(FrCreate(window, FRAME_STYLE_RESIZE_PARENT, 0, proc, 0, nullptr), msgId, 0, 0);
    FrInvalidateLayout(window);
}
