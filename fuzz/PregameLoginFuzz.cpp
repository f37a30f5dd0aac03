// Links: zv_Products_Zv_Pregame
// The login screen's answers as the server client posts them: the login
// frame is made once under a plain parent and kept while the inputs leave
// its frames as they were (an input that opens or closes one has it made
// again for the next), then each of up to 16 steps of the input is an
// operation byte and its bytes: a posted event (the login record, the
// account status, the session's region, the matrix-card answer, the e-mail
// change record, the validation mail's answer) with record bytes from the
// input, or what a player does (the account typed and the login sent, a
// click on a dialog's child, an address typed into the e-mail change
// dialog), and the character rename answers (events 37 and 203, the raw
// record of a size the input gives) to a rename dialog of either kind,
// opened for a name the input gives. Login records carry their strings terminated, as the server
// client writes them; their sizes are the records' own unless the step asks for another. The server
// client's calls are the hooks below. Nothing may crash, assert or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzReader.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "FuzzFrames.h"
#include "Products/Zv/Pregame/UiCharSelDlg.h"
#include "Products/Zv/Pregame/UiCharSelPaid.h"
#include "Products/Zv/Pregame/PregameHooks.h"
#include "Products/Zv/Pregame/UiLogin.h"
#include "Products/Zv/Pregame/UiLoginCtl.h"
#include "Products/Zv/Pregame/UiLoginFollow.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

FuzzFrames g_frames;

void pQuiet(uint32_t, const char16_t*) {}

// A failed assertion stops as a crash, so that the fuzzer keeps the input.
void pAssertTraps(const char* message, const char* file, int32_t line) {
    std::fprintf(stderr, "Assertion: %s\n%s(%d)\n", message, file, int(line));
    __builtin_trap();
}

struct Reader : FuzzReader {
    // Up to `chars` - 1 characters of one byte each, terminated. Names
    // reach the screens without units below 10 (the server client ends a
    // name at the first), so those read as others.
    void Text(char16_t* out, uint32_t chars) {
        const uint32_t n = U8() % chars;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t b = U8();
            out[i] = char16_t(b < 10 ? b + 0x30 : b);
        }
        out[n] = 0;
    }
};

// A result word: mostly the ones the screens tell apart, else any.
uint32_t pResult(Reader& r) {
    const uint8_t b = r.U8();
    return b < 200 ? b % 10 : r.U32();
}

uint32_t g_territory;
const ActLoginHooks kHooks = {
    [](const char16_t*, const char16_t*, const char16_t*, const char16_t*, uint32_t) { return 1u; },
    [] {},
    [](uint32_t) {},
    [](const char16_t*) {},
    [](uint8_t) {},
    [] { return g_territory; },
    [](int32_t* region) {
        *region = -1;
        return -1;
    },
    [] {},
    [](const char16_t*, const char16_t*) {},
    [] {},
};

void pPost(uint32_t code, const void* data, uint32_t size) {
    FrPlatformEventMsg m{{code, 0, size}, data};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
}

// A record of `size` bytes posted as `code`, or of a size the input gives.
void pPostRecord(Reader& r, uint32_t code, const void* record, uint32_t size, bool resize) {
    if (!resize) {
        pPost(code, record, size);
        return;
    }
    std::vector<uint8_t> bytes(r.U8());
    if (!bytes.empty())
        std::memcpy(bytes.data(), record, bytes.size() < size ? bytes.size() : size);
    pPost(code, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()));
}

void pLoginRecord(Reader& r, bool resize) {
    GcLoginRecord rec{};
    rec.result = pResult(r);
    r.Text(rec.account, GC_ACCOUNT_NAME_CHARS);
    r.Text(rec.character, GC_CHAR_NAME_CHARS);
    r.Text(rec.security, GC_CHAR_NAME_CHARS);
    rec.territory = r.U32();
    rec.libraryFlag = r.U8() & 1;
    rec.extraValue = r.U32();
    rec.region = r.U32();
    rec.byteValue = r.U8();
    rec.haveExtraBytes = r.U8() & 1;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint8_t b = r.U8();
        const uint32_t cell = b < 240 ? b % 90 : r.U32();
        std::memcpy(rec.extraBytes + 4 * i, &cell, 4);
    }
    pPostRecord(r, GC_EVENT_LOGIN, &rec, sizeof(rec), resize);
}

void pWordEvent(Reader& r, uint32_t code, uint32_t value, bool resize) {
    pPostRecord(r, code, &value, 4, resize);
}

