// A chat line: a multi-line text control whose decoded text is rewritten
// before layout so that the body shows literally and template codes become
// links; clicks on the sender or a link go to the log or to the view.
#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Chat/GmChatLog.h"
#include "Products/Zv/Gm/GmChat.h"
#include "client/core/PrApi.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CtFilter.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr char16_t kQuote[] = u"<quote>";
// Counts the marker's characters without the closing zero, so the body starts at q + kQuoteLen.
constexpr size_t kQuoteLen = 7;
constexpr char16_t kMarker[] = u"<p>";
constexpr uint32_t kChannelMarkers = 11, kChannelPrefixed = 13;
// OnLink tells the two kinds apart by number alone: 1 is the sender's name, so template links
// count up from 2 within each line.
constexpr uint32_t kSenderLink = 1, kFirstTemplateLink = 2;
constexpr uint32_t kSenderNameMax = 255;

// Widens one char to one UTF-16 unit with no decoding, so it suits plain ASCII markup only; names
// and message text must not go through it.
std::u16string pAscii(const char* s) {
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

// The filter works in place on this by-value copy, so the caller's string stays as it was and
// size() does not change. Level 0 skips the filter.
std::u16string pFiltered(std::u16string s, uint32_t level) {
    if (level && !s.empty()) CtFilterApply(s.data(), level);
    return s;
}

// "<quote=N>" and the N characters, filtered first; an empty piece gives
// nothing unless it is kept (the piece before a link, "<quote=0>").
void pAppendQuoted(std::u16string* out, std::u16string piece, uint32_t level,
                   bool keepEmpty = false) {
    if (piece.empty() && !keepEmpty) return;
    piece = pFiltered(std::move(piece), level);
    // The count is in UTF-16 units and must equal what follows, or the text after the piece would
    // be read wrongly: "hi [x" becomes "<quote=5>hi [x". The longest head, with a ten-digit count,
    // is 18 characters and a zero, so 24 is enough.
    char head[24];
    std::snprintf(head, sizeof head, "<quote=%u>", static_cast<unsigned>(piece.size()));
    *out += pAscii(head);
    *out += piece;
}

// On channels 3 and 12 the link pass does not run and a bracketed code stays literal text.
bool pIsTemplateChannel(uint32_t channel) { return channel != 3 && channel != 12; }

}  // namespace

float GmChatLineSpacing(uint32_t language) {
    return (language == 1 || language == 6 || language == 7 || language == 8) ? 6.0f : 2.0f;
}

// Keeps what precedes the first "<quote>" as live markup and turns the body after it into counted
// quotes and links: "Al: <quote>hi" becomes "Al: <quote=2>hi". Text with no "<quote>" comes back
// unchanged. A second "<quote>" inside the body is just body text.
std::u16string GmChatLineRewrite(const std::u16string& decoded, const GmChatRewriteArgs& a,
                                 std::vector<ChatTemplateLink>* links) {
    // Cleared before the early returns, so a text without links cannot leave the records of an
    // earlier one behind.
    links->clear();
    const size_t q = decoded.find(kQuote);
    if (q == std::u16string::npos) return decoded;
    const std::u16string head = decoded.substr(0, q);
    const std::u16string body = decoded.substr(q + kQuoteLen);

    // Channel 11: the text before each '<p>' marker is quoted and the marker
    // dropped, until a '<' that starts no marker; the rest is the body of
    // the link pass. A body that ends with a marker leaves no body.
    std::u16string out = head;
    std::u16string rest = body;
    bool hasRest = true;
    if (a.channel == kChannelMarkers) {
        size_t pos = 0;
        for (;;) {
            const size_t lt = body.find(u'<', pos);
            // For "a<p>b<q" the first turn quotes "a" and moves pos to 4; the '<' at 5 starts no
            // marker, so "b<q" goes on to the link pass. A '<' in the last two places compares
            // unequal and ends the loop as well.
            if (lt == std::u16string::npos || body.compare(lt, 3, kMarker) != 0) break;
            pAppendQuoted(&out, body.substr(pos, lt - pos), a.filterLevel);
            pos = lt + 3;
        }
        rest = body.substr(pos);
        hasRest = pos == 0 || !rest.empty();
    }
    if (!hasRest) return out;

    // Template links: '[' name ';' code ']' with a non-empty name and a
    // template code; the first '[' that is none stops the pass.
    size_t pos = 0;
    // With label L, "x[N;C]y" becomes a quoted "x", then three anchors "[L", "N" and "]", then a
    // quoted "y". The three share one id, so a click on any of them reports the same link.
    uint32_t linkId = kFirstTemplateLink;
    while (pIsTemplateChannel(a.channel)) {
        const size_t lb = rest.find(u'[', pos);
        if (lb == std::u16string::npos) break;
        // The name runs from the '[' to the next ';' whatever lies between: "[a [b;C]" has the
        // name "a [b".
        const size_t semi = rest.find(u';', lb + 1);
        if (semi == std::u16string::npos || semi == lb + 1) break;
        const size_t rb = rest.find(u']', semi + 1);
        if (rb == std::u16string::npos || rb == semi + 1) break;
        const std::u16string code = rest.substr(semi + 1, rb - semi - 1);
        const uint32_t type = AcctTemplateCodeGetType(code.c_str());
        // Each break leaves pos just after the last finished link, so the final append shows the
        // failed bracket and all that follows as plain text, even when a good code comes later.
        if (type >= ACCT_TEMPLATE_NONE) break;
        const std::u16string name = pFiltered(rest.substr(lb + 1, semi - lb - 1), a.filterLevel);
        // The label is inserted unquoted and unfiltered, so markup in it would take effect. The
        // callback may run outside code; Rewrite checks its frame again for that reason.
        const std::u16string label = a.label ? a.label(type, a.context) : std::u16string();
        pAppendQuoted(&out, rest.substr(pos, lb - pos), a.filterLevel, true);
        char buf[96];
        std::snprintf(buf, sizeof buf, "<a=%u color=@Quest>[", linkId);
        out += pAscii(buf) + label + u"</a>";
        // The name is counted after filtering and appended outside the buffer, so buf holds only
        // fixed text and three numbers, at most 49 characters.
        std::snprintf(buf, sizeof buf, "<a=%u color=%u><quote=%u>", linkId, a.nameColor,
                      static_cast<unsigned>(name.size()));
        out += pAscii(buf) + name + u"</a>";
        std::snprintf(buf, sizeof buf, "<a=%u color=@Quest>]</a>", linkId);
        out += pAscii(buf);
        // The code is stored as typed, while the name is stored as shown, after the filter.
        links->push_back(ChatTemplateLink{linkId, code, name, type});
        ++linkId;
        pos = rb + 1;
    }
    pAppendQuoted(&out, rest.substr(pos), a.filterLevel);
    return out;
}

