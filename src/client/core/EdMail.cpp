// Dialog texts, the reply address and the SMTP dialogue of the report mail.

#include "client/core/EdMail.h"

#include "Base/rtl/Str.h"

namespace {

// The position in this table is the slot number that EdSetDialogText and EdGetDialogText take, so
// reordering entries changes which text a slot returns.
const char* const kDefaultTexts[kEdDialogTextSlots] = {
    "&Send report to Halvoric",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your "
    "help can "
    "help prevent this error from occurring in the future by reporting the error to Halvoric. "
    "Please press the "
    "send button to report this error.",
    ("Your assistance in tracking this error is greatly appreciated, and your email address will "
     "not be used for "
     "any purpose other than in relation to this error report."),
    "&Please enter any notes you think might be helpful to solving this problem.",
    "&Include email reply address",
    "Your error log has been sent to Halvoric. Your help is appreciated!",
    "An error prevented your email from being sent to Halvoric!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// One instance serves the whole module. The texts are borrowed pointers, while the reply address
// and the configuration are held by value.
struct IState {
    const char* texts[kEdDialogTextSlots];
    // Set by the first EdSetReplyAddress call, even one that stores an empty address; until then
    // the configured sender stands in for the reply address.
    bool replySet;
    char reply[128];
    EdMailConfig config;
    EdDialogHook hook;
};

// The state is built on first use, so any function here can be called first and still finds the
// default texts and configuration.
IState& pState() {
    static IState s = [] {
        IState st{};
        for (uint32_t i = 0; i < kEdDialogTextSlots; ++i) st.texts[i] = kDefaultTexts[i];
        StrCopyA(st.config.endpoint, "bugs.halvoric.com:6112", sizeof st.config.endpoint);
        StrCopyA(st.config.sender, "crashreport@halvoric.com", sizeof st.config.sender);
        StrCopyA(st.config.recipients, "bugs@halvoric.com", sizeof st.config.recipients);
        StrCopyA(st.config.domain, "halvoric.com", sizeof st.config.domain);
        st.config.timeLimitMs = 60000;
        return st;
    }();
    return s;
}

// ---- The dialogue ----

struct IConn {
    explicit IConn(const EdMailTransport& transport) : t(transport) {}
    // Held by reference: the transport must outlive the connection.
    const EdMailTransport& t;
    char buffer[kEdMailReplyBuffer] = {};
    // Count of received bytes at the front of the buffer that no wait has consumed yet; they carry
    // over to the next wait.
    uint32_t fill = 0;
    bool skipLine = false;  // the rest of the last matched line is still to be dropped
};

// An empty piece counts as sent without calling the transport, so empty texts need no check by the
// callers.
bool pSend(IConn& c, const char* text, uint32_t size) {
    return size == 0 || c.t.send(c.t.user, text, size);
}

bool pSendText(IConn& c, const char* text) { return pSend(c, text, StrLenA(text)); }

// Sends text, doubling a '.' that begins a line; atLineStart carries over.
bool pSendStuffed(IConn& c, const char* text, bool& atLineStart) {
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        // The run up to the dot goes out, then an extra dot; the new run starts at the original
        // dot, which leaves with the text after it. "a\n.b" is sent as "a\n", "." and ".b".
        if (atLineStart && *p == '.') {
            if (!pSend(c, run, static_cast<uint32_t>(p - run)) || !pSend(c, ".", 1)) return false;
            run = p;
        }
        atLineStart = *p == '\n';
    }
    return pSend(c, run, StrLenA(run));
}

// Reads as many characters of line as the pattern has, with no check for the end of the data, so
// the caller must first make sure that many are there.
bool pMatch(const char* line, const char* pattern) {
    for (; *pattern; ++pattern, ++line) {
        if (*pattern != '?' && *pattern != *line) return false;
    }
    return true;
}

// Waits for a reply line that begins with the pattern ('?' any character).
// Complete lines that do not match are dropped; so is the rest of the
// matched line, so its text cannot answer the next step.
bool pWaitReply(IConn& c, const char* pattern) {
    const uint32_t plen = StrLenA(pattern);
    for (;;) {
        uint32_t pos = 0;
        while (pos < c.fill) {
            // The match needs only the pattern's bytes, not the whole line, and is not tried while
            // the tail of an earlier matched line is still arriving.
            if (!c.skipLine && c.fill - pos >= plen && pMatch(c.buffer + pos, pattern)) {
                pos += plen;
                c.skipLine = true;
                // Drop through the end of the matched line when it is here.
                uint32_t end = pos;
                while (end < c.fill && c.buffer[end] != '\n') ++end;
                if (end < c.fill) {
                    pos = end + 1;
                    c.skipLine = false;
                } else {
                    pos = c.fill;
                }
                // Moves the unread bytes to the front, so a reply that arrived early is still
                // there for the next wait. Copying upward from the lowest index is right for this
                // overlap.
                for (uint32_t i = pos; i < c.fill; ++i) c.buffer[i - pos] = c.buffer[i];
                c.fill -= pos;
                return true;
            }
            uint32_t end = pos;
            while (end < c.fill && c.buffer[end] != '\n') ++end;
            if (end == c.fill) {
                // Dropping the tail at once keeps a long matched line from filling the buffer. An
                // unmatched partial line stays, since more bytes may complete it.
                if (c.skipLine) pos = c.fill;  // the rest of a matched line: drop what came
                break;
            }
            pos = end + 1;
            c.skipLine = false;
        }
        for (uint32_t i = pos; i < c.fill; ++i) c.buffer[i - pos] = c.buffer[i];
        c.fill -= pos;
        if (c.fill == sizeof c.buffer) return false;  // a line longer than the buffer
        int32_t got = c.t.recv(c.t.user, c.buffer + c.fill, sizeof c.buffer - c.fill);
        // Zero, a negative count or more than the room offered ends the dialogue as a failure.
        if (got <= 0 || static_cast<uint32_t>(got) > sizeof c.buffer - c.fill) return false;
        c.fill += static_cast<uint32_t>(got);
    }
}

bool pSendMessage(IConn& c, const EdMailContext& m, const EdMailConfig& cfg) {
    // The message starts at a line start, and the flag passes from piece to piece, so a dot that
    // opens the report or the notes is doubled too.
    bool lineStart = true;
    const char* pieces[] = {
        "From: ",
        cfg.sender,
        " <",
        cfg.sender,
        ">\r\nTo: ",
        cfg.recipients,
        "\r\nSubject: ",
        m.subject,
        "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n",
        m.report ? m.report : "",
        "\r\n*--> Email from <--*\r\n",
        m.reply,
        "\r\n\r\n",
        m.notes,
    };
    for (const char* piece : pieces) {
        if (!pSendStuffed(c, piece, lineStart)) return false;
    }
    // Sent without doubling, because this lone dot is what ends the message.
    return pSendText(c, "\r\n.\r\n");
}

// Returns 0 once the message and its closing dot are sent, 1 on any earlier failure. Each command
// first waits for the reply to the one before, so the waits and sends must stay paired.
uint32_t pDialogue(IConn& c, const EdMailContext& m) {
    const EdMailConfig& cfg = pState().config;
    char line[700];
    if (m.port != 25 && !pSend(c, "\x08", 1)) return 1;

    if (!pWaitReply(c, "2?? ")) return 1;
    StrPrintfA(line, sizeof line, "helo %s\r\n", cfg.domain);
    if (!pSendText(c, line)) return 1;

    if (!pWaitReply(c, "2?? ")) return 1;
    StrPrintfA(line, sizeof line, "mail from:<%s>\r\n", cfg.sender);
    if (!pSendText(c, line)) return 1;

    const char* cursor = cfg.recipients;
    while (*cursor) {
        while (*cursor == ' ') ++cursor;
        const char* end = cursor;
        while (*end && *end != ';') ++end;
        // Leading spaces and empty entries are skipped: "a;; b" gives two commands, for a and b.
        if (end != cursor) {
            if (!pWaitReply(c, "2?? ")) return 1;
            StrPrintfA(line, sizeof line, "rcpt to:<%.*s>\r\n", static_cast<int>(end - cursor),
                       cursor);
            if (!pSendText(c, line)) return 1;
        }
        cursor = *end ? end + 1 : end;
    }

    // Takes the reply to the last recipient, or to "mail from" when the list held none.
    if (!pWaitReply(c, "2?? ")) return 1;
    if (!pSendText(c, "data\r\n")) return 1;

    if (!pWaitReply(c, "354 ")) return 1;
    if (!pSendMessage(c, m, cfg)) return 1;

    // The message is out: what follows no longer decides the result.
    if (pWaitReply(c, "2?? ")) pSendText(c, "quit\r\n");
    return 0;
}

}  // namespace