void pChangeName(Reader& r, bool resize) {
    GcChangeNameRecord rec{};
    rec.result = pResult(r);
    r.Text(rec.current, GC_ACCOUNT_NAME_CHARS);
    r.Text(rec.newName, GC_ACCOUNT_NAME_CHARS);
    pPostRecord(r, GC_EVENT_CHANGE_NAME, &rec, sizeof(rec), resize);
}

// The frames a click can reach: the login frame's children, theirs, and
// the children of the boxes those hold (three levels).
void pCollect(FrameId frame, uint32_t depth, std::vector<FrameId>* out) {
    for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
        out->push_back(c);
        if (depth < 3) pCollect(c, depth + 1, out);
    }
}

// The login dialog's links open the browser and its diagnostic button
// stops the sound: neither answers anything, so neither is clicked.
bool pClickable(FrameId login, FrameId f) {
    const FrameId parent = FrGetParent(f);
    if (parent != FrGetChild(login, ACT_FR_LOGIN_DIALOG)) return true;
    for (const FrameId other : {FrGetChild(parent, ACT_DLG_LOGIN_BTN_FORGOT),
                                FrGetChild(parent, ACT_DLG_LOGIN_URL_SUPPORT),
                                FrGetChild(parent, ACT_DLG_LOGIN_BTN_NETDIAG)})
        if (f == other) return false;
    return true;
}

void pType(FrameId entry, const char16_t* text) {
    if (!entry) return;
    CtlEditSetText(entry, text);
    FrNotifyParent(entry, CTLEDIT_NOTIFY_CHANGED, 0, 0);
}