namespace {

// The context is the line's frame id packed into a pointer, not an address. The parent fills the
// array during the notification; a line that is gone by then, or an array left unfilled, gives an
// empty label and the link shows the name alone.
std::u16string pLabelOfLog(uint32_t type, void* context) {
    const FrameId line = static_cast<FrameId>(reinterpret_cast<uintptr_t>(context));
    Array<char16_t> label;
    FrNotifyParent(line, GM_CHATLINE_NOTIFY_LABEL, type, reinterpret_cast<FrWord>(&label));
    if (!FrIsValid(line) || label.Empty()) return std::u16string();
    ASSERTMSG(label.Last() == 0, "GmChatLine: an unterminated label");
    return std::u16string(label.Data());
}

// The channel picks the colours and link rules, and the links of the latest rewrite resolve a
// clicked id. The faded flag is only kept here for the log, which sets it and reads it back; the
// line itself does nothing with it.
struct CChatLine {
    FrameId frame;
    uint32_t channel;
    uint32_t faded;
    std::vector<ChatTemplateLink> links;

    FrameId Text() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        // Until SetText runs, the line counts as channel 3, which gets no template links.
        channel = 3;
        const FrameId t = FrCreate(frame, FRAME_STYLE_RESIZE_PARENT, 0, CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(t, 0, ~0u);
        FrSendMsg(t, CTLTEXTML_SETNOTIFY, 1, 0);
        FrSendMsg(t, CTLTEXTML_SETRUNFLAGS, 24, 0);
        FrSendMsg(t, CTLTEXTML_SETLINKSTYLE, 24, 0);
        const uint32_t hover = 0xFFFF0000u;
        FrSendMsg(t, CTLTEXTML_SETHOVERCOLOR, reinterpret_cast<FrWord>(&hover), 0);
    }

    void SetText(const GmChatLineText* t) {
        ASSERTMSG(t && t->text, "GmChatLine: no text");
        EncodedText text = t->text;
        // The prefix is joined while the text is still encoded, so prefix and message reach
        // Rewrite as one decoded string.
        if (t->channel == kChannelPrefixed)
            text = TextConcat(TextEncodeId(GM_CHAT_TEXT_CHANNEL13_PREFIX), text);
        // Must be stored before the text is handed over: the decoding that follows calls Rewrite,
        // which reads the channel for its link rules and name colour.
        channel = t->channel;
        // The sender's name (link 1) shows in the link colour, the rest in the text colour.
        uint32_t messageColor = 0, senderColor = 0;
        GmChatMessageColor(&messageColor, channel);
        GmChatSenderColor(&senderColor, channel);
        FrSendMsg(Text(), CTLTEXTML_SETTEXTCOLOR, reinterpret_cast<FrWord>(&messageColor), 0);
        FrSendMsg(Text(), CTLTEXTML_SETLINKCOLOR, reinterpret_cast<FrWord>(&senderColor), 0);
        CtlTextMlSetText(Text(), text);
    }