void EdSetDialogText(uint32_t slot, const char* text) {
    if (slot >= kEdDialogTextSlots || text == nullptr) return;
    // Keeps the pointer, not a copy: the text must stay valid for as long as the slot may be read.
    pState().texts[slot] = text;
}

const char* EdGetDialogText(uint32_t slot) {
    return slot < kEdDialogTextSlots ? pState().texts[slot] : "";
}

// Narrows each UTF-16 unit to one byte, with '?' for values from 0x100 up, and cuts at 127
// characters. Null stores an empty address, which then replaces the sender as the default.
void EdSetReplyAddress(const char16_t* address) {
    IState& s = pState();
    uint32_t i = 0;
    for (; address && address[i] && i < sizeof s.reply - 1; ++i)
        s.reply[i] = address[i] < 0x100 ? static_cast<char>(address[i]) : '?';
    s.reply[i] = 0;
    s.replySet = true;
}

const char* EdGetReplyAddress() {
    IState& s = pState();
    return s.replySet ? s.reply : s.config.sender;
}

// The reference is to the live state, so a later EdMailSetConfig shows through it.
const EdMailConfig& EdMailGetConfig() { return pState().config; }

void EdMailSetConfig(const EdMailConfig& config) {
    EdMailConfig& c = pState().config;
    c = config;
    // The caller's arrays may be filled to the last byte; ending each one here lets the string
    // functions stop inside it.
    c.endpoint[sizeof c.endpoint - 1] = 0;
    c.sender[sizeof c.sender - 1] = 0;
    c.recipients[sizeof c.recipients - 1] = 0;
    c.domain[sizeof c.domain - 1] = 0;
}

