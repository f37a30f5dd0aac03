#pragma once
// The crash dialog's texts and the report mail: a plain SMTP dialogue that
// sends a finished crash report (with the player's notes) to the bug-report
// endpoint. The dialogue runs over a small transport so that it is the same
// over Winsock (EdMail_win.cpp) and over the tests' loopback connection.

#include <cstdint>

// ---- Dialog texts and the reply address ------------------------------------

constexpr uint32_t kEdDialogTextSlots = 10;
// Replaces a dialog text slot (< 10; others are ignored).
void EdSetDialogText(uint32_t slot, const char* text);
// The slot's text; "" for a slot of 10 or more.
const char* EdGetDialogText(uint32_t slot);

// The reply address the player may include (stored as 8-bit text, 128 bytes);
// by default the fixed sender address.
void EdSetReplyAddress(const char16_t* address);
const char* EdGetReplyAddress();

// ---- Settings of the endpoint ------------------------------------------------

// Where reports go. Built-in defaults; a deployment or a test replaces them.
struct EdMailConfig {
    char endpoint[128];    // host, ':' and port ("host" alone means port 25)
    char sender[128];      // the fixed sender address
    char recipients[512];  // one or more addresses separated by ';'
    char domain[128];      // the mail domain of the greeting
    uint32_t timeLimitMs;  // how long the dialog waits for a send
};
const EdMailConfig& EdMailGetConfig();
void EdMailSetConfig(const EdMailConfig& config);

// ---- The mail ----------------------------------------------------------------

constexpr uint32_t kEdMailReplyBuffer = 1461;

struct EdMailContext {
    const char* report;  // the report text (terminated)
    uint32_t port;
    char host[128];
    char reply[128];
    char subject[512];
    char notes[1554];
};

// Fills the context: host and port from the endpoint (port 25 without ':'),
// the reply address (the stored one when includeAddress, else the sender),
// the subject "Error:<title> <exe> (<file>:<line>)[ (notes)]" and the notes
// section. The source file is cut after its last path separator.
void EdMailPrepare(EdMailContext* context, const char* exeName, const char* endpoint,
                   const char* title, const char* sourceFile, uint32_t line, const char* notesUtf8,
                   const char* reportText, bool includeAddress);

// A connected byte stream. recv returns the bytes received, 0 when the peer
// closed, a negative value on failure (a time-out included).
struct EdMailTransport {
    bool (*send)(void* user, const void* data, uint32_t size);
    int32_t (*recv)(void* user, void* buffer, uint32_t size);
    void* user;
};

// The SMTP dialogue over a connected transport: 0 when the message was sent,
// 1 when it failed before that. On a port other than 25 one byte 0x08 goes
// first. Lines of the message that begin with '.' are sent with a second
// '.', so that no line of the report can end the mail early.
uint32_t EdMailDialogue(const EdMailContext& context, const EdMailTransport& transport);

// ---- The dialog --------------------------------------------------------------

// How the player answered the crash dialog.
struct EdDialogAnswer {
    bool send;            // the player chose to send the report
    bool includeAddress;  // the reply-address box stayed checked
    char notes[1537];     // 8-bit notes (may be empty)
};
// Answers the crash dialog without showing it (tests and headless runs):
// the hook sees the report and answers; a "send" answer mails the report on
// the calling thread. The mail goes only when the answer says so.
using EdDialogHook = void (*)(const char* title, const char* report, EdDialogAnswer* answer);
void EdSetDialogHook(EdDialogHook hook);
EdDialogHook EdGetDialogHook();

// Shows the crash dialog modally (Windows) and returns when it is closed.
void EdShowCrashDialog(const char* exeName, const char* title, const char* sourceFile, int32_t line,
                       uint32_t capacity, const char* report);

// Prepares the mail and runs the dialogue on a thread of its own (its
// handle is returned; exit code 0 sent, 1 failed), or, with wait set, on the
// calling thread (returns 0 and the result goes to *result).
uintptr_t EdMailStart(const char* exeName, const char* endpoint, const char* title,
                      const char* sourceFile, uint32_t line, const char* notesUtf8,
                      uint32_t capacity, const char* report, bool wait, bool includeAddress,
                      uint32_t* result = nullptr);