    // Runs each time the text control has decoded its text and edits that array in place. The
    // links are rebuilt with it, so ids in the shown markup and in the records stay in step.
    void Rewrite(Array<char16_t>* decoded) {
        ASSERTMSG(decoded != nullptr, "GmChatLine: no decoded text");
        links.clear();
        if (decoded->Empty()) return;
        // Template names show in the line's text colour.
        uint32_t nameColor = 0;
        GmChatMessageColor(&nameColor, channel);
        const GmChatRewriteArgs args{channel, nameColor, PrGetChatFilterLevel(), pLabelOfLog,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(frame))};
        const std::u16string out = GmChatLineRewrite(std::u16string(decoded->Data()), args, &links);
        // The label lookup calls out to the parent. If the line was destroyed meanwhile, the array
        // handed in by its text child must not be touched.
        if (!FrIsValid(frame)) return;
        decoded->Clear();
        decoded->Append(out.data(), static_cast<uint32_t>(out.size()));
        // The string's size leaves out the terminator, and the array is read as a zero-terminated
        // string, so it is added by hand.
        decoded->Append(u'\0');
    }

    void OnLink(uint32_t linkId) {
        if (linkId == kSenderLink) {
            // The sender's name is not in links, so it is read back from the control. The buffer
            // has room for 255 characters and a zero, and lives only until the notification
            // returns; a parent that keeps the name must copy it.
            char16_t name[kSenderNameMax + 1] = {};
            const CtlTextMlLinkTextMsg q{kSenderLink, kSenderNameMax + 1};
            FrSendMsg(Text(), CTLTEXTML_GETLINKTEXT, reinterpret_cast<FrWord>(&q),
                      reinterpret_cast<FrWord>(name));
            FrNotifyParent(frame, GM_CHATLINE_NOTIFY_SENDER, reinterpret_cast<FrWord>(name), 0);
            return;
        }
        // A copy: the record's owner may change this line while it runs.
        const std::vector<ChatTemplateLink> all = links;
        for (const ChatTemplateLink& k : all) {
            // Ids are unique within a line, so one record at most matches; an unknown id does
            // nothing.
            if (k.linkId != linkId) continue;
            ASSERTMSG(k.type < ACCT_TEMPLATE_NONE, "GmChatLine: a link of no template type");
            // The code array is freed right after the broadcast and the name points into the local
            // copy, so a receiver must copy what it wants to keep.
            GmTemplateCodeRequest r{0, k.type, {}, k.name.c_str()};
            r.code.Append(k.code.data(), static_cast<uint32_t>(k.code.size()));
            r.code.Append(u'\0');
            FrBroadcast(GM_CHAT_EVENT_TEMPLATE_CODE, reinterpret_cast<FrWord>(&r), 0);
            r.code.Free();
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_GET_MARGINS:
                *reinterpret_cast<FrameRect*>(l) =
                    FrameRect{0, GmChatLineSpacing(TextGetLanguage()), 0, 0};
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrSetPosition(Text(), FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
                break;
            }
            case FR_MSG_MEASURE:
                CtlMeasureAsChild0(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
                break;
            // The margin depends on the language through GmChatLineSpacing, so the layout has to
            // be redone along with the size.
            case FR_MSG_LOCALE_CHANGED:
                FrInvalidateLayout(frame);
                FrUpdateSize(frame);
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != 0) break;
                if (n->code == CTLTEXTML_NOTIFY_DECODED)
                    Rewrite(reinterpret_cast<Array<char16_t>*>(n->word1));
                else if (n->code == CTLTEXTML_NOTIFY_LINK)
                    OnLink(static_cast<uint32_t>(n->word1));
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            // Sent by the log when a label or the filter level changes, since both are baked into
            // the rewritten text.
            case GM_CHATLINE_REFORMAT:
                CtlSend64(Text());
                break;
            case GM_CHATLINE_GET_FADED:
                ASSERTMSG(w != 0, "GmChatLine: no result word");
                *reinterpret_cast<uint32_t*>(w) = faded;
                break;
            case GM_CHATLINE_SET_FADED:
                faded = static_cast<uint32_t>(w);
                break;
            case GM_CHATLINE_SET_TEXT:
                SetText(reinterpret_cast<const GmChatLineText*>(w));
                break;
            default:
                break;
        }
    }
};

}  // namespace

uint32_t GmChatLineProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CChatLine>::Proc(msg, w, l);
}