void EdSetDialogHook(EdDialogHook hook) { pState().hook = hook; }

EdDialogHook EdGetDialogHook() { return pState().hook; }

// Fills the context that EdMailDialogue sends. The report is kept as a pointer, so its text must
// outlive the context; the other strings are written into the context's own buffers.
void EdMailPrepare(EdMailContext* m, const char* exeName, const char* endpoint, const char* title,
                   const char* sourceFile, uint32_t line, const char* notesUtf8,
                   const char* reportText, bool includeAddress) {
    const char* file = sourceFile ? sourceFile : "";
    for (const char* p = file; *p; ++p) {
        // Keeps what follows the last separator of either kind: "src\core/a.cpp" becomes "a.cpp".
        if (*p == '\\' || *p == '/') file = p + 1;
    }
    m->report = reportText;
    StrCopyA(m->host, endpoint ? endpoint : "", sizeof m->host);
    m->port = 25;
    // "host:6112" is split in place into "host" and 6112; without a colon the port stays 25.
    if (char* colon = StrChrA(m->host, ':')) {
        *colon = 0;
        m->port = StrToUintA(colon + 1, nullptr, 10);
    }
    StrCopyA(m->reply, includeAddress ? EdGetReplyAddress() : pState().config.sender,
             sizeof m->reply);
    bool hasNotes = notesUtf8 && *notesUtf8;
    // For example "Error:Assertion app.exe (a.cpp:12) (notes)"; the ending appears only when the
    // user wrote notes.
    StrPrintfA(m->subject, sizeof m->subject, "Error:%s %s (%s:%u)%s", title ? title : "",
               exeName ? exeName : "", file, line, hasNotes ? " (notes)" : "");
    if (hasNotes)
        StrPrintfA(m->notes, sizeof m->notes, "User notes:\r\n%s\r\n", notesUtf8);
    else
        m->notes[0] = 0;
}

uint32_t EdMailDialogue(const EdMailContext& context, const EdMailTransport& transport) {
    // A new connection for each call, so no reply bytes are left over from an earlier dialogue.
    IConn conn{transport};
    return pDialogue(conn, context);
}