uint32_t ParentProc(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// The parent and its login frame, made once and kept while an input leaves
// them as they were made; an input that opens or closes any frame under
// them has them made again for the next one. The rename dialogs open under
// a parent of their own, emptied at the end of each input.
struct Screen {
    FrameId parent = 0, login = 0;
    std::vector<FrameId> made;  // the frames under the parent when made
    FrameId renames = 0;
};
Screen g_screen;

std::vector<FrameId> pFrames(FrameId parent) {
    std::vector<FrameId> all;
    pCollect(parent, 0, &all);
    return all;
}

void pMake() {
    g_screen.parent = FrCreate(0, 0, 1, ParentProc, 0, nullptr);
    FrSetPosition(g_screen.parent, FrPoint{0, 0}, FrSize{800, 600});
    g_screen.login = FrCreate(g_screen.parent, FRAME_STYLE_FILL_PARENT, 0, ActFrLogin, 0, nullptr);
    FrRectUpdateAll();
    g_screen.made = pFrames(g_screen.parent);
    if (!g_screen.renames) {
        g_screen.renames = FrCreate(0, 0, 2, ParentProc, 0, nullptr);
        FrSetPosition(g_screen.renames, FrPoint{0, 0}, FrSize{800, 600});
    }
}

void pRun(const uint8_t* data, size_t size) {
    Reader r{{data, size}};
    // Territories -2 (international) and -1 (none yet) ask for no
    // agreement; those with one need the game-rule table this build lacks.
    g_territory = r.U8() & 1 ? uint32_t(-2) : uint32_t(-1);
    if (!g_screen.parent) pMake();
    const FrameId parent = g_screen.parent, login = g_screen.login;
    char16_t current[GC_CHAR_NAME_CHARS + 1] = {};
    for (uint32_t step = 0; step < 16 && r.More(); ++step) {
        const uint8_t op = r.U8();
        const bool resize = (op & 0x80) != 0;
        switch (op & 0x0F) {
            case 0:
                pLoginRecord(r, resize);
                break;
            case 1: {
                const uint8_t b = r.U8();
                pWordEvent(r, GC_EVENT_EXTRA_VALUE, b < 200 ? b % 5 : r.U32(), resize);
                break;
            }
            case 2: {
                const uint8_t b = r.U8();
                pWordEvent(r, GC_EVENT_SESSION, b < 200 ? uint32_t(int32_t(b % 8) - 1) : r.U32(),
                           resize);
                break;
            }
            case 3:
                pWordEvent(r, GC_EVENT_LOGIN_CODE, pResult(r), resize);
                break;
            case 4:
                pChangeName(r, resize);
                break;
            case 5:
                pWordEvent(r, GC_EVENT_RESEND_VALIDATION, pResult(r), resize);
                break;
            case 6: {
                // The account typed and the login sent.
                const FrameId control = ActLoginWrapperControl(
                    FrGetChild(FrGetChild(login, ACT_FR_LOGIN_DIALOG), ACT_DLG_LOGIN_CONTROL));
                char16_t account[GC_ACCOUNT_NAME_CHARS];
                r.Text(account, GC_ACCOUNT_NAME_CHARS);
                if (r.U8() & 1) std::memcpy(account, u"a@b.c", 12);
                pType(FrGetChild(control, ACT_LOGIN_EDIT_ACCOUNT), account);
                pType(FrGetChild(control, ACT_LOGIN_EDIT_PASSWORD), u"password");
                ActFrLoginSendPassword(login, u"password");
                break;
            }
            case 7: {
                std::vector<FrameId> all;
                pCollect(login, 1, &all);
                if (all.empty()) break;
                const FrameId f = all[r.U8() % all.size()];
                if (pClickable(login, f)) FrNotifyParent(f, FR_NOTIFY_ACTIVATED, 0, 0);
                break;
            }
            case 8: {
                // An address typed into the e-mail change dialog.
                const FrameId change = FrGetChild(login, ACT_FR_LOGIN_RENAME);
                char16_t text[GC_ACCOUNT_NAME_CHARS];
                r.Text(text, GC_ACCOUNT_NAME_CHARS);
                const uint8_t which = r.U8();
                pType(FrGetChild(change, ACT_EMAIL_EDIT1), which & 1 ? u"new@b.c" : text);
                pType(FrGetChild(change, ACT_EMAIL_EDIT2), which & 2 ? u"new@b.c" : text);
                pType(FrGetChild(change, ACT_EMAIL_PASSWORD), u"password");
                break;
            }
            case 9: {
                // A rename dialog for a name of the input (a free or a paid one).
                const uint32_t id = op & 0x10 ? 21 : 20;
                if (FrGetChild(g_screen.renames, id)) break;
                r.Text(current, GC_CHAR_NAME_CHARS + 1);
                FrCreate(g_screen.renames, 48, id, id == 21 ? UiChPaidRenameProc : UiChRenameProc,
                         reinterpret_cast<FrWord>(current), nullptr);
                break;
            }
            case 10: {
                // A rename answer: {result, new name[20], old name[20]}, the old
                // name mostly the dialog's, cut or padded to the size given.
                std::vector<uint8_t> bytes(4 + 4 * GC_CHAR_NAME_CHARS + 8);
                const uint32_t result = pResult(r);
                std::memcpy(bytes.data(), &result, 4);
                for (uint32_t i = 0; i < 2 * GC_CHAR_NAME_CHARS; ++i) {
                    const uint8_t b = r.U8();
                    bytes[4 + 2 * i] = b;
                }
                if (r.U8() & 1)
                    std::memcpy(bytes.data() + 4 + 2 * GC_CHAR_NAME_CHARS, current,
                                2 * GC_CHAR_NAME_CHARS);
                if (resize) bytes.resize(r.U8() % bytes.size());
                pPost(op & 0x10 ? UI_CHREN_EVENT_RENAMED_PAID : UI_CHREN_EVENT_RENAMED,
                      bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()));
                break;
            }
            default:
                FrRectUpdateAll();
                break;
        }
    }
    FrRectUpdateAll();
    FrDestroyChildren(g_screen.renames);
    if (pFrames(parent) != g_screen.made) {
        FrDestroy(parent);
        g_screen.parent = g_screen.login = 0;
    }
    // The end of a frame: the encoded texts' buffers and the destroyed
    // frames' ids go back, as the program's frame loop gives them back.
    TextReleaseTempBuffers();
    FrRecycleIds();
}

}  // namespace

// Leaks are looked for after each input; at the exit the statics go in
// their own order, before the frames' state they point into, which would
// read as leaks.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are short: each step costs a window's work.
    if (size > 1024) return 0;
    // The window system starts once for the process.
    static const bool started = [] {
        LogAddSink(pQuiet);
        EdSetAssertHandler(pAssertTraps);
        g_frames = FuzzFramesStart();
        PregameHooks pregame{};
        pregame.login = kHooks;
        PregameSetHooks(&pregame);
        // The frames stay up to the end: at the exit only the process's own
        // context is made current again, which its teardown checks.
        std::atexit([] { PropSetCurrent(g_frames.old); });
        return true;
    }();
    (void)started;
    pRun(data, size);
    return 0;
}
